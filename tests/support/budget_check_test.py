#!/usr/bin/env python3
"""The test run's budget check (scripts/test-budget) against a real ctest run
of a small project: a probe entry that sleeps past its own limit fails the
check and is named over its budget; the same run under a larger limit
passes; a sum of times over its budget fails though every entry is within
its own.

    budget_check_test.py TEST_BUDGET_SCRIPT WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

PROBE = "Probe.SleepsPastItsLimit"
QUICK = "Probe.EndsAtOnce"
PROJECT = """cmake_minimum_required(VERSION 3.21)
project(probe NONE)
enable_testing()
add_test(NAME %s COMMAND sleep 2)
add_test(NAME %s COMMAND true)
""" % (PROBE, QUICK)


def run_probe_project(work):
    """Configures and runs the probe project; returns its JUnit file."""
    shutil.rmtree(work, ignore_errors=True)
    source, build = work / "source", work / "build"
    source.mkdir(parents=True)
    (source / "CMakeLists.txt").write_text(PROJECT)
    subprocess.run(["cmake", "-S", str(source), "-B", str(build)], check=True, capture_output=True)
    junit = work / "junit.xml"
    subprocess.run(["ctest", "--test-dir", str(build), "--output-junit", str(junit)],
                   check=True, capture_output=True)
    return junit


def check_budget(script, junit, budgets, environment):
    budget_file = junit.parent / "budgets.txt"
    budget_file.write_text("".join("%s %s\n" % pair for pair in budgets.items()))
    env = dict(os.environ, ZX_BUDGET_ENFORCE="1", **environment)
    return subprocess.run([sys.executable, str(script), str(junit), str(budget_file)],
                          capture_output=True, text=True, env=env)


def main(args):
    script, work = Path(args[0]), Path(args[1])
    junit = run_probe_project(work)
    failures = []

    def expect(what, result, status, words):
        line_of = {name: line for line in result.stdout.splitlines() if "(budget" in line
                   for name in (PROBE, QUICK) if line.endswith(name) or name + "  " in line}
        missing = [word for word in words if not any(word in line for line in result.stdout.splitlines())]
        if result.returncode != status or missing:
            failures.append("%s: exit %d (wanted %d), missing %s\n%s%s"
                            % (what, result.returncode, status, missing, result.stdout, result.stderr))
        return line_of

    # The probe sleeps 2 s against a limit of 1 s of its own; the default is generous.
    lines = expect("probe past its limit",
                   check_budget(script, junit, {PROBE: 1}, {"ZX_TEST_BUDGET": "100"}),
                   1, ["Entries over their budget: " + PROBE, "budget: FAILED"])
    if PROBE in lines and "OVER ITS BUDGET" not in lines[PROBE]:
        failures.append("the probe's line does not say it is over: " + lines[PROBE])
    if QUICK in lines and "OVER ITS BUDGET" in lines[QUICK]:
        failures.append("the quick entry is called over: " + lines[QUICK])
    # The probe under the default limit only, which is over: the default holds too.
    expect("probe past the default limit", check_budget(script, junit, {}, {"ZX_TEST_BUDGET": "1"}),
           1, ["Entries over their budget: " + PROBE])
    # Within its limit, the same run passes, and still shows each time with its budget.
    expect("probe within its limit", check_budget(script, junit, {PROBE: 30}, {"ZX_TEST_BUDGET": "30"}),
           0, ["(budget    30 s)  " + PROBE, "Sum of 2 test times"])
    # Every entry within its own limit, the sum over its budget.
    expect("sum past its budget",
           check_budget(script, junit, {PROBE: 30}, {"ZX_TEST_BUDGET": "30", "ZX_TEST_SUM_BUDGET": "1"}),
           1, ["(budget 1 s)  OVER ITS BUDGET", "budget: FAILED"])
    if failures:
        print("FAIL:\n" + "\n".join(failures))
        return 1
    print("PASS: the budget check fails a probe past its limit and a sum past its budget")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
