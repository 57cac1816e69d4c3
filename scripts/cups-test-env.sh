#!/usr/bin/env bash
# A private CUPS server with one PDF queue, for the real-printer test of trelvo-qt.
#
#   eval "$(scripts/cups-test-env.sh start)"   # as root; prints the exports below
#   ctest --test-dir build-qt ...              # the print test now runs
#   scripts/cups-test-env.sh stop              # ends that cupsd, removes its folder
#
# `start` runs its own cupsd (config, spool, cache, state, logs and socket in a
# fresh temp folder; no TCP port, no browsing), adds the queue TrelvoPDF (the
# cups-pdf backend with a config of this run's own, /etc/cups/cups-pdf-trelvo<id>.conf,
# so /etc/cups/cups-pdf.conf, any system cupsd and other runs stay untouched; `stop`
# removes it), makes it the default, checks that a test page
# really arrives as a PDF, and prints on stdout:
#
#   export CUPS_SERVER=<dir>/cups.sock       (libcups, and so Qt, talk to this server)
#   export TRELVO_PRINT_TEST_DIR=<dir>/pdf   (where cups-pdf writes the printed PDFs)
#   export TRELVO_CUPS_DIR=<dir>             (what `stop` removes)
#
# Needs the Debian packages cups, printer-driver-cups-pdf and poppler-utils
# (installed with --no-install-recommends is enough). Everything else goes to stderr.
set -euo pipefail

QUEUE=TrelvoPDF
# cups-pdf reads /etc/cups/cups-pdf-<name>.conf for the device URI cups-pdf:/<name>
# (its config folder is compiled in); the plain cups-pdf:/ would use the shared cups-pdf.conf.
# The name comes from the run's own folder, so two runs on one machine never share a
# config and so never write into each other's PDF folder.
cupspdf_name() { echo "trelvo${1##*/trelvo-cups.}"; }
cupspdf_conf() { echo "/etc/cups/cups-pdf-$(cupspdf_name "$1").conf"; }

log() { echo "cups-test-env: $*" >&2; }
die() { log "$*"; exit 1; }

find_ppd() {
    local ppd
    for ppd in /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd; do
        [ -r "$ppd" ] && { echo "$ppd"; return; }
    done
    ppd=$(find /usr/share/ppd /usr/share/cups/model -iname 'CUPS-PDF*.ppd*' 2>/dev/null | sort | head -n1 || true)
    [ -n "$ppd" ] && { echo "$ppd"; return; }
    die "no CUPS-PDF PPD found (is printer-driver-cups-pdf installed?)"
}

