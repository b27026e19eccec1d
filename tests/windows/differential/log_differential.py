#!/usr/bin/env python3
"""Runs log_sample on the simulated machine (host build) and under Wine (Windows build), and
compares the two log files byte for byte with the timestamps masked.

Environment: WINEPREFIX (the tier's prefix), WINE and WINESERVER as the tier sets them."""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys

import utf16_log

LOG_FOLDER = "rw-e2e"
LOG_NAME = "log_sample.log"
WINDOWS_LOG_PATH = "C:\\%s\\%s" % (LOG_FOLDER, LOG_NAME)
TIME_LIMIT = 60
API_FAILURE_LINE = utf16_log.MASK + " SampleOperation: "
# Wine's English system message texts that differ from Windows' (which the host gives), Wine's
# text first. Only the text of log_sample's API-failure line is compared through this table.
WINE_SYSTEM_MESSAGES = {
    "File not found.": "The system cannot find the file specified.",
}


def fresh_folder(path):
    if path.exists():
        shutil.rmtree(path)
    path.mkdir(parents=True)


def run_host(program, work):
    """The host build on a machine whose sandbox lives in the work folder."""
    sandbox = work / "sandbox"
    fresh_folder(sandbox / "C" / LOG_FOLDER)
    profile = work / "machine.json"
    profile.write_text(json.dumps({"sandbox": str(sandbox)}))
    environment = dict(os.environ, ROMWRIGHT_MACHINE=str(profile))
    environment.pop("ROMWRIGHT_SANDBOX", None)
    subprocess.run([program, WINDOWS_LOG_PATH], env=environment, stdin=subprocess.DEVNULL,
                   timeout=TIME_LIMIT, check=True)
    return (sandbox / "C" / LOG_FOLDER / LOG_NAME).read_bytes()


def run_windows(program, runner):
    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    folder = prefix / "drive_c" / LOG_FOLDER
    fresh_folder(folder)
    environment = dict(os.environ, ROMWRIGHT_WINE_TIMEOUT=str(TIME_LIMIT))
    subprocess.run([runner, "run", str(prefix), program, WINDOWS_LOG_PATH], env=environment,
                   stdin=subprocess.DEVNULL, timeout=TIME_LIMIT + 30, check=True)
    return (folder / LOG_NAME).read_bytes()


def as_windows_says(text):
    """The Wine log with Wine's system message text replaced by Windows' own."""
    lines = text.split("\r\n")
    for number, line in enumerate(lines):
        if not line.startswith(API_FAILURE_LINE):
            continue
        message = line[len(API_FAILURE_LINE):]
        wine_text = message.rstrip("\r")
        if wine_text in WINE_SYSTEM_MESSAGES:
            print("note: Wine says %r where Windows says %r" % (wine_text, WINE_SYSTEM_MESSAGES[wine_text]))
            lines[number] = API_FAILURE_LINE + WINE_SYSTEM_MESSAGES[wine_text] + message[len(wine_text):]
    return "\r\n".join(lines)


def first_difference(host_lines, windows_lines):
    for number, (host, windows) in enumerate(zip(host_lines, windows_lines), 1):
        if host != windows:
            return "line %d differs:\n  host:    %r\n  windows: %r" % (number, host, windows)
    return "the host log has %d lines, the Windows log %d" % (len(host_lines), len(windows_lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host-program", required=True)
    parser.add_argument("--windows-program", required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    arguments = parser.parse_args()

    fresh_folder(arguments.work)
    host = utf16_log.mask_timestamps(utf16_log.decode(run_host(arguments.host_program, arguments.work)))
    windows = as_windows_says(utf16_log.mask_timestamps(
        utf16_log.decode(run_windows(arguments.windows_program, arguments.runner))))
    if host != windows:
        print(first_difference(host.split("\r\n"), windows.split("\r\n")), file=sys.stderr)
        return 1
    if utf16_log.MASK not in host:
        print("no timestamped line in either log", file=sys.stderr)
        return 1
    print("logs agree: %d lines" % len(utf16_log.lines(host)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
