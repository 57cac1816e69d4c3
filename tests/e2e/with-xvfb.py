#!/usr/bin/env python3
"""Runs a command on a private X display and stops the display afterwards.

Xvfb picks a free display number itself (-displayfd), so parallel runs never
collide and no display number is assumed to be free. The command gets DISPLAY,
the xcb Qt platform, and a fresh runtime and config folder (no user session is
needed, root included).
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile

START_TIMEOUT_S = 20


def main() -> int:
    if len(sys.argv) < 2:
        print("usage: with-xvfb.py COMMAND [ARG...]", file=sys.stderr)
        return 2
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        print("with-xvfb: Xvfb is not installed (Debian package xvfb; scripts/deps.sh installs it)",
              file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="trelvo-xvfb-")
    runtime = os.path.join(work, "runtime")
    config = os.path.join(work, "config")
    os.mkdir(runtime, 0o700)
    os.mkdir(config, 0o700)
    log_path = os.path.join(work, "xvfb.log")
    read_end, write_end = os.pipe()
    with open(log_path, "w") as log:
        server = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    os.close(write_end)
    try:
        display = b""
        while not display.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], START_TIMEOUT_S)
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                with open(log_path) as f:
                    detail = f.read().strip()
                print(f"with-xvfb: Xvfb gave no display within {START_TIMEOUT_S} s "
                      f"(exit status {server.poll()}): {detail}", file=sys.stderr)
                return 1
            display += chunk
        env = dict(os.environ)
        env.update(DISPLAY=":" + display.decode().strip(), QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config)
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.call(sys.argv[1:], env=env)
    finally:
        os.close(read_end)
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