start() {
    [ "$(id -u)" -eq 0 ] || die "start must run as root (cupsd and the cups-pdf backend need it)"
    command -v cupsd >/dev/null || die "cupsd not found (apt-get install --no-install-recommends cups)"
    [ -x /usr/lib/cups/backend/cups-pdf ] || die "cups-pdf backend not found (apt-get install printer-driver-cups-pdf)"
    command -v pdfinfo >/dev/null || die "pdfinfo not found (apt-get install poppler-utils)"

    local dir
    dir=$(mktemp -d /tmp/trelvo-cups.XXXXXX)
    # A start that fails halfway leaves no server or folder behind.
    started=0
    trap '[ "$started" = 1 ] || stop "'"$dir"'" >/dev/null 2>&1 || true' EXIT
    # cupsd runs filters as lp: the folder must be reachable by it.
    chmod 0755 "$dir"
    mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log" \
        "$dir/pdf" "$dir/cups-pdf-spool"
    chgrp lp "$dir/spool" "$dir/spool/tmp" "$dir/cache" 2>/dev/null || true
    chmod 0710 "$dir/spool"
    chmod 1770 "$dir/spool/tmp"
    chmod 0770 "$dir/cache"
    chmod 0777 "$dir/pdf"

    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
User lp
Group lp
SystemGroup root
FileDevice No
Sandboxing Relaxed
EOF

    cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
BrowseLocalProtocols none
DefaultShared No
DefaultAuthType None
JobRetryLimit 0
MaxJobTime 120
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF

    local conf name
    name=$(cupspdf_name "$dir")
    conf=$(cupspdf_conf "$dir")
    cat >"$conf" <<EOF
# Written by trelvo scripts/cups-test-env.sh for its private test server; removed by 'stop'.
Out $dir/pdf
Spool $dir/cups-pdf-spool
AnonDirName $dir/pdf
Label 0
UserUMask 0000
Grp root
Log $dir/log
LogType 7
EOF

    log "starting cupsd in $dir"
    cupsd -t -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >&2 || die "cupsd rejects the config"
    # In the foreground of its own session, so that its id is known and stop ends exactly it.
    setsid cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    local i
    # Generous: a busy two-core machine may take a while to start the scheduler.
    for i in $(seq 1 600); do
        [ -S "$dir/cups.sock" ] && lpstat -r 2>/dev/null | grep -q 'is running' && break
        sleep 0.1
    done
    lpstat -r 2>/dev/null | grep -q 'is running' \
        || { cat "$dir/log/error_log" "$dir/log/cupsd.out" >&2 2>/dev/null || true; die "cupsd did not come up"; }

    # The model as cups-driverd lists it (lsb/usr/cups-pdf/CUPS-PDF_opt.ppd on Debian),
    # else the PPD file itself.
    local model
    model=$(lpinfo -m 2>/dev/null | awk '$1 ~ /cups-pdf\/CUPS-PDF_opt\.ppd$/ { print $1; exit }' || true)
    if [ -n "$model" ]; then
        log "adding queue $QUEUE with model $model"
        lpadmin -p "$QUEUE" -E -v "cups-pdf:/$name" -m "$model"
    else
        local ppd
        ppd=$(find_ppd)
        log "adding queue $QUEUE with $ppd"
        lpadmin -p "$QUEUE" -E -v "cups-pdf:/$name" -P "$ppd"
    fi
    lpadmin -d "$QUEUE"
    cupsenable "$QUEUE"
    cupsaccept "$QUEUE"
    lpstat -d >&2

    # A smoke print, so that a broken setup fails here and not inside the test.
    printf '%%!PS\n/Helvetica findfont 24 scalefont setfont 72 720 moveto (trelvo cups test) show showpage\n' \
        >"$dir/smoke.ps"
    lp -d "$QUEUE" -t smoke "$dir/smoke.ps" >&2
    local pdf=""
    for i in $(seq 1 1200); do
        pdf=$(find "$dir/pdf" -name '*.pdf' -size +0 2>/dev/null | head -n1)
        [ -n "$pdf" ] && pdfinfo "$pdf" >/dev/null 2>&1 && break
        pdf=""
        sleep 0.1
    done
    if [ -z "$pdf" ]; then
        log "the smoke print did not arrive; logs follow"
        cat "$dir/log/error_log" "$dir/log/"cups-pdf* >&2 2>/dev/null || true
        die "cups-pdf produced no PDF in $dir/pdf"
    fi
    log "smoke print arrived: $pdf"
    rm -f "$dir/pdf/"*.pdf
    started=1

    echo "export CUPS_SERVER=$dir/cups.sock"
    echo "export TRELVO_PRINT_TEST_DIR=$dir/pdf"
    echo "export TRELVO_CUPS_DIR=$dir"
}

stop() {
    local dir=${1:-${TRELVO_CUPS_DIR:-}}
    [ -n "$dir" ] || die "stop: give the folder (or set TRELVO_CUPS_DIR)"
    case "$dir" in /tmp/trelvo-cups.*) ;; *) die "stop: $dir is not a folder of this script" ;; esac
    if [ -f "$dir/cupsd.pid" ]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
    rm -f "$(cupspdf_conf "$dir")"
    rm -rf "$dir"
    log "stopped and removed $dir"
}

case "${1:-}" in
start) start ;;
stop) shift; stop "$@" ;;
*) echo "usage: $0 start | stop [DIR]" >&2; exit 2 ;;
esac
