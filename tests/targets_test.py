"""The README's tables for users and the toolchain files say what
packaging/targets says, as packaging/check-targets checks; each of its
checks is shown to fail with one fault planted, and the script to report
them. A toolchain file builds the row of its own name, or configure stops
saying why. And a build that read a row of packaging/targets configures
again at its next build once the row is changed.

  RANGEDRAW_SOURCE        the source tree
  RANGEDRAW_CMAKE         cmake, ctest, the generator, its build tool and
  RANGEDRAW_CTEST         the C++ compiler of the build that runs the test,
  RANGEDRAW_GENERATOR     for the builds of a copy of the tree
  RANGEDRAW_MAKE_PROGRAM
  RANGEDRAW_CXX
"""

import importlib.machinery
import importlib.util
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ["RANGEDRAW_SOURCE"])
SCRIPT = SOURCE / "packaging" / "check-targets"


def load_check_targets():
    # No bytecode beside the script, however the test is run: an untracked
    # file there would stop a release.
    sys.dont_write_bytecode = True
    loader = importlib.machinery.SourceFileLoader("check_targets", str(SCRIPT))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


check = load_check_targets()


def test_the_readme_and_the_toolchain_files_agree_with_the_targets():
    done = subprocess.run([SCRIPT], capture_output=True, text=True)
    assert (done.returncode, done.stderr) == (0, ""), done.stderr


def first(rows, test):
    """The name of the first row for which test(row) holds."""
    return next(r[0] for r in rows if test(r))


def row(rows, name, **changes):
    """rows with row name's cells changed (by column: triple, deb, uname, cpu)."""
    columns = [column.lower() for column in check.COLUMNS]
    return [tuple(changes.get(c, cell) for c, cell in zip(columns, r)) if r[0] == name else r
            for r in rows]


def linux(rows):
    return first(rows, lambda r: r[0].startswith("linux-"))


def with_cpu(rows):
    """The first Linux cross row that names a CPU."""
    return first(rows, lambda r: r[0].startswith("linux-") and r[1] and r[4])


def cpu_of(rows, name):
    return next(r[4] for r in rows if r[0] == name)


def without_machine(text, rows):
    machine = linux(rows)[len("linux-"):]
    return re.sub(rf"(?m)^\|.*\| `{re.escape(machine)}` \|\n", "", text)


def without_cpu(toolchains, rows):
    name = with_cpu(rows)
    return {**toolchains, name: toolchains[name].replace(cpu_of(rows, name), "made-up")}


# Each: a name, the fault (on the README's text, the rows, the toolchain
# files' comments by name, each planted by the targets' names the tree
# has), and what the report must say.
PLANTS = [
    ("machine_missing", lambda t, r, c: (without_machine(t, r), r, c),
     lambda r: f"has no MACHINE {linux(r)[len('linux-'):]}"),
    ("machine_extra", lambda t, r, c: (t.replace("| `uname -m` | MACHINE |\n|---|---|\n",
                                                 "| `uname -m` | MACHINE |\n|---|---|\n"
                                                 "| `made-up` | `made-up` |\n"), r, c),
     lambda r: "has MACHINE made-up, which no row linux-made-up makes"),
    ("uname_differs", lambda t, r, c: (t, row(r, linux(r), uname=["made-up"]), c),
     lambda r: "but packaging/targets says ['made-up']"),
    ("no_uname_table", lambda t, r, c: (t.replace("| `uname -m` |", "| uname |"), r, c),
     lambda r: "no `uname -m` table"),
    ("deb_missing", lambda t, r, c: (t, row(r, linux(r), deb="made-up"), c),
     lambda r: "lacks _made-up.deb"),
    ("deb_extra", lambda t, r, c: (t, row(r, first(r, lambda x: x[2]), deb=None), c),
     lambda r: f"names _{next(x[2] for x in r if x[2])}.deb, which no target makes"),
    ("zip_missing", lambda t, r, c: (t, r + [("windows-made-up", "x", None, [], None)],
                                     {**c, "windows-made-up": ""}),
     lambda r: "lacks rangedraw-VERSION-windows-made-up.zip"),
    ("source_missing", lambda t, r, c: (t.replace("`rangedraw-VERSION.tar.gz`", "`x.tar.gz`"), r, c),
     lambda r: "lacks rangedraw-VERSION.tar.gz"),
    ("toolchain_missing", lambda t, r, c: (t, r, {n: v for n, v in c.items()
                                                  if n != first(r, lambda x: x[1])}),
     lambda r: f"row {first(r, lambda x: x[1])} has no cmake/toolchains/"),
    ("toolchain_extra", lambda t, r, c: (t, r, {**c, "linux-made-up": ""}),
     lambda r: "linux-made-up.cmake: no cross target"),
    ("cpu_not_in_comment", lambda t, r, c: (t, r, without_cpu(c, r)),
     lambda r: f"{with_cpu(r)}.cmake: its comment does not name {cpu_of(r, with_cpu(r))}"),
    ("cpu_changed", lambda t, r, c: (t, row(r, with_cpu(r), cpu="made-up"), c),
     lambda r: f"{with_cpu(r)}.cmake: its comment does not name made-up"),
]


