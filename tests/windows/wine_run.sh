#!/usr/bin/env bash
# Runs the Windows builds under Wine for the `windows` test tier. No terminal, display or
# standard input is needed; every Wine call is bounded by `timeout`.
#
#   wine_run.sh setup   <prefix>                      fresh 64-bit prefix (an old one is removed)
#   wine_run.sh run     <prefix> <program> [args...]  runs a program; its exit code is ours
#   wine_run.sh cleanup <prefix>                      stops the prefix's wineserver, removes it
#
# Environment: WINE, WINESERVER (default: from PATH), ROMWRIGHT_WINE_TIMEOUT (seconds a program
# may run, default 600), ROMWRIGHT_WINE_DISPLAY=keep (run on the caller's DISPLAY, e.g. Xvfb's).
set -euo pipefail

readonly marker=".romwright-wine-prefix"

usage() {
  echo "usage: $0 setup|cleanup <prefix> | run <prefix> <program> [arguments...]" >&2
  exit 2
}

[ $# -ge 2 ] || usage
command=$1
prefix=$2
shift 2
case "$prefix" in
  /*) ;;
  *) echo "wine_run: the prefix must be an absolute path: $prefix" >&2; exit 2 ;;
esac

wine=${WINE:-wine}
wineserver=${WINESERVER:-wineserver}

export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installers (they would ask); no display: the tier runs headless, but for
# the programs that show windows on a virtual display.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${ROMWRIGHT_WINE_DISPLAY:-}" != keep ]; then
  unset DISPLAY
fi
unset WAYLAND_DISPLAY

# Only a folder this script made (or nothing at all) is ever deleted.
remove_prefix() {
  [ -e "$prefix" ] || return 0
  if [ ! -f "$prefix/$marker" ] && [ ! -f "$prefix/system.reg" ]; then
    echo "wine_run: $prefix exists but is not a Wine prefix; not removing it" >&2
    return 1
  fi
  timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  rm -rf -- "$prefix"
}

setup() {
  remove_prefix
  mkdir -p -- "$prefix"
  touch -- "$prefix/$marker"
  echo "wine_run: creating $prefix"
  timeout --kill-after=10 300 "$wine" wineboot -i </dev/null
  # The prefix is only complete (services registered, registry flushed) once the server is idle.
  timeout --kill-after=10 120 "$wineserver" -w </dev/null
  [ -f "$prefix/system.reg" ] || { echo "wine_run: wineboot left no registry in $prefix" >&2; return 1; }
}

run() {
  [ $# -ge 1 ] || usage
  local program=$1
  shift
  if [ ! -f "$program" ]; then
    echo "wine_run: missing program $program (was it built?)" >&2
    return 1
  fi
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wine_run: no Wine prefix at $prefix (the setup test creates it)" >&2
    return 1
  fi
  local folder
  folder=$(cd -- "$(dirname -- "$program")" && pwd)
  program=$folder/$(basename -- "$program")
  local status=0
  cd -- "$folder"
  timeout --kill-after=10 "${ROMWRIGHT_WINE_TIMEOUT:-600}" "$wine" "$program" "$@" </dev/null || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "wine_run: $program timed out" >&2
  fi
  return "$status"
}

cleanup() {
  remove_prefix
}

case "$command" in
  setup) setup ;;
  run) run "$@" ;;
  cleanup) cleanup ;;
  *) usage ;;
esac
