"""How the pytest suites tell ctest about the rows they did not run.

A row skipped, as one is where a tool it needs is missing, names the tool
and its Debian package in its reason, which pytest's summary shows (-rs),
and the run then ends with SKIPPED, so that ctest shows the whole test as
skipped, or failed where the build has RANGEDRAW_SKIPS_FAIL on, as a
release has: passing rows do not hide a skipped one.

A row that cannot apply to the target is no skip. Marked
not_applicable(CONDITION, REASON), it is not run where CONDITION holds, and
the summary lists it apart there: "not applicable: TEST[ROW]: REASON".
"""

import pytest

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these tests (tests/CMakeLists.txt)
_not_applicable = []
_skips = 0


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "not_applicable(condition, reason): the row cannot apply where condition holds")


def pytest_collection_modifyitems(config, items):
    kept = []
    left_out = []
    for item in items:
        reasons = [mark.args[1] for mark in item.iter_markers("not_applicable") if mark.args[0]]
        if reasons:
            left_out.append(item)
            _not_applicable.append((item.name, "; ".join(reasons)))
        else:
            kept.append(item)
    if left_out:
        config.hook.pytest_deselected(items=left_out)
        items[:] = kept


def pytest_runtest_logreport(report):
    global _skips
    if report.skipped:
        _skips += 1


def pytest_collectreport(report):
    pytest_runtest_logreport(report)  # a whole file skipped, as by importorskip


def pytest_terminal_summary(terminalreporter):
    for nodeid, reason in _not_applicable:
        terminalreporter.write_line(f"not applicable: {nodeid}: {reason}")


def pytest_sessionfinish(session, exitstatus):
    # A file skipped whole leaves no test, which pytest takes for none found.
    if exitstatus in (pytest.ExitCode.OK, pytest.ExitCode.NO_TESTS_COLLECTED) and _skips:
        session.exitstatus = SKIPPED
