#!/usr/bin/env python3
"""The whole update as a process: runs the host program N times, each on a fresh sandbox of the
default machine (`romwright UiMode=2 NoShutdownInTool=1`), and prints the mean wall, user and
system time and the largest peak RSS, taken from each child's rusage.

    python3 bench/update/whole_run.py [--runs N] [--program build/host/.../romwright] [-- ARGS...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DEFAULT_PROGRAM = os.path.join("build", "host", "firmwareupdate", "romwright", "app", "romwright")


def run_once(program, arguments, sandbox):
    environment = dict(os.environ, ROMWRIGHT_SANDBOX=sandbox)
    environment.pop("ROMWRIGHT_MACHINE", None)
    start = time.perf_counter()
    child = subprocess.Popen([program, *arguments], env=environment, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    return os.waitstatus_to_exitcode(status), wall, usage


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("arguments", nargs="*", default=["UiMode=2", "NoShutdownInTool=1"])
    options = parser.parse_args()

    walls, users, systems, peaks = [], [], [], []
    for _ in range(options.runs):
        sandbox = tempfile.mkdtemp(prefix="romwright-whole-run-")
        try:
            code, wall, usage = run_once(options.program, options.arguments, sandbox)
        finally:
            shutil.rmtree(sandbox, ignore_errors=True)
        if code != 0:
            print(f"the program ended with {code}", file=sys.stderr)
            return 1
        walls.append(wall)
        users.append(usage.ru_utime)
        systems.append(usage.ru_stime)
        peaks.append(usage.ru_maxrss / 1024)  # KiB on Linux

    print(f"runs: {options.runs}")
    print(f"wall: {statistics.mean(walls):.3f} s (mean)")
    print(f"user: {statistics.mean(users):.3f} s (mean)")
    print(f"sys:  {statistics.mean(systems):.3f} s (mean)")
    print(f"user+sys: {statistics.mean(u + s for u, s in zip(users, systems)):.3f} s (mean), "
          f"{min(u + s for u, s in zip(users, systems)):.3f} s (min)")
    print(f"peak RSS: {max(peaks):.1f} MiB (max)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
