#!/usr/bin/env bash
# Regenerates the exit-code table in README.md (between its exit-codes marker comments) from the
# update program's error table and its English strings. The unit tests fail while the two differ.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" --target exitcodes
build/host/tools/exitcodes/exitcodes firmwareupdate/romwright/resources/strings.json --write README.md
