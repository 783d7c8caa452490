#!/usr/bin/env python3
"""Prints the short summary of a ctest run from its JUnit file: the counts, the time, and each
failed test with the end of its output. Usage: test-summary.py JUNIT SECONDS LOG"""
import sys
import xml.etree.ElementTree as ET

OUTPUT_LINES = 40  # of each failure's output, its end


def main():
    junit, seconds, log = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    try:
        cases = ET.parse(junit).getroot().iter("testcase")
    except (OSError, ET.ParseError) as e:
        print(f"run-tests: no test results ({e}); ctest's output is in {log}")
        return 1
    passed, skipped, failed = 0, 0, []
    for case in cases:
        if case.find("failure") is not None or case.get("status") == "fail":
            failed.append(case)
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped += 1
        else:
            passed += 1
    for case in failed:
        out = (case.findtext("system-out") or "").rstrip().splitlines()
        print(f"---- FAILED {case.get('name')} ({float(case.get('time') or 0):.1f} s)")
        if len(out) > OUTPUT_LINES:
            print(f"     ... {len(out) - OUTPUT_LINES} lines before these are in {log}")
        print("\n".join(out[-OUTPUT_LINES:]))
    total = passed + skipped + len(failed)
    print(f"run-tests: {passed} of {total} tests passed, {len(failed)} failed, {skipped} skipped "
          f"in {seconds:.0f} s (ctest's output: {log})")
    for case in failed:
        print(f"  failed: {case.get('name')}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