@pytest.mark.parametrize("plant,want", [p[1:] for p in PLANTS], ids=[p[0] for p in PLANTS])
def test_a_planted_fault_is_found(plant, want):
    readme, rows, toolchains = check.tree(SOURCE)
    planted = plant(readme, rows, toolchains)
    assert planted != (readme, rows, toolchains), "the plant changed nothing"
    found = check.mismatches(*planted)
    assert any(want(rows) in line for line in found), found


def copy_of_the_tree(tree):
    shutil.copytree(SOURCE, tree, symlinks=True, ignore=lambda folder, names: [
        n for n in names if pathlib.Path(folder) == SOURCE
        and re.fullmatch(r"\.git|dist|build.*|\.dist-.*", n)])


def test_the_script_reports_each_fault_and_fails(tmp_path):
    tree = tmp_path / "tree"
    copy_of_the_tree(tree)
    readme = tree / "README.md"
    text = readme.read_text(encoding="utf-8")
    readme.write_text(text.replace("| `uname -m` |", "| uname |"), encoding="utf-8")
    done = subprocess.run([tree / "packaging" / "check-targets"], capture_output=True, text=True)
    assert done.returncode == 1 and done.stderr == (
        "packaging/check-targets: README.md: no Install table ('| file |') or no `uname -m` "
        "table\n"), done.stderr


def with_cells(text, name, new_name=None, **cells):
    """packaging/targets's text with row name's cells (by column) changed,
    or with a row new_name after it, a copy of it with those cells."""
    lines = text.splitlines(keepends=True)
    header = next(line.split() for line in lines if line.split()[:1] == ["NAME"])
    for i, line in enumerate(lines):
        found = line.split()
        if found[:1] == [name] and len(found) == len(header):
            for column, cell in cells.items():
                found[header.index(column)] = cell
            if new_name:
                found[0] = new_name
                lines.insert(i + 1, " ".join(found) + "\n")
            else:
                lines[i] = " ".join(found) + "\n"
            break
    return "".join(lines)


def cmake(*arguments):
    return subprocess.run([os.environ["RANGEDRAW_CMAKE"], *arguments,
                           "-G", os.environ["RANGEDRAW_GENERATOR"],
                           f"-DCMAKE_MAKE_PROGRAM={os.environ['RANGEDRAW_MAKE_PROGRAM']}"],
                          capture_output=True, text=True)


def rows_of(system):
    return [r for r in check.targets(SOURCE) if r[1] and r[0].startswith(f"{system}-")]


# Each: a name, the row whose toolchain file is copied, the copy's name and
# its text (None: the file's own, unchanged), the copy's row in
# packaging/targets (the copied row's, with these cells), the toolchain
# file given to configure, and what configure must say. No case needs a
# cross compiler: each stops before one is looked for, or stops for want of
# the row's.
TOOLCHAINS = [
    # Copied under another name, it builds that name's row, whose compiler
    # is not installed.
    ("copied_linux", "linux", "linux-made-up", None,
     {"TRIPLE": "made-up-linux-gnu", "PACKAGES": "g++-made-up-linux-gnu,qemu-user-static"},
     "linux-made-up", "the row linux-made-up of packaging/targets has the TRIPLE "
     "made-up-linux-gnu, whose compiler made-up-linux-gnu-g++ is not installed (Debian: "
     "apt-get install g++-made-up-linux-gnu)"),
    ("copied_windows", "windows", "windows-made-up", None,
     {"TRIPLE": "made-up-w64-mingw32", "PACKAGES": "g++-mingw-w64-made-up-posix,wine64"},
     "windows-made-up", "the row windows-made-up of packaging/targets has the TRIPLE "
     "made-up-w64-mingw32, whose compiler made-up-w64-mingw32-g++-posix is not installed "
     "(Debian: apt-get install g++-mingw-w64-made-up-posix)"),
    ("sets_another_row", "linux", "linux-made-up",
     "set(RANGEDRAW_TARGET {row})\ninclude(${{CMAKE_CURRENT_LIST_DIR}}/linux-cross.cmake)\n", {},
     "linux-made-up", "linux-made-up.cmake is the toolchain file of the row linux-made-up of "
     "packaging/targets, but RANGEDRAW_TARGET is {row}"),
    ("the_shared_file", "linux", None, None, {}, "linux-cross",
     "linux-cross.cmake is shared by the toolchain files beside it"),
]


