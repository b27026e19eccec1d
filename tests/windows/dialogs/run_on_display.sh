#!/usr/bin/env bash
# Runs a Windows program of the tier under Wine on a fresh virtual X display, where the other
# tests run without one.
#
#   run_on_display.sh <xvfb-run> <wine_run.sh> <prefix> <program> [args...]
#
# The prefix's Wine server is stopped before and after, so that Wine starts on the display here and
# without it again for the next test (the tier's tests never run side by side).
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 <xvfb-run> <wine_run.sh> <prefix> <program> [args...]" >&2; exit 2; }
xvfb_run=$1
runner=$2
prefix=$3
shift 3

stop_wine() {
  WINEPREFIX=$prefix timeout 60 "${WINESERVER:-wineserver}" -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$prefix timeout 60 "${WINESERVER:-wineserver}" -w </dev/null >/dev/null 2>&1 || true
}

stop_wine
status=0
ROMWRIGHT_WINE_DISPLAY=keep ROMWRIGHT_REQUIRE_DISPLAY=1 \
  "$xvfb_run" -a -s "-screen 0 1024x768x24" "$runner" run "$prefix" "$@" || status=$?
stop_wine
exit "$status"
