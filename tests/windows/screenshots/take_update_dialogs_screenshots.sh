#!/usr/bin/env bash
# Takes screenshots of the update program's dialogs under Wine on a virtual X display: the
# confirmation dialog (800), the password dialogs by keys (801) and by characters (802) and the
# wrong-password box over 802, as PNG files. The Win32 backend's check program shows them from
# the program's own resource script; for each one it writes the window's place on the screen into
# the output folder and waits while this script takes the picture. A manual aid, not a test.
#
#   take_update_dialogs_screenshots.sh <platform_win32_update_dialogs_check.exe> <output folder>
#
# Needs xvfb-run, wine and ImageMagick's `import`. Uses a fresh Wine prefix inside the output
# folder; Wine runs with its own virtual desktop so that captions and frames are drawn without a
# window manager.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <platform_win32_update_dialogs_check.exe> <output folder>" >&2
  exit 2
fi
check=$(realpath -- "$1")
output=$(realpath -m -- "$2")

if [ -z "${ROMWRIGHT_SCREENSHOT_DISPLAY:-}" ]; then
  for tool in xvfb-run wine wineserver winepath import; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
  done
  mkdir -p -- "$output"
  ROMWRIGHT_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$check" "$output"
fi

export WINEPREFIX=$output/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

rm -rf -- "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w

# The check program's requests: <name>.rect holds "x y width height" of a window on the screen
# (the virtual desktop fills the screen); the file goes once the picture is taken.
take_requested_pictures() {
  while kill -0 "$1" 2>/dev/null; do
    for request in "$output"/*.rect; do
      [ -f "$request" ] || continue
      read -r x y width height <"$request"
      sleep 0.5
      import -window root -crop "${width}x${height}+${x}+${y}" +repage "${request%.rect}.png"
      echo "screenshot ${request%.rect}.png"
      rm -f -- "$request"
    done
    sleep 0.2
  done
}

ROMWRIGHT_SCREENSHOT_DIR=$(winepath -w "$output")
export ROMWRIGHT_SCREENSHOT_DIR ROMWRIGHT_REQUIRE_DISPLAY=1 ROMWRIGHT_DIALOG_HOLD_MS=1000
cd -- "$(dirname -- "$check")"
wine explorer "/desktop=romwright-shots,1024x768" "$check" --gtest_color=no &
take_requested_pictures $!
wineserver -w