@pytest.mark.parametrize("system,copy,text,cells,toolchain,want",
                         [t[1:] for t in TOOLCHAINS], ids=[t[0] for t in TOOLCHAINS])
def test_a_toolchain_file_builds_the_row_of_its_name(tmp_path, system, copy, text, cells,
                                                     toolchain, want):
    rows = rows_of(system)
    assert rows, f"packaging/targets has no {system} row with a TRIPLE"
    source = rows[0][0]
    tree = tmp_path / "tree"
    copy_of_the_tree(tree)
    folder = tree / "cmake" / "toolchains"
    if copy:
        original = (folder / f"{source}.cmake").read_text(encoding="utf-8")
        (folder / f"{copy}.cmake").write_text(original if text is None else text.format(row=source),
                                             encoding="utf-8")
        table = tree / "packaging" / "targets"
        table.write_text(with_cells(table.read_text(encoding="utf-8"), source, copy, **cells),
                         encoding="utf-8")
    done = cmake("-S", tree, "-B", tmp_path / "build", "--toolchain", folder / f"{toolchain}.cmake")
    said = " ".join((done.stdout + done.stderr).split())
    assert done.returncode != 0 and want.format(row=source) in said, done.stdout + done.stderr


def native_row():
    """The row of this machine's own compiler, where this machine is one of
    its machines, else None."""
    return next((name for name, triple, _, uname, _ in check.targets(SOURCE)
                 if not triple and os.uname().machine in uname), None)


@pytest.mark.not_applicable(native_row() is None,
                            "no row of packaging/targets is this machine's own")
def test_a_changed_row_configures_again(tmp_path):
    # A native build reads its row where it is named, as the toolchain files
    # name a cross build's: its tests/CMakeLists.txt then checks `uname -m`
    # against the row's UNAME.
    name = native_row()
    tree, build = tmp_path / "tree", tmp_path / "build"
    copy_of_the_tree(tree)
    ctest = os.environ["RANGEDRAW_CTEST"]

    def run(*command):
        return subprocess.run(command, capture_output=True, text=True)

    def uname_test():
        """Builds the uname test, as the build's next build would, and runs it."""
        done = run(os.environ["RANGEDRAW_CMAKE"], "--build", build, "--target", "machine")
        assert done.returncode == 0, done.stdout + done.stderr
        return run(ctest, "--test-dir", build, "-R", "^uname_machine$", "--output-on-failure")

    done = cmake("-S", tree, "-B", build, f"-DCMAKE_CXX_COMPILER={os.environ['RANGEDRAW_CXX']}",
                 "-DRANGEDRAW_LINK=shared", f"-DRANGEDRAW_TARGET={name}")
    assert done.returncode == 0, done.stdout + done.stderr
    done = uname_test()
    assert done.returncode == 0, done.stdout + done.stderr

    table = tree / "packaging" / "targets"
    text = table.read_text(encoding="utf-8")
    table.write_text(with_cells(text, name, UNAME="made-up"), encoding="utf-8")
    assert table.read_text(encoding="utf-8") != text, "the plant changed nothing"
    done = uname_test()
    assert done.returncode != 0 and (
        f"the column UNAME of packaging/targets says 'made-up' for the row {name}, but there "
        f"`uname -m` says '{os.uname().machine}'") in done.stdout, (
        "the build kept the row as it was:\n" + done.stdout + done.stderr)
