"""The README's tables for users say what packaging/targets says: its
Install table lists a file for each kind of package the targets make, its
`uname -m` table each Linux target's MACHINE with what `uname -m` says
there; and each toolchain file in cmake/toolchains/ is a cross target's.
Then each check is shown to fail on a copy with one fault planted. And a
build that read a row of packaging/targets configures again at its next
build once the row is changed.

  RANGEDRAW_SOURCE        the source tree
  RANGEDRAW_CMAKE         cmake, ctest, the generator, its build tool and
  RANGEDRAW_CTEST         the C++ compiler of the build that runs the test,
  RANGEDRAW_GENERATOR     for the build of a copy of the tree
  RANGEDRAW_MAKE_PROGRAM
  RANGEDRAW_CXX
"""

import os
import pathlib
import re
import shutil
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ["RANGEDRAW_SOURCE"])


def targets():
    """Each row of packaging/targets: NAME, TRIPLE, DEB, UNAME, with - as
    None and the list of UNAME split."""
    done = subprocess.run([SOURCE / "packaging" / "targets", "NAME", "TRIPLE", "DEB", "UNAME"],
                          capture_output=True, text=True, check=True)
    rows = []
    for line in done.stdout.splitlines():
        name, triple, deb, uname = (None if cell == "-" else cell for cell in line.split())
        rows.append((name, triple, deb, uname.split(",") if uname else []))
    return rows


def table(readme, header):
    """The cells of each row of the README's Markdown table whose header line
    starts with header, each cell's `code spans`."""
    lines = readme.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith(header)), None)
    if start is None:
        return None
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        rows.append([re.findall(r"`([^`]*)`", cell) for cell in line.strip("|").split("|")])
    return rows


def mismatches(readme, rows, toolchains):
    """One line for each way the README and the toolchain files differ from
    the rows of packaging/targets."""
    found = []
    install = table(readme, "| file |")
    machines = table(readme, "| `uname -m` |")
    if install is None or machines is None:
        return ["README.md: no Install table ('| file |') or no `uname -m` table"]
    files = {span for cells in install for span in cells[0]}
    want = {"rangedraw-VERSION.tar.gz"}
    for name, _, deb, _ in rows:
        want.add("rangedraw-VERSION-linux-MACHINE.tar.gz" if name.startswith("linux-")
                 else f"rangedraw-VERSION-{name}.zip")
        if deb:
            want.add(f"_{deb}.deb")
    # The first Debian package is named whole, the others by their ending.
    files = {re.sub(r"^rangedraw_VERSION(_[a-z0-9]+\.deb)$", r"\1", f) for f in files}
    for file in sorted(want - files):
        found.append(f"README.md: the Install table lacks {file}")
    for file in sorted(files - want):
        found.append(f"README.md: the Install table names {file}, which no target makes")

    said = {}
    for cells in machines:
        if len(cells) >= 2 and len(cells[1]) == 1:
            said[cells[1][0]] = cells[0]
        else:
            found.append(f"README.md: a `uname -m` row without one MACHINE: {cells}")
    linux = {name[len("linux-"):]: uname for name, _, _, uname in rows if name.startswith("linux-")}
    for machine in sorted(linux.keys() | said.keys()):
        if machine not in said:
            found.append(f"README.md: the `uname -m` table has no MACHINE {machine}")
        elif machine not in linux:
            found.append(f"README.md: the `uname -m` table has MACHINE {machine}, "
                         f"which no row linux-{machine} makes")
        elif said[machine] != linux[machine]:
            found.append(f"README.md: `uname -m` says {said[machine]} for {machine}, "
                         f"but packaging/targets says {linux[machine]}")

    cross = {name for name, triple, _, _ in rows if triple}
    for name in sorted(cross - toolchains):
        found.append(f"packaging/targets: row {name} has no cmake/toolchains/{name}.cmake")
    for name in sorted(toolchains - cross):
        found.append(f"cmake/toolchains/{name}.cmake: no cross target of packaging/targets")
    return found


def tree():
    readme = (SOURCE / "README.md").read_text(encoding="utf-8")
    # linux-cross.cmake is the one the Linux files include.
    toolchains = {p.stem for p in (SOURCE / "cmake" / "toolchains").glob("*.cmake")}
    return readme, targets(), toolchains - {"linux-cross"}


def test_the_readme_and_the_toolchain_files_agree_with_the_targets():
    assert mismatches(*tree()) == []


def first(rows, test):
    """The name of the first row for which test(row) holds."""
    return next(r[0] for r in rows if test(r))


