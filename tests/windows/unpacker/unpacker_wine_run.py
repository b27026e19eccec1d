#!/usr/bin/env python3
"""Runs the 32-bit unpacker under Wine (WoW64 in the tier's 64-bit prefix) on a package made by
mkpackage from one gcab cabinet, and checks one run case: the exit code, the extracted files in
the destination, the batch file's marker and what is left in the temporary folder.

The tier runs without a display, so no dialog or message box can wait for a user: Wine cannot
create their windows and they return at once. Only the silent and batch modes reach extraction.

Environment: WINEPREFIX (the tier's prefix), WINE and WINESERVER as the tier sets them."""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

VOLUME1_NAME = "RwTest_1.cab"
DEFAULT_DESTINATION = "rwpkg"
OVERRIDE_FOLDER = "rw-unpack"
STAGE_FOLDER = "rw-unpacker-test"
PACKAGE_NAME = "unpack_test.exe"
README_TEXT = b"Firmware package test file\r\n"
BATCH_TEXT = b"@echo off\r\necho done> marker.txt\r\n"
TIME_LIMIT = 60

# name: (command-line options, how the package is damaged, expected exit code,
#        destination below C:\ or None when nothing may be extracted, batch marker expected)
CASES = {
    "silent": ("-silent", None, 1, DEFAULT_DESTINATION, False),
    "batch": ('-batch -f:"C:\\%s"' % OVERRIDE_FOLDER, None, 1,
              OVERRIDE_FOLDER + "\\" + DEFAULT_DESTINATION, True),
    "cut_short": ("-silent", "cut_short", 0, None, False),
    "stale_volume": ("-silent", "size_line", 0, None, False),
}


def make_package(work, tools):
    """Packs the test files with tools.gcab and appends them with tools.mkpackage to a copy of
    tools.unpacker; yields the package and the cabinet's size."""
    sources = work / "sources"
    sources.mkdir(parents=True)
    (sources / "readme.txt").write_bytes(README_TEXT)
    (sources / "pinstall.bat").write_bytes(BATCH_TEXT)
    for language in ["en", "ja", "fr"]:
        (sources / ("license_%s.html" % language)).write_text(
            "<html><body><p>License (%s)</p></body></html>\n" % language)
    subprocess.run([tools.gcab, "-c", "-n", "-z", "test_1.cab", "readme.txt", "pinstall.bat"],
                   cwd=sources, check=True, stdout=subprocess.DEVNULL)
    manifest = (
        '{"volume1_name": "%s", "destination": "C:\\\\%s", "title": "Romwright Test Package",'
        ' "licenses": {"english": "license_en.html", "japanese": "license_ja.html",'
        ' "french": "license_fr.html"}, "cabinets": ["test_1.cab"]}'
        % (VOLUME1_NAME, DEFAULT_DESTINATION))
    (sources / "manifest.json").write_text(manifest)
    package = work / PACKAGE_NAME
    subprocess.run([tools.mkpackage, "manifest.json", str(tools.unpacker), str(package)],
                   cwd=sources, check=True)
    return package, (sources / "test_1.cab").stat().st_size


def damage(package, how, volume_size):
    data = package.read_bytes()
    if how == "cut_short":
        # The trailing magic is gone: no package is found.
        data = data[:-100]
    elif how == "size_line":
        # A size line without digits: the volume file is already created when that is noticed.
        size_line = str(volume_size).encode("utf-16-le") + b"\n\x00MSCF"
        if data.count(size_line) != 1:
            raise RuntimeError("size line of the volume not found in %s" % package)
        data = data.replace(size_line, b"x\x00" + size_line[2:])
    package.write_bytes(data)


