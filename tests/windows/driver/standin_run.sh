#!/usr/bin/env bash
# One run of the Wine tier's driver tests: a copy of the template prefix, the relay server for a
# machine profile, the stand-in driver installed for that profile, its relay, and the MinGW test
# program. Everything it starts and the prefix copy are gone when it ends, however it ends.
#
#   standin_run.sh --template <prefix> --work <folder> --profile <machine.json>
#                  --server <relay_server> --standin <folder> --program <test.exe> [-- args...]
#
# --standin is the MinGW build's windows/standin_driver folder (standin_install.exe,
# standin_relay.exe, driver/romwright_standin.sys and its INF). The work folder is emptied first
# and keeps the logs afterwards. Environment: WINE, WINESERVER (default: from PATH),
# ROMWRIGHT_WINE_TIMEOUT (seconds the test program may run, default 300), ROMWRIGHT_WINE_DISPLAY=keep
# (run on the caller's DISPLAY, e.g. Xvfb's: a program that creates windows needs one).
set -euo pipefail

usage() {
  echo "usage: $0 --template <prefix> --work <folder> --profile <json> --server <relay_server>" \
       "--standin <folder> --program <exe> [-- program arguments...]" >&2
  exit 2
}

template="" work="" profile="" server="" standin="" program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --template) template=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --profile) profile=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --standin) standin=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
for value in "$template" "$work" "$profile" "$server" "$standin" "$program"; do
  [ -n "$value" ] || usage
  case "$value" in /*) ;; *) echo "standin_run: paths must be absolute: $value" >&2; exit 2 ;; esac
done
for file in "$template/system.reg" "$server" "$standin/standin_install.exe" "$standin/standin_relay.exe" \
            "$standin/driver/romwright_standin.sys" "$standin/driver/romwright_standin.inf" "$program"; do
  [ -f "$file" ] || { echo "standin_run: missing $file (was it built? did the prefix setup run?)" >&2; exit 1; }
done

wine=${WINE:-wine}
wineserver=${WINESERVER:-wineserver}
readonly marker=".romwright-standin-work"
prefix=$work/prefix
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${ROMWRIGHT_WINE_DISPLAY:-}" != keep ]; then
  unset DISPLAY
fi
unset WAYLAND_DISPLAY

# Only a folder this script made (or nothing) is ever emptied.
if [ -e "$work" ] && [ ! -f "$work/$marker" ]; then
  echo "standin_run: $work exists and is not a work folder of this script; not touching it" >&2
  exit 1
fi
rm -rf -- "$work"
mkdir -p -- "$work"
touch -- "$work/$marker"

server_pid=""
status=1
cleanup() {
  # Runs to its end whatever arrives meanwhile: a second signal must not leave anything behind.
  trap '' INT TERM
  set +e
  # The prefix's Wine server takes the relay and every other Wine process of the copy with it.
  if [ -d "$prefix" ]; then
    WINEPREFIX=$prefix timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  fi
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf -- "$prefix"
  if [ "$status" -ne 0 ]; then
    for log in install.log relay.out relay.err server.log; do
      [ -s "$work/$log" ] && { echo "---- $log"; cat -- "$work/$log"; } >&2
    done
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Windows path of a Unix file, through Wine's Z: drive.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Waits up to $2 seconds for the shell test $1 (a string) to hold.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The template's own Wine server (if one lingers) must not write while it is copied. Windows
# binaries are hard-linked (nothing writes them in place); registry, INF folder and the rest are
# copied.
WINEPREFIX=$template timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1 || true
mkdir -p -- "$prefix/drive_c/windows"
for entry in "$template"/* "$template"/.update-timestamp; do
  [ "${entry##*/}" = drive_c ] || cp -a -- "$entry" "$prefix/"
done
for entry in "$template"/drive_c/*; do
  [ "${entry##*/}" = windows ] || cp -a -- "$entry" "$prefix/drive_c/"
done
for entry in "$template"/drive_c/windows/*; do
  case "${entry##*/}" in
    system32|syswow64|winsxs) cp -al -- "$entry" "$prefix/drive_c/windows/" ;;
    *) cp -a -- "$entry" "$prefix/drive_c/windows/" ;;
  esac
done
export WINEPREFIX=$prefix

# The simulated driver of the profile, on a loopback port of its choosing.
install_arguments=()
while read -r key value; do
  case "$key" in
    interface) install_arguments+=(--interface "$value") ;;
    DriverVersion) install_arguments+=(--driver-version "$value") ;;
  esac
done < <("$server" --describe --profile "$profile")
mkdir -p -- "$work/sandbox"
"$server" --profile "$profile" --port-file "$work/port" --sandbox "$work/sandbox" --lifetime 900 \
  >"$work/server.log" 2>&1 &
server_pid=$!
wait_for '[ -s "$work/port" ] || ! kill -0 "$server_pid" 2>/dev/null' 10 &&
  [ -s "$work/port" ] || { echo "standin_run: the relay server did not start" >&2; exit 1; }
port=$(cat -- "$work/port")

timeout --kill-after=10 120 "$wine" "$standin/standin_install.exe" \
  --inf "$(windows_path "$standin/driver/romwright_standin.inf")" "${install_arguments[@]}" \
  </dev/null >"$work/install.log" 2>&1 || { echo "standin_run: installing the stand-in driver failed" >&2; exit 1; }

timeout --kill-after=10 900 "$wine" "$standin/standin_relay.exe" --port "$port" --verbose \
  </dev/null >"$work/relay.out" 2>"$work/relay.err" &
relay_pid=$!
wait_for 'grep -q "standin_relay: attached" "$work/relay.out" || ! kill -0 "$relay_pid" 2>/dev/null' 30 &&
  grep -q "standin_relay: attached" "$work/relay.out" ||
  { echo "standin_run: the relay did not attach to the stand-in driver" >&2; exit 1; }

program_folder=$(dirname -- "$program")
status=0
(cd -- "$program_folder" &&
  ROMWRIGHT_RELAY_PORT=$port timeout --kill-after=10 "${ROMWRIGHT_WINE_TIMEOUT:-300}" "$wine" "$program" "$@" \
    </dev/null) || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "standin_run: $program timed out" >&2
fi
