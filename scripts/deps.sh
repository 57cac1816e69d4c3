#!/usr/bin/env bash
# Installs the Debian packages Trelvo needs to build, test and run, when missing.
# `scripts/deps.sh --viewer` installs only what building and running the viewer needs,
# `scripts/deps.sh --web` only what the web element needs (Emscripten, Chromium).
set -euo pipefail

viewer_packages=(
  cmake ninja-build g++ pkg-config libfreetype-dev libpng-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev fonts-dejavu-core
)
# Emscripten's JavaScript optimizer needs Debian's acorn; the browser tests
# read the printed page with poppler's tools.
web_packages=(cmake ninja-build g++ emscripten node-acorn chromium poppler-utils fonts-dejavu-core libfreetype-dev)
packages=(
  cmake make ninja-build g++ clang libclang-rt-14-dev pkg-config libfreetype-dev libpng-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libgl-dev desktop-file-utils
  qt6-tools-dev qt6-tools-dev-tools libqt6uitools6 libqt6opengl6-dev doxygen
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core locales
  cups printer-driver-cups-pdf poppler-utils
  g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev wine64
  # The 32-bit control: its compiler, Wine's 32-bit side, and the CUPS library that side prints through.
  g++-mingw-w64-i686-posix wine32:i386 libcups2:i386
  "${web_packages[@]}"
)

[ "${1:-}" = "--viewer" ] && packages=("${viewer_packages[@]}")
[ "${1:-}" = "--web" ] && packages=("${web_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then sudo="sudo"; else
    echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (:i386) come once dpkg knows of it.
for p in "${missing[@]}"; do
  case "$p" in
    *:i386)
      dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
      break
      ;;
  esac
done
# Another install may hold the package lock (a second test run, the system's own
# updates): wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
