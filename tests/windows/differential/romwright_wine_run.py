#!/usr/bin/env python3
"""Runs Romwright.exe under Wine with its log at a given path, in the tier's plain prefix without
an X display (the whole update under Wine runs on a virtual display through the stand-in driver in
romwright_wine_update.py), and checks the start and the end of the run: the start lines, error
1003 because Windows cannot create the hidden owner window without a display (no box: UiMode=2),
exit code 0 (SetExitCode is not set), and no settings file left in the temporary folder or in the
fallback folder (which is not even created when the temporary folder takes the file).

Environment: WINEPREFIX (the tier's prefix), WINE and WINESERVER as the tier sets them."""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

import utf16_log

LOG_FOLDER = "rw-e2e"
TIME_LIMIT = 60
EXPECTED_FIRST = ["Romwright started", "  Program Version: V2.12L10 M00 (64bit)"]
EXPECTED_NO_WINDOW = "Following error has occurred: An unexpected error has occurred.  [Code=1003]"
EXPECTED_LAST = "Romwright terminates. Exit code = 0."


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runner", required=True)
    arguments = parser.parse_args()

    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    drive = prefix / "drive_c"
    log_folder = drive / LOG_FOLDER
    company_folder = drive / "ProgramData" / "Korvelant"
    temp_folders = list(drive.glob("users/*/AppData/Local/Temp")) + list(drive.glob("users/*/Temp"))
    if not temp_folders:
        print("no temporary folder in %s" % drive, file=sys.stderr)
        return 1
    for stale in [log_folder, company_folder]:
        if stale.exists():
            shutil.rmtree(stale)
    for folder in temp_folders:
        (folder / "Romwright.ini").unlink(missing_ok=True)
    log_folder.mkdir()

    environment = dict(os.environ, ROMWRIGHT_WINE_TIMEOUT=str(TIME_LIMIT))
    command = [arguments.runner, "run", str(prefix), arguments.program,
               "UiMode=2", "LogLevel=2", "LogFile=C:\\%s\\Romwright.log" % LOG_FOLDER]
    exit_code = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL,
                               timeout=TIME_LIMIT + 30).returncode

    failures = []
    check(exit_code == 0, "exit code %d, expected 0" % exit_code, failures)
    log_file = log_folder / "Romwright.log"
    if log_file.exists():
        try:
            texts = utf16_log.texts(log_file.read_bytes())
            check(texts[:2] == EXPECTED_FIRST, "first lines %r, expected %r" % (texts[:2], EXPECTED_FIRST),
                  failures)
            check(texts[-1:] == [EXPECTED_LAST], "last line %r, expected %r" % (texts[-1:], EXPECTED_LAST),
                  failures)
            check(EXPECTED_NO_WINDOW in texts, "no line %r" % EXPECTED_NO_WINDOW, failures)
        except ValueError as error:
            failures.append(str(error))
    else:
        failures.append("no log at %s" % log_file)
    for folder in temp_folders:
        check(not (folder / "Romwright.ini").exists(), "settings file left in %s" % folder, failures)
    check(not company_folder.exists(), "fallback folder %s was created" % company_folder, failures)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
