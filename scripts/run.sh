#!/usr/bin/env bash
# Installs what is missing, builds the host programs and runs the update program on the
# embedded default machine (or on the machine profile named by ROMWRIGHT_MACHINE), then shows the
# log it wrote. Extra arguments go to the program's command line, e.g.
# `bash scripts/run.sh LogLevel=2 SetExitCode=1`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" --target romwright

sandbox=${ROMWRIGHT_SANDBOX:-${TMPDIR:-/tmp}/romwright-machine-$(id -u)}
status=0
build/host/firmwareupdate/romwright/app/romwright "$@" || status=$?
echo "romwright exit code: $status"

log="$sandbox/C/ProgramData/Korvelant/Romwright/Romwright.log"
if [ -z "${ROMWRIGHT_MACHINE:-}" ] && [ -f "$log" ]; then
  echo "--- last lines of C:\\ProgramData\\Korvelant\\Romwright\\Romwright.log ($log)"
  iconv -f UTF-16 -t UTF-8 "$log" | tail -n 20
fi
exit "$status"
