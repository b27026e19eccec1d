#!/usr/bin/env bash
# Installs what is missing, builds the host programs and runs the update program on the
# embedded default machine (or on the machine profile named by ROMWRIGHT_MACHINE), then shows the
# log it wrote and what the machine carries afterwards. Extra arguments go to the program's
# command line, e.g. `bash scripts/run.sh LogLevel=2 SetExitCode=1`.
#
# The machine keeps its firmware between runs (its sandbox folder): the first run updates the
# BIOS and restarts the simulated Windows, a second run finds nothing to do ("No need to update.").
# `bash scripts/run.sh --fresh` gives the machine its profile's firmware back first.
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=false
if [ "${1:-}" = "--fresh" ]; then
  fresh=true
  shift
fi

bash scripts/setup.sh
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" --target romwright

sandbox=${ROMWRIGHT_SANDBOX:-${TMPDIR:-/tmp}/romwright-machine-$(id -u)}
if $fresh; then
  rm -rf -- "$sandbox/.firmware"
fi
status=0
build/host/firmwareupdate/romwright/app/romwright "$@" || status=$?
echo "romwright exit code: $status (Linux keeps the low 8 bits; the log's last line has the whole code)"

log="$sandbox/C/ProgramData/Korvelant/Romwright/Romwright.log"
if [ -z "${ROMWRIGHT_MACHINE:-}" ] && [ -f "$log" ]; then
  echo "--- last lines of C:\\ProgramData\\Korvelant\\Romwright\\Romwright.log ($log)"
  iconv -f UTF-16 -t UTF-8 "$log" | tail -n 40
fi
state="$sandbox/.firmware/state.json"
if [ -f "$state" ]; then
  python3 -c 'import json,sys; v=json.load(open(sys.argv[1]))["bios"]["identity"]["version"]; print("--- the machine carries BIOS V%d.%02XL%02X, written at a simulated restart (%s)" % (*(int(str(x), 0) for x in v[:3]), sys.argv[1]))' "$state" || true
fi
if [ -f "$sandbox/.firmware/pending.json" ]; then
  echo "--- an update request is pending until the machine's next restart ($sandbox/.firmware/pending.json)"
fi
exit "$status"