def row(rows, name, **changes):
    """rows with row name's cells changed (by column: triple, deb, uname)."""
    columns = ("name", "triple", "deb", "uname")
    return [tuple(changes.get(c, cell) for c, cell in zip(columns, r)) if r[0] == name else r
            for r in rows]


def linux(rows):
    return first(rows, lambda r: r[0].startswith("linux-"))


def without_machine(text, rows):
    machine = linux(rows)[len("linux-"):]
    return re.sub(rf"(?m)^\|.*\| `{re.escape(machine)}` \|\n", "", text)


# Each: a name, the fault (on the README's text, the rows, the toolchain
# files, each planted by the targets' names the tree has), and what the
# report must say.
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
    ("zip_missing", lambda t, r, c: (t, r + [("windows-made-up", "x", None, [])], c | {"windows-made-up"}),
     lambda r: "lacks rangedraw-VERSION-windows-made-up.zip"),
    ("source_missing", lambda t, r, c: (t.replace("`rangedraw-VERSION.tar.gz`", "`x.tar.gz`"), r, c),
     lambda r: "lacks rangedraw-VERSION.tar.gz"),
    ("toolchain_missing", lambda t, r, c: (t, r, c - {first(r, lambda x: x[1])}),
     lambda r: f"row {first(r, lambda x: x[1])} has no cmake/toolchains/"),
    ("toolchain_extra", lambda t, r, c: (t, r, c | {"linux-made-up"}),
     lambda r: "linux-made-up.cmake: no cross target"),
]


@pytest.mark.parametrize("plant,want", [p[1:] for p in PLANTS], ids=[p[0] for p in PLANTS])
def test_a_planted_fault_is_found(plant, want):
    readme, rows, toolchains = tree()
    planted = plant(readme, rows, toolchains)
    assert planted != (readme, rows, toolchains), "the plant changed nothing"
    found = mismatches(*planted)
    assert any(want(rows) in line for line in found), found


def native_row():
    """The row of this machine's own compiler, where this machine is one of
    its machines, else None."""
    return next((name for name, triple, _, uname in targets()
                 if not triple and os.uname().machine in uname), None)


def with_uname(text, name, uname):
    """packaging/targets's text with row name's UNAME set to uname."""
    lines = text.splitlines(keepends=True)
    header = next(line.split() for line in lines if line.split()[:1] == ["NAME"])
    for i, line in enumerate(lines):
        cells = line.split()
        if cells[:1] == [name] and len(cells) == len(header):
            cells[header.index("UNAME")] = uname
            lines[i] = " ".join(cells) + "\n"
    return "".join(lines)


@pytest.mark.not_applicable(native_row() is None,
                            "no row of packaging/targets is this machine's own")
def test_a_changed_row_configures_again(tmp_path):
    # A native build reads its row where it is named, as the toolchain files
    # name a cross build's: its tests/CMakeLists.txt then checks `uname -m`
    # against the row's UNAME.
    name = native_row()
    tree, build = tmp_path / "tree", tmp_path / "build"
    shutil.copytree(SOURCE, tree, symlinks=True, ignore=lambda folder, names: [
        n for n in names if pathlib.Path(folder) == SOURCE
        and re.fullmatch(r"\.git|dist|build.*|\.dist-.*", n)])
    cmake, ctest = os.environ["RANGEDRAW_CMAKE"], os.environ["RANGEDRAW_CTEST"]

    def run(*command):
        return subprocess.run(command, capture_output=True, text=True)

    def uname_test():
        """Builds the uname test, as the build's next build would, and runs it."""
        done = run(cmake, "--build", build, "--target", "machine")
        assert done.returncode == 0, done.stdout + done.stderr
        return run(ctest, "--test-dir", build, "-R", "^uname_machine$", "--output-on-failure")

    done = run(cmake, "-S", tree, "-B", build, "-G", os.environ["RANGEDRAW_GENERATOR"],
               f"-DCMAKE_MAKE_PROGRAM={os.environ['RANGEDRAW_MAKE_PROGRAM']}",
               f"-DCMAKE_CXX_COMPILER={os.environ['RANGEDRAW_CXX']}",
               "-DRANGEDRAW_LINK=shared", f"-DRANGEDRAW_TARGET={name}")
    assert done.returncode == 0, done.stdout + done.stderr
    done = uname_test()
    assert done.returncode == 0, done.stdout + done.stderr

    table = tree / "packaging" / "targets"
    text = table.read_text(encoding="utf-8")
    table.write_text(with_uname(text, name, "made-up"), encoding="utf-8")
    assert table.read_text(encoding="utf-8") != text, "the plant changed nothing"
    done = uname_test()
    assert done.returncode != 0 and "Regex=[^(made-up)" in done.stdout, (
        "the build kept the row as it was:\n" + done.stdout + done.stderr)
