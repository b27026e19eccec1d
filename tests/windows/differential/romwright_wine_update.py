#!/usr/bin/env python3
"""Runs the whole update with Romwright.exe under Wine, through the stand-in firmware-service
driver relaying to the simulated machine of a profile, and with the host build on the same
profile; both must end with the same exit code and the same log, line for line, timestamps
masked. The machine must be left as the case says (an update request pending on the simulator's
side, or none).

Cases:
  request   UiMode=2 NoShutdownInTool=1: checks, upload and update request, Windows keeps running
            (Wine's ExitWindowsEx is not reached); the request is pending on both machines.
  restart   UiMode=2: the run goes on to ExitWindowsEx (the host's simulated Windows restarts and
            the BIOS writes the update; Wine's ExitWindowsEx ends its session without a BIOS
            behind it, so there the request stays pending); the logs are equal.
  refusal   the machine carries a newer BIOS: error 301 on both, nothing requested.

Differences that Wine brings and how they are mapped: the profile's Windows facts are Wine's own
(the tier's prefix is Windows 7 SP1: 6.1 build 7601, x64), so the "Windows Version" lines agree; Wine's
GetFirmwareEnvironmentVariableExW fails with ERROR_INVALID_FUNCTION, so its boot mode is
"Legacy", and the profile's machine boots the legacy way too. Nothing else is masked.

Environment: WINE and WINESERVER as the tier sets them, and an X display (the tier runs it under
xvfb-run): Windows creates the program's hidden owner window only with one."""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

import utf16_log

ARGUMENTS = {
    "request": ["UiMode=2", "LogLevel=2", "SetExitCode=1", "NoShutdownInTool=1"],
    "restart": ["UiMode=2", "LogLevel=2", "SetExitCode=1"],
    "refusal": ["UiMode=2", "LogLevel=2", "SetExitCode=1"],
}
NEWER_BIOS = {"bios": {"identity": {"version": [1, 0, "0x12", 0, 0]}}}


def fresh_folder(path):
    if path.exists():
        shutil.rmtree(path)
    path.mkdir(parents=True)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def run_host(program, profile, work, arguments):
    sandbox = work / "host-sandbox"
    fresh_folder(sandbox)
    environment = dict(os.environ, ROMWRIGHT_MACHINE=str(profile), ROMWRIGHT_SANDBOX=str(sandbox))
    exit_code = subprocess.run([program] + arguments, env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120).returncode
    log = sandbox / "C" / "ProgramData" / "Korvelant" / "Romwright" / "Romwright.log"
    return exit_code, log, sandbox


def run_wine(arguments, profile, work, options):
    wine_work = work / "wine"
    log = work / "wine-log" / "Romwright.log"
    fresh_folder(log.parent)
    command = [options.standin_run, "--template", options.template, "--work", str(wine_work),
               "--profile", str(profile), "--server", options.server, "--standin", options.standin,
               "--program", options.windows_program, "--"] + arguments + ["LogFile=" + windows_path(log)]
    # The program's hidden owner window needs a display: the test runs under xvfb-run.
    environment = dict(os.environ, ROMWRIGHT_WINE_DISPLAY="keep")
    exit_code = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, timeout=600).returncode
    return exit_code, log, wine_work / "sandbox"


def masked_lines(log):
    return utf16_log.lines(utf16_log.mask_timestamps(utf16_log.decode(log.read_bytes())))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--case", required=True, choices=sorted(ARGUMENTS))
    parser.add_argument("--host-program", required=True)
    parser.add_argument("--windows-program", required=True)
    parser.add_argument("--standin-run", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--profile", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()

    work = pathlib.Path(options.work)
    fresh_folder(work)
    profile_data = json.loads(pathlib.Path(options.profile).read_text())
    if options.case == "refusal":
        profile_data.update(NEWER_BIOS)
    profile = work / "machine.json"
    profile.write_text(json.dumps(profile_data, indent=2))
    arguments = ARGUMENTS[options.case]

    host_exit, host_log, host_sandbox = run_host(options.host_program, profile, work, arguments)
    wine_exit, wine_log, wine_sandbox = run_wine(arguments, profile, work, options)

    failures = []
    # Exit statuses reach us as their low byte on both sides; the logs' last lines carry the codes.
    if host_exit != wine_exit:
        failures.append("exit codes differ: host %d, Wine %d" % (host_exit, wine_exit))
    for name, log in (("host", host_log), ("Wine", wine_log)):
        if not log.exists():
            failures.append("no %s log at %s" % (name, log))
    if not failures:
        host_lines, wine_lines = masked_lines(host_log), masked_lines(wine_log)
        if host_lines != wine_lines:
            failures.append("the logs differ:")
            for index in range(max(len(host_lines), len(wine_lines))):
                host = host_lines[index] if index < len(host_lines) else "<none>"
                wine = wine_lines[index] if index < len(wine_lines) else "<none>"
                marker = "  " if host == wine else "! "
                failures.append("%s%3d host: %s" % (marker, index, host))
                if host != wine:
                    failures.append("%s%3d Wine: %s" % (marker, index, wine))
        ending = re.search(r"Romwright terminates\. Exit code = (\d+)\.$", wine_lines[-1] if wine_lines else "")
        if not ending or int(ending.group(1)) % 256 != wine_exit:
            failures.append("the Wine log does not end with the exit code %d" % wine_exit)

    wine_pending = (wine_sandbox / ".firmware" / "pending.json").exists()
    host_pending = (host_sandbox / ".firmware" / "pending.json").exists()
    host_updated = (host_sandbox / ".firmware" / "state.json").exists()
    expected = {"request": (True, True, False), "restart": (True, False, True), "refusal": (False, False, False)}
    if (wine_pending, host_pending, host_updated) != expected[options.case]:
        failures.append("machines afterwards (Wine request pending, host request pending, host updated): %r, "
                        "expected %r" % ((wine_pending, host_pending, host_updated), expected[options.case]))

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("%s: exit code %d, %d log lines equal" % (options.case, wine_exit, len(masked_lines(wine_log))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
