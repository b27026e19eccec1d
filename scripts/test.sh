#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier: unit, integration, e2e, windows
# (MinGW builds under Wine) and fuzz; then the unit, integration and fuzz tiers again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

cmake --preset host-asan >/dev/null
cmake --build --preset host-asan -j "$jobs"
ctest --preset host-asan -j "$jobs"
