#!/usr/bin/env bash
# Takes screenshots of the 32-bit unpacker's dialogs and message boxes under Wine on a virtual X
# display: the license dialog, the destination dialog, the invalid-folder box, the closing box
# after a cancel, the package-error box of a damaged package and the folder window at the end.
# A manual aid, not a test.
#
#   take_unpacker_screenshots.sh <unpacker.exe> <mkpackage> <output folder>
#
# Needs xvfb-run, wine, gcab, xdotool and ImageMagick's `import`. Uses a fresh Wine prefix inside
# the output folder. Wine runs with its own virtual desktop so that captions and frames are drawn
# without a window manager. No browser engine is installed, so the license area stays empty.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <unpacker.exe> <mkpackage> <output folder>" >&2
  exit 2
fi
unpacker=$(realpath -- "$1")
mkpackage=$(realpath -- "$2")
output=$(realpath -m -- "$3")

if [ -z "${ROMWRIGHT_SCREENSHOT_DISPLAY:-}" ]; then
  for tool in xvfb-run wine wineserver gcab xdotool import; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
  done
  mkdir -p -- "$output"
  ROMWRIGHT_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
    "$0" "$unpacker" "$mkpackage" "$output"
fi

export WINEPREFIX=$output/prefix
export WINEDEBUG=-all
# No Mono or Gecko installers: they would ask to download.
export WINEDLLOVERRIDES="mscoree,mshtml="
readonly title="Romwright Test Package"
readonly desktop="romwright-shots"

make_package() {
  local sources=$output/package
  rm -rf -- "$sources"
  mkdir -p -- "$sources"
  printf 'Firmware package test file\r\n' >"$sources/readme.txt"
  printf '@echo off\r\necho done> marker.txt\r\n' >"$sources/pinstall.bat"
  printf '<html><body><h1>License</h1><p>Test license text.</p></body></html>\n' >"$sources/license.html"
  (cd -- "$sources" && gcab -c -n -z test_1.cab readme.txt pinstall.bat >/dev/null)
  cat >"$sources/manifest.json" <<EOF
{"volume1_name": "RwTest_1.cab", "destination": "C:\\\\rwpkg", "title": "$title",
 "licenses": {"english": "license.html", "japanese": "license.html", "french": "license.html"},
 "cabinets": ["test_1.cab"]}
EOF
  (cd -- "$sources" && "$mkpackage" manifest.json "$unpacker" "$output/unpack_test.exe")
  head -c -100 "$output/unpack_test.exe" >"$output/unpack_damaged.exe"
}

# Windows inside Wine's virtual desktop are not X windows: wait a fixed time, then click a point
# of the window that should take the keys (dialogs open at the top left, message boxes without an
# owner in the middle of the screen) so that Wine takes the keyboard focus.
settle() {
  sleep "$1"
  xdotool mousemove "${2:-60}" "${3:-10}" click 1
  sleep 1
}

shoot() {
  import -window root "$output/$1.png"
  echo "screenshot $output/$1.png"
}

press() {
  xdotool key --delay 100 "$@"
  sleep 1
}

start_unpacker() {
  wine explorer "/desktop=$desktop,1024x768" "$@" &
  unpacker_pid=$!
}

finish_unpacker() {
  local status=0
  timeout 30 tail --pid="$unpacker_pid" -f /dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "the unpacker did not end; stopping the prefix" >&2
    wineserver -k || true
  fi
  wineserver -w
}

rm -rf -- "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
make_package
cp -- "$output/unpack_test.exe" "$output/unpack_damaged.exe" "$WINEPREFIX/drive_c/"

# Run 1: license (accepted with Alt+Y), destination, an invalid folder, then Cancel.
start_unpacker 'C:\unpack_test.exe'
settle 6
shoot 1-license
press alt+y
settle 2
shoot 2-destination
press ctrl+a
xdotool type --delay 50 "fwpkg"
press Return
shoot 3-invalid-folder
press Return
press Escape
shoot 4-closing
press Return
finish_unpacker

# Run 2: a package cut short.
start_unpacker 'C:\unpack_damaged.exe'
settle 5 512 341
shoot 5-package-error
press Return
finish_unpacker

# Run 3: license and the preset destination accepted; the shell then opens the destination.
start_unpacker 'C:\unpack_test.exe'
settle 6
press alt+y
settle 2
press Return
sleep 6
shoot 6-folder-window
wineserver -k || true
