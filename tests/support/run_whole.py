#!/usr/bin/env python3
"""Runs a GoogleTest executable whole: all of its tests, one after another,
in one process, so that state one test leaves behind for the next is found
and the sanitizers' start-up is paid once instead of once per test.

    run_whole.py FAILURES_FILE EXECUTABLE [ARGUMENTS...]

A passing run prints one line. A failing one prints the output of each
failing test, its name, and how to run it alone; the names also go to
FAILURES_FILE, one a line (scripts/test runs each of them alone afterwards),
and the file is removed when every test passes. A test that takes the
process down (a sanitizer report, a signal) is named as failing and the run
goes on with the tests that did not run yet, so one crash hides no other
test's result.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

# The output lines GoogleTest starts and ends each test with.
RUN = "[ RUN      ] "
ENDS = {"[       OK ] ": "passed", "[  SKIPPED ] ": "skipped", "[  FAILED  ] ": "failed"}
# At most this many lines of output per failing test, and this many runs
# after crashes before giving up on the rest.
BLOCK_LINES = 200
MAX_CRASHES = 25


def test_name(rest):
    """The test's name at the start of what follows a status tag
    ("Suite.Name (12 ms)", "Suite/Param.Name/0, where GetParam() = 3")."""
    return re.split(r"[\s,]", rest.strip(), maxsplit=1)[0]


def run_once(command):
    """Runs the executable; returns its exit code, its output lines, the
    results by test name, the blocks of output per test and the test that
    was running when the process ended (None when none was)."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    results, blocks = {}, {}
    running = None
    for line in lines:
        if line.startswith(RUN):
            running = test_name(line[len(RUN):])
            blocks[running] = [line]
            continue
        if running is None:
            continue
        blocks[running].append(line)
        for tag, outcome in ENDS.items():
            if line.startswith(tag) and test_name(line[len(tag):]) == running:
                results[running] = outcome
                running = None
                break
    return result.returncode, lines, results, blocks, running


def show(lines):
    if len(lines) > BLOCK_LINES:
        half = BLOCK_LINES // 2
        lines = lines[:half] + ["... (%d lines left out) ..." % (len(lines) - BLOCK_LINES)] + lines[-half:]
    print("\n".join(lines))


def list_tests(executable, arguments):
    """The names of the executable's tests, in their running order."""
    result = subprocess.run([executable, "--gtest_list_tests"] + arguments, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    names, suite = [], ""
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        entry = line.split("#", 1)[0].rstrip()
        if not entry:
            continue
        if not line.startswith(" "):
            suite = entry
        else:
            names.append(suite + entry.strip())
    return names


def batches(names, limit=60000):
    """Positive filters for the names, each short enough for one argument."""
    batch, size = [], 0
    for n in names:
        if batch and size + len(n) + 1 > limit:
            yield batch
            batch, size = [], 0
        batch.append(n)
        size += len(n) + 1
    if batch:
        yield batch


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    failures_file, executable, arguments = Path(argv[0]), argv[1], argv[2:]
    failures_file.parent.mkdir(parents=True, exist_ok=True)
    if failures_file.exists():
        failures_file.unlink()
    results, failed, crashed, exit_faults = {}, [], [], []

    def attempt(names=None):
        """One process over the named tests (all when None); False when it
        ended inside a test."""
        command = [executable, "--gtest_color=no"] + arguments
        if names is not None:
            command.append("--gtest_filter=" + ":".join(names))
        code, lines, ran, blocks, running = run_once(command)
        for test, outcome in ran.items():
            results[test] = outcome
            if outcome == "failed":
                failed.append(test)
                show(blocks[test])
        if running is not None:
            results[running] = "crashed"
            crashed.append(running)
            show(blocks[running])
            return False
        if code != 0 and "failed" not in ran.values():
            # The tests passed, yet the process failed: before its first
            # test, or after its last (a leak found at exit).
            exit_faults.append(lines[-BLOCK_LINES:])
        return True

    if not attempt():
        # A test took the process down: the ones that did not run yet go on
        # in new processes.
        pending = [n for n in list_tests(executable, arguments) if n not in results]
        while pending and len(crashed) <= MAX_CRASHES:
            batch = next(batches(pending))
            pending = pending[len(batch):]
            if not attempt(batch):
                pending = [n for n in batch if n not in results] + pending
        if pending:
            print("run_whole: more than %d crashes; %d tests were not run" % (MAX_CRASHES, len(pending)))
            exit_faults.append([])

    bad = failed + crashed
    name = os.path.basename(executable)
    if not bad and not exit_faults:
        counts = {}
        for outcome in results.values():
            counts[outcome] = counts.get(outcome, 0) + 1
        print("%s: %d tests passed in one process%s" % (
            name, counts.get("passed", 0),
            ", %d skipped" % counts["skipped"] if counts.get("skipped") else ""))
        return 0
    for lines in exit_faults:
        show(lines)
        print("%s: the process failed outside its tests (output above)" % name)
    if bad:
        failures_file.write_text("".join(n + "\n" for n in bad))
        print("%s: %d of %d tests failed:" % (name, len(bad), len(results)))
        for test in bad:
            print("  %s%s" % (test, " (crashed; the tests after it ran in new processes)" if test in crashed else ""))
        print("Each alone: ctest --preset test -R '^%s$'   or   %s --gtest_filter=%s" % (
            re.escape(bad[0]), executable, bad[0]))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
