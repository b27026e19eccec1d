#!/usr/bin/env bash
# Passes when the PE image is a native-subsystem image importing from ntoskrnl.exe alone: under
# Wine only part of the kernel exists, and a real kernel driver can reach nothing else.
#   check_driver_imports.sh <objdump> <driver.sys>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <objdump> <driver.sys>" >&2; exit 2; }
[ -f "$2" ] || { echo "check_driver_imports: missing $2 (was it built?)" >&2; exit 1; }
headers=$("$1" -p "$2")
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -u | tr '\n' ' ')
echo "imports: $imports"
[ "$imports" = "ntoskrnl.exe " ] || { echo "check_driver_imports: imports other than ntoskrnl.exe" >&2; exit 1; }
grep -q "Subsystem.*NT native" <<<"$headers" || { echo "check_driver_imports: not a native image" >&2; exit 1; }
