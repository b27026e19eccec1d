#!/usr/bin/env bash
# Installs what is missing, builds the host programs and runs the update program on the
# embedded default machine (or on the machine profile named by ROMWRIGHT_MACHINE).
# Extra arguments go to the program's command line, e.g. `scripts/run.sh LogLevel=2 UiMode=2`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" --target romwright

status=0
build/host/firmwareupdate/romwright/app/romwright "$@" || status=$?
echo "romwright exit code: $status"
exit "$status"