def run_unpacker(runner, prefix, options):
    """Runs the staged package through a batch file: Wine would escape the double quotes of
    -f:"..." when it builds the command line from separate arguments."""
    launcher = prefix / "drive_c" / STAGE_FOLDER / "run.bat"
    launcher.write_bytes(b'@"%%~dp0%s" %s\r\n@exit /b %%errorlevel%%\r\n' % (
        PACKAGE_NAME.encode(), options.encode()))
    cmd = prefix / "drive_c" / "windows" / "system32" / "cmd.exe"
    environment = dict(os.environ, ROMWRIGHT_WINE_TIMEOUT=str(TIME_LIMIT))
    command = [runner, "run", str(prefix), str(cmd), "/c", "C:\\%s\\run.bat" % STAGE_FOLDER]
    status = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL,
                            timeout=TIME_LIMIT + 30).returncode
    if status in (124, 137):
        # Whatever still hangs in the prefix would block the tier's next test.
        subprocess.run([os.environ.get("WINESERVER", "wineserver"), "-k"], check=False)
    return status


def left_volumes(temp_folders):
    return [path for folder in temp_folders for path in folder.glob("RwTest_*.cab")]


def clean(drive, temp_folders):
    for folder in [DEFAULT_DESTINATION, OVERRIDE_FOLDER, STAGE_FOLDER]:
        shutil.rmtree(drive / folder, ignore_errors=True)
    for path in left_volumes(temp_folders):
        path.unlink()


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def check_destination(drive, destination, expect_marker, failures):
    folder = drive / pathlib.PureWindowsPath(destination)
    readme = folder / "readme.txt"
    check(readme.is_file() and readme.read_bytes() == README_TEXT,
          "readme.txt not extracted into %s" % folder, failures)
    check((folder / "pinstall.bat").is_file(), "pinstall.bat not extracted into %s" % folder,
          failures)
    marker = folder / "marker.txt"
    if expect_marker:
        check(marker.is_file() and marker.read_bytes().strip() == b"done",
              "the batch file left no marker in %s" % folder, failures)
    else:
        check(not marker.exists(), "the batch file ran without -batch", failures)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--unpacker", required=True, help="the i686 unpacker.exe")
    parser.add_argument("--mkpackage", required=True)
    parser.add_argument("--gcab", default="gcab")
    parser.add_argument("--runner", required=True)
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    options, damaged, expected_exit, destination, expect_marker = CASES[arguments.case]

    prefix = pathlib.Path(os.environ["WINEPREFIX"])
    drive = prefix / "drive_c"
    temp_folders = list(drive.glob("users/*/Temp")) + list(drive.glob("users/*/AppData/Local/Temp"))
    if not temp_folders:
        print("no temporary folder in %s" % drive, file=sys.stderr)
        return 1
    work = pathlib.Path(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    clean(drive, temp_folders)

    package, volume_size = make_package(work, arguments)
    if damaged:
        damage(package, damaged, volume_size)
    (drive / STAGE_FOLDER).mkdir()
    shutil.copy(package, drive / STAGE_FOLDER / PACKAGE_NAME)

    failures = []
    exit_code = run_unpacker(arguments.runner, prefix, options)
    check(exit_code == expected_exit, "exit code %d, expected %d" % (exit_code, expected_exit),
          failures)
    if destination:
        check_destination(drive, destination, expect_marker, failures)
    else:
        for folder in [DEFAULT_DESTINATION, OVERRIDE_FOLDER]:
            check(not (drive / folder).exists(), "C:\\%s was created" % folder, failures)

    left = left_volumes(temp_folders)
    if damaged == "size_line":
        # The empty volume file stays behind and stops the next run of a sound package.
        check([path.name for path in left] == [VOLUME1_NAME] and left[0].stat().st_size == 0,
              "expected an empty %s left in the temporary folder, found %s" % (VOLUME1_NAME, left),
              failures)
        package, _ = make_package(work / "sound", arguments)
        shutil.copy(package, drive / STAGE_FOLDER / PACKAGE_NAME)
        exit_code = run_unpacker(arguments.runner, prefix, options)
        check(exit_code == 0, "run beside a stale volume: exit code %d, expected 0" % exit_code,
              failures)
        check(not (drive / DEFAULT_DESTINATION).exists(), "run beside a stale volume extracted",
              failures)
    else:
        check(not left, "volume files left in the temporary folder: %s" % left, failures)

    clean(drive, temp_folders)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
