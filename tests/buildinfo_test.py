"""The release's buildinfo: packaging/buildinfo on made-up folders of each
kind of release, on a made-up system (a dpkg database of its own, which
dpkg-query reads by DPKG_ADMINDIR), whose every buildinfo
packaging/check-buildinfo must accept, and whose Installed-Build-Depends
is known; buildinfos with one fault planted, which it must refuse, saying
which file and which list; and packaging/rebuild's first steps, which must
stop a release whose files are not those that its buildinfo lists, and a
--sign that could not vouch for the release, before any root is made. The
scripts run under Debian's /usr/bin/python3, as the release runs them,
whatever python3 comes first on PATH. What this machine has installed
plays no part, so the same tests run wherever the README's packages are.

  RANGEDRAW_SOURCE  the source tree
"""

import hashlib
import json
import os
import pathlib
import pwd
import re
import shutil
import subprocess
import tempfile

import pytest

SOURCE = pathlib.Path(os.environ["RANGEDRAW_SOURCE"])
PYTHON = "/usr/bin/python3"
BUILDINFO = SOURCE / "packaging" / "buildinfo"
CHECK = SOURCE / "packaging" / "check-buildinfo"
REBUILD = SOURCE / "packaging" / "rebuild"
VERSION = "1.2.0+git20270102.cfeb21b"
EPOCH = "1798848000"
LIBC6 = ("libc6", "arm64", "2.36-9+deb12u99")
AT_EPOCH = {**os.environ, "SOURCE_DATE_EPOCH": EPOCH}
# The made-up files and trees have the modes that a user's have, whatever
# umask the run has: the second release of CI runs its tests under 077.
os.umask(0o022)


def needs(command, package, why, what="the buildinfo tests"):
    """Skips what needs the command, naming the package, where it fails."""
    try:
        done = subprocess.run(command, capture_output=True, check=False)
    except FileNotFoundError:
        done = None
    if done is None or done.returncode:
        pytest.skip(f"{why} not found (Debian: {package}): {what} did not run",
                    allow_module_level=True)


needs([PYTHON, "-c", "import debian.deb822"], "python3-debian",
      f"Python's debian module for {PYTHON}")
needs(["perl", "-MDpkg::Control", "-e", "1"], "libdpkg-perl", "Perl's Dpkg modules")
needs(["dpkg-deb", "--version"], "dpkg", "dpkg-deb")

NATIVE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                        check=True).stdout.strip()
# Two other architectures, for the made-up system's foreign packages.
FOREIGN, OTHER = [a for a in ("i386", "arm64", "armhf") if a != NATIVE][:2]
TABLE = [line.split() for line in subprocess.run(
    [SOURCE / "packaging" / "targets", "NAME", "PACKAGES", "DEB"], capture_output=True,
    text=True, check=True).stdout.splitlines()]
EVERY_ROW = [row for name, _, deb in TABLE for row in (name, f"deb-{deb}") if row != "deb--"]
EVERY_ROW.append("source")
# The README's apt line for the Debian package: every release needs them.
README_PACKAGES = [line.split()[3:] for line in subprocess.run(
    [SOURCE / "packaging" / "readme-command", "deb"], capture_output=True, text=True,
    check=True).stdout.splitlines() if re.fullmatch(r"sudo apt install [a-z0-9 +.-]+", line)][0]

# The made-up system: each package as (name, architecture, version,
# essential, status, provides, pre-depends, depends). Beside these, every
# package that the README and the table name is installed, a package of
# its own that depends on libc6 alone.
SYSTEM = [
    # Essential: a virtual package in Pre-Depends, which both providers give.
    ("base-files", NATIVE, "12.4+deb12u5", True, "installed", "", "awk", ""),
    ("mawk", NATIVE, "1.3.4.20200120-3.1", False, "installed", "awk", "libc6 (>= 2.29)", ""),
    ("original-awk", NATIVE, "2012-12-20-10", False, "installed", "awk", "",
     "libc6 (>= 2.34)"),
    ("dpkg", NATIVE, "1.21.22", True, "installed", "", "libc6 (>= 2.34), tar (>= 1.28-1)", ""),
    ("tar", NATIVE, "1.34+dfsg-1.2", True, "installed", "", "libc6 (>= 2.34)", ""),
    ("libc6", NATIVE, "2.36-9+deb12u4", False, "installed", "", "", "libgcc-s1"),
    ("libgcc-s1", NATIVE, "12.2.0-14", False, "installed", "", "",
     "gcc-12-base (= 12.2.0-14), libc6 (>= 2.35)"),
    ("gcc-12-base", NATIVE, "12.2.0-14", False, "installed", "", "", ""),
    # :any takes each architecture's; a foreign one's own libc6 is its
    # architecture's.
    ("base-passwd", NATIVE, "3.6.1", True, "installed", "", "",
     "libc6 (>= 2.34), libdebconfclient0:any (>= 0.145)"),
    ("libdebconfclient0", NATIVE, "0.270", False, "installed", "", "", "libc6 (>= 2.4)"),
    ("libdebconfclient0", FOREIGN, "0.270", False, "installed", "", "", "libc6 (>= 2.4)"),
    ("libc6", FOREIGN, "2.36-9+deb12u4", False, "installed", "", "", ""),
    # What nothing needs: another architecture's, an unrelated package, and
    # an essential package removed, of which only its settings are left.
    ("libgcc-s1", OTHER, "12.2.0-14", False, "installed", "", "", "libc6 (>= 2.35)"),
    ("libstdc++6", OTHER, "12.2.0-14", False, "installed", "", "", "libgcc-s1"),
    ("cowsay", "all", "3.03+dfsg2-8", False, "installed", "", "", "perl"),
    ("sysvinit-utils", NATIVE, "3.06-4", True, "config-files", "", "", "libc6 (>= 2.34)"),
    # apt: an arch-all dependency, and alternatives of which one is
    # missing and one is of another architecture alone (Multi-Arch: foreign).
    ("apt", NATIVE, "2.6.1", False, "installed", "", "",
     "adduser, gpgv | gpgv2 | gpgv1, libapt-pkg6.0 (>= 2.6.1), debian-archive-keyring"),
    ("adduser", "all", "3.134", False, "installed", "", "", "passwd"),
    ("passwd", NATIVE, "1:4.13+dfsg1-1", False, "installed", "", "", "libc6 (>= 2.34)"),
    ("gpgv", NATIVE, "2.2.40-1.1", False, "installed", "", "", "libc6 (>= 2.34)"),
    ("gpgv1", FOREIGN, "1.4.23-1.1", False, "installed", "", "", "libc6 (>= 2.14)"),
    ("libapt-pkg6.0", NATIVE, "2.6.1", False, "installed", "", "", "libc6 (>= 2.34)"),
    ("debian-archive-keyring", "all", "2023.3+deb12u1", False, "installed", "", "", ""),
]
# The essential packages and what they need, as the buildinfo names them;
# and what apt adds. Nothing else of SYSTEM is in any buildinfo.
ESSENTIAL = ["base-files", "mawk", "original-awk", "dpkg", "tar", "libc6", "libgcc-s1",
             "gcc-12-base", "base-passwd", "libdebconfclient0", f"libdebconfclient0:{FOREIGN}",
             f"libc6:{FOREIGN}"]
APT = ["apt", "adduser", "passwd", "gpgv", f"gpgv1:{FOREIGN}", "libapt-pkg6.0",
       "debian-archive-keyring"]
ROOT_VERSION = "1.0-1"


def root_packages(rows):
    """The packages that the README and the table name for the rows."""
    named = list(README_PACKAGES)
    for name, packages, deb in TABLE:
        if (name in rows or f"deb-{deb}" in rows) and packages != "-":
            named += packages.split(",")
    return sorted(set(named))


def made_up_system(folder, leave_out=()):
    """A dpkg database (DPKG_ADMINDIR) of SYSTEM and of every package that
    the README and the table name, but those left out (as NAME)."""
    entries = list(SYSTEM)
    listed = {name for name, *_ in SYSTEM}
    # Python's are of every architecture, as Debian's are.
    entries += [(name, "all" if name.startswith("python3-") else NATIVE, ROOT_VERSION, False,
                 "installed", "", "", "libc6 (>= 2.36)")
                for name in root_packages(EVERY_ROW) if name not in listed]
    paragraphs = []
    for name, arch, version, essential, status, provides, pre_depends, depends in entries:
        if name in leave_out:
            continue
        state = "install ok installed" if status == "installed" else f"deinstall ok {status}"
        # dpkg refuses two architectures of a package that is not
        # Multi-Arch: same, and one of another architecture alone is there
        # to meet dependencies of this one's.
        archs = [a for n, a, *_ in entries if n == name]
        multi_arch = "same" if len(archs) > 1 else "foreign" if arch not in (NATIVE, "all") else ""
        fields = [("Package", name), ("Status", state), ("Priority", "optional"),
                  ("Maintainer", "nobody <nobody@example.org>"), ("Architecture", arch),
                  ("Multi-Arch", multi_arch), ("Version", version),
                  ("Essential", "yes" if essential else ""),
                  ("Provides", provides), ("Pre-Depends", pre_depends), ("Depends", depends),
                  ("Description", "made up")]
        paragraphs.append("".join(f"{k}: {v}\n" for k, v in fields if v))
    folder.mkdir()
    (folder / "status").write_text("\n".join(paragraphs))
    return folder


@pytest.fixture(name="system", scope="module")
def fixture_system(tmp_path_factory):
    return made_up_system(tmp_path_factory.mktemp("system") / "dpkg")


def expected_depends(rows, downloaded):
    """Installed-Build-Depends of the rows on the made-up system, one
    "NAME (= VERSION)" each, sorted."""
    versions = {name if arch in (NATIVE, "all") else f"{name}:{arch}": version
                for name, arch, version, *_ in SYSTEM}
    names = ESSENTIAL + (APT if downloaded else [])
    names += [n for n in root_packages(rows) if n not in names]
    return sorted(f"{n} (= {versions.get(n, ROOT_VERSION)})" for n in names)


def file_of(row, version=VERSION):
    """The file that packaging/release makes for the row."""
    if row == "source":
        return f"rangedraw-{version}.tar.gz"
    if row.startswith("deb-"):
        return f"rangedraw_{version}_{row[4:]}.deb"
    return f"rangedraw-{version}-{row}.{'zip' if row.startswith('windows-') else 'tar.gz'}"


def made_up_release(folder, rows, version=VERSION):
    """A folder of the rows' files, each of its own bytes, with what no
    buildinfo lists beside them: SHA256SUMS and its signatures, and an
    older buildinfo."""
    folder.mkdir()
    for at, row in enumerate(rows):
        (folder / file_of(row, version)).write_bytes(f"made up: {row}\n".encode() * (at + 1))
    for name in ("SHA256SUMS", "SHA256SUMS.asc", "SHA256SUMS.sig",
                 "rangedraw_1.1.0_amd64.buildinfo"):
        (folder / name).write_text(f"not listed: {name}\n")
    return folder


@pytest.fixture(name="libc6_deb", scope="module")
def fixture_libc6_deb(tmp_path_factory):
    """A made-up libc6 of another architecture, as the release downloads."""
    tree = tmp_path_factory.mktemp("libc6") / "tree"
    (tree / "DEBIAN").mkdir(parents=True)
    name, arch, version = LIBC6
    (tree / "DEBIAN" / "control").write_text(
        f"Package: {name}\nVersion: {version}\nArchitecture: {arch}\n"
        "Maintainer: nobody <nobody@example.org>\nDescription: made up\n")
    deb = tree.parent / f"{name}_{version}_{arch}.deb"
    subprocess.run(["dpkg-deb", "--root-owner-group", "--build", tree, deb], check=True,
                   capture_output=True)
    return deb


def run_buildinfo(system, folder, rows, downloaded=(), stdout=subprocess.PIPE):
    """packaging/buildinfo on the made-up system."""
    options = [a for deb in downloaded for a in ("--downloaded", deb)]
    return subprocess.run([PYTHON, BUILDINFO, *options, VERSION, folder, *rows], stdout=stdout,
                          stderr=subprocess.PIPE, text=True, check=False,
                          env={**AT_EPOCH, "DPKG_ADMINDIR": str(system)})


def buildinfo(system, folder, rows, downloaded=()):
    """packaging/buildinfo's buildinfo of the rows, written into the folder
    itself by redirection, as the release once did."""
    out = folder / f"rangedraw_{VERSION}_{NATIVE}.buildinfo"
    with out.open("w") as stdout:
        done = run_buildinfo(system, folder, rows, downloaded, stdout)
    assert (done.returncode, done.stderr) == (0, "")
    return out


def check(path, folder, *options):
    return subprocess.run([PYTHON, CHECK, *options, path, folder], capture_output=True, text=True,
                          check=False)


def read(path):
    done = subprocess.run([PYTHON, "-c", """
import json, sys
from debian.deb822 import BuildInfo
info = BuildInfo(open(sys.argv[1], encoding="utf-8"))
print(json.dumps({k: v if isinstance(v, str) else [e["name"] for e in v] for k, v in info.items()}))
""", path], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


# Each: a name, the rows, whether a package was downloaded, and what
# Architecture and Binary say (None: no Binary).
ROW_SETS = [
    ("tarballs", ["linux-x86_64", "linux-aarch64"], False, NATIVE, None),
    ("zip", ["windows-x86_64"], False, NATIVE, None),
    ("source", ["source"], False, "source", None),
    ("deb", ["deb-arm64"], True, "arm64", "rangedraw"),
    ("every_row", EVERY_ROW, True,
     " ".join(sorted({deb for *_, deb in TABLE if deb != "-"} | {NATIVE})) + " source",
     "rangedraw"),
]


@pytest.mark.parametrize("rows,downloads,architecture,binary", [r[1:] for r in ROW_SETS],
                         ids=[r[0] for r in ROW_SETS])
def test_each_kind_of_release_has_a_buildinfo_that_holds(tmp_path, system, libc6_deb, rows,
                                                         downloads, architecture, binary):
    folder = made_up_release(tmp_path / "dist", rows)
    made = buildinfo(system, folder, rows, [libc6_deb] if downloads else [])
    done = check(made, folder)
    assert (done.returncode, done.stderr) == (0, "")
    info = read(made)
    assert (info["Architecture"], info.get("Binary")) == (architecture, binary)
    assert (info["Version"], info["Build-Architecture"]) == (VERSION, NATIVE)
    # Each list names the rows' files and no other: not the buildinfo that
    # it was written into, the older one, SHA256SUMS nor its signatures.
    for field in ("Checksums-Md5", "Checksums-Sha1", "Checksums-Sha256"):
        assert info[field] == sorted(file_of(row) for row in rows), field
    name, arch, version = LIBC6
    if downloads:
        assert info["X-Downloaded-Build-Depends"].strip() == f"{name}:{arch} (= {version})"
    else:
        assert "X-Downloaded-Build-Depends" not in info
    # The closure of the roots on the made-up system, and nothing else of
    # it: what was downloaded was not installed.
    installed = [p.strip() for p in info["Installed-Build-Depends"].split(",")]
    assert installed == expected_depends(rows, downloads)
    assert "Build-Tainted-By" not in info
    # The same bytes from another folder, made from elsewhere.
    other = shutil.copytree(folder, tmp_path / "elsewhere" / "dist")
    (other / made.name).unlink()
    again = buildinfo(system, other, rows, [libc6_deb] if downloads else [])
    assert again.read_bytes() == made.read_bytes()


# Each: a name, the rows, whether a package was downloaded, and the
# package that the made-up system lacks, which the buildinfo must name.
NOT_INSTALLED = [
    ("the_readme_s", ["source"], False, README_PACKAGES[-1]),
    ("a_row_s", ["windows-x86_64"], False,
     [p for n, p, _ in TABLE if n == "windows-x86_64"][0].split(",")[-1]),
    ("apt_for_a_download", ["deb-arm64"], True, "apt"),
]


@pytest.mark.parametrize("rows,downloads,missing", [r[1:] for r in NOT_INSTALLED],
                         ids=[r[0] for r in NOT_INSTALLED])
def test_buildinfo_refuses_a_package_that_the_rows_need_and_is_not_installed(
        tmp_path, libc6_deb, rows, downloads, missing):
    system = made_up_system(tmp_path / "dpkg", leave_out=[missing])
    folder = made_up_release(tmp_path / "dist", rows)
    done = run_buildinfo(system, folder, rows, [libc6_deb] if downloads else [])
    assert (done.returncode, done.stderr) == (
        1, f"packaging/buildinfo: {missing}:{NATIVE} is not installed, though the release "
        "needs it\n")


def test_buildinfo_refuses_a_row_that_no_table_has(tmp_path, system):
    folder = made_up_release(tmp_path / "dist", ["source"])
    for rows, status in ((["linux-nowhere"], 1), (["deb-nowhere"], 1), ([], 2)):
        done = run_buildinfo(system, folder, rows)
        assert done.returncode == status, done.stderr
        assert len(done.stderr.splitlines()) == 1, done.stderr


def good_release(folder, version=VERSION, source=None):
    """A release of deb-amd64, linux-x86_64 and source (made up, or the
    bytes given), its buildinfo written here, as packaging/buildinfo writes
    one, with SHA256SUMS."""
    rows = ["deb-amd64", "linux-x86_64", "source"]
    made_up_release(folder, rows, version)
    (folder / "rangedraw_1.1.0_amd64.buildinfo").unlink()
    if source is not None:
        (folder / file_of("source", version)).write_bytes(source)
    files = sorted(file_of(row, version) for row in rows)
    lines = ["Format: 1.0", "Source: rangedraw", "Binary: rangedraw", "Architecture: amd64 source",
             f"Version: {version}"]
    for field, algorithm in (("Md5", "md5"), ("Sha1", "sha1"), ("Sha256", "sha256")):
        lines.append(f"Checksums-{field}:")
        for name in files:
            data = (folder / name).read_bytes()
            lines.append(f" {hashlib.new(algorithm, data).hexdigest()} {len(data)} {name}")
    lines += ["Build-Origin: Debian", f"Build-Architecture: {NATIVE}", "X-Build-Release: bookworm",
              "Installed-Build-Depends:", " base-files (= 12.4+deb12u15),", " dpkg (= 1.21.23)",
              "X-Downloaded-Build-Depends:", " libc6:arm64 (= 2.36-9+deb12u99)",
              "Environment:", f' SOURCE_DATE_EPOCH="{EPOCH}"']
    made = folder / f"rangedraw_{version}_{NATIVE}.buildinfo"
    made.write_text("\n".join(lines) + "\n")
    sums = "".join(f"{hashlib.sha256(f.read_bytes()).hexdigest()}  {f.name}\n"
                   for f in sorted(folder.iterdir()) if f.name.startswith("rangedraw"))
    (folder / "SHA256SUMS").write_text(sums)
    return made


DEB = file_of("deb-amd64")
TARBALL = file_of("linux-x86_64")
NAME = f"rangedraw_{VERSION}_{NATIVE}.buildinfo"


def edit(pattern, replacement, count=0):
    """A plant: the buildinfo's text with pattern replaced (re.M)."""
    def plant(made, _folder):
        text = made.read_text()
        new = re.sub(pattern, replacement, text, count=count, flags=re.M)
        assert new != text, f"{pattern} is not in the buildinfo"
        made.write_text(new)
    return plant


def line_for(name, field="Checksums-Sha256"):
    """A plant: a line in the field's list for a file of the folder."""
    def plant(made, folder):
        data = (folder / name).read_bytes() if (folder / name).exists() else b""
        algorithm = field.split("-")[1].lower()
        edit(f"^{field}:$", f"{field}:\n {hashlib.new(algorithm, data).hexdigest()} "
             f"{len(data)} {name}")(made, folder)
    return plant


def on_folder(change):
    def plant(_made, folder):
        change(folder)
    return plant


def without_deb(made, folder):
    (folder / DEB).unlink()
    edit(rf"^ \S+ \d+ {re.escape(DEB)}\n", "")(made, folder)


def required(field):
    """A plant: the field, and its continuation lines, taken out."""
    return edit(rf"^{field}:.*\n( .*\n)*", "")


# Each: a name, the plant, and the fault as check-buildinfo's line says it
# after "packaging/check-buildinfo: " (a regular expression).
PLANTS = [
    ("a_line_for_itself", line_for(NAME),
     rf"{re.escape(NAME)}: its Checksums-Sha256 line in {re.escape(NAME)} lists it, which no "
     "buildinfo may: it is the buildinfo itself"),
    ("a_line_for_sha256sums", line_for("SHA256SUMS", "Checksums-Sha1"),
     "SHA256SUMS: its Checksums-Sha1 line in .* lists it, which no buildinfo may: SHA256SUMS, "
     "which lists the buildinfo"),
    ("a_line_for_a_signature", line_for("SHA256SUMS.asc"),
     "SHA256SUMS.asc: .* lists it, which no buildinfo may: a signature of SHA256SUMS"),
    ("a_line_for_another_buildinfo", line_for("rangedraw_1.1.0_amd64.buildinfo"),
     "rangedraw_1.1.0_amd64.buildinfo: .* which no buildinfo may: it is a buildinfo"),
    ("a_wrong_size_in_every_list", edit(rf"^( \S+) \d+ ({re.escape(TARBALL)})$", r"\1 999 \2"),
     rf"{re.escape(TARBALL)}: its Checksums-Sha256 line in {re.escape(NAME)} says 999 bytes, "
     r"the file has \d+$"),
    ("sizes_that_disagree", edit(rf"^( \S{{32}}) \d+ ({re.escape(TARBALL)})$", r"\1 999 \2"),
     f"{re.escape(NAME)}: Perl's Dpkg::Control cannot read it: conflicting file sizes"),
    ("a_wrong_hash", edit(rf"^ \S{{40}} (\d+ {re.escape(DEB)})$", " " + "0" * 40 + r" \1"),
     rf"{re.escape(DEB)}: its Checksums-Sha1 line in {re.escape(NAME)} says 0{{40}}, the file "
     "has [0-9a-f]{40}$"),
    ("an_altered_file", on_folder(lambda f: (f / TARBALL).write_bytes(b"altered\n")),
     rf"{re.escape(TARBALL)}: its Checksums-Sha256 line in {re.escape(NAME)} says [0-9a-f]{{64}}, "
     "the file has [0-9a-f]{64}$"),
    ("a_missing_md5_list", required("Checksums-Md5"),
     f"{re.escape(NAME)}: its Checksums-Md5 is missing, which deb-buildinfo.5. requires"),
    ("an_empty_architecture", edit("^Architecture: .*$", "Architecture:"),
     f"{re.escape(NAME)}: its Architecture is empty"),
    ("an_empty_list", edit(r"^(Checksums-Sha1:\n)( .*\n)*", r"\1"),
     f"{re.escape(NAME)}: its Checksums-Sha1 is empty"),
    ("a_file_missing_from_a_list", edit(rf"^ \S{{40}} \d+ {re.escape(DEB)}\n", ""),
     rf"{re.escape(DEB)}: Checksums-Sha1 in {re.escape(NAME)} has no line for it"),
    ("a_file_that_no_list_has", on_folder(lambda f: (f / "rangedraw-extra.zip").write_text("x")),
     f"rangedraw-extra.zip: Checksums-Sha256 in {re.escape(NAME)} has no line for it"),
    ("a_file_listed_that_the_folder_lacks", on_folder(lambda f: (f / TARBALL).unlink()),
     rf"{re.escape(TARBALL)}: its Checksums-Sha256 line .* lists it, but .* has no such file"),
    ("a_line_twice", edit(rf"^( \S{{64}} \d+ {re.escape(DEB)}\n)", r"\1\1"),
     rf"{re.escape(DEB)}: Checksums-Sha256 in {re.escape(NAME)} has more than one line for it"),
    ("a_binary_without_a_debian_package", without_deb,
     f"{re.escape(NAME)}: its Binary names rangedraw, but it lists no Debian package"),
    ("a_debian_package_without_binary", edit("^Binary: .*\n", ""),
     f"{re.escape(NAME)}: it has no Binary, .* and lists {re.escape(DEB)}"),
    ("a_line_that_is_no_field", edit("^Build-Origin:", "no field here\nBuild-Origin:"),
     f"{re.escape(NAME)}: Perl's Dpkg::Control cannot read it: syntax error .* line with "
     "unknown format"),
    ("a_line_of_two_words", edit(rf"^( \S{{32}}) \d+ ({re.escape(DEB)})$", r"\1 \2"),
     f"{re.escape(NAME)}: Perl's Dpkg::Control cannot read it: invalid line in md5 checksums "
     "string"),
    ("a_second_paragraph", edit("^Build-Origin:", "\nBuild-Origin:"),
     f"{re.escape(NAME)}: it holds 2 paragraphs, of which Debian's readers take the first alone"),
    ("a_line_that_the_readers_read_otherwise", edit("^Environment:$", "Environment:\n ."),
     f"{re.escape(NAME)}: Debian's readers read its Environment otherwise"),
    ("a_package_without_a_version", edit(r"^ dpkg \(= .*\)$", " dpkg (= )"),
     f"{re.escape(NAME)}: Perl's Dpkg::Control cannot read it: can't parse dependency dpkg"),
    ("a_version_that_is_none", edit("^Version: .*$", "Version: one"),
     f"{re.escape(NAME)}: Perl's Dpkg::Control cannot read it: its Version is no Debian "
     "version: version number does not start with digit"),
    *((f"no_{field.lower().replace('-', '_')}", required(field),
       f"{re.escape(NAME)}: its {field} is missing, which deb-buildinfo.5. requires")
      for field in ("Format", "Source", "Architecture", "Version", "Checksums-Sha1",
                    "Checksums-Sha256", "Build-Architecture", "Installed-Build-Depends")),
]


def test_the_good_release_holds(tmp_path):
    made = good_release(tmp_path / "dist")
    done = check(made, made.parent)
    assert (done.returncode, done.stderr) == (0, "")


@pytest.mark.parametrize("plant,says", [p[1:] for p in PLANTS], ids=[p[0] for p in PLANTS])
def test_check_buildinfo_refuses_a_planted_fault(tmp_path, plant, says):
    made = good_release(tmp_path / "dist")
    plant(made, made.parent)
    done = check(made, made.parent)
    assert done.returncode == 1, f"check-buildinfo passed it:\n{made.read_text()}"
    assert len(done.stderr.splitlines()) == 1, done.stderr
    assert re.match("packaging/check-buildinfo: " + says, done.stderr), done.stderr


def test_a_file_that_a_user_did_not_download_is_no_fault_with_ignore_missing(tmp_path):
    made = good_release(tmp_path / "dist")
    (made.parent / TARBALL).unlink()
    assert check(made, made.parent).returncode == 1
    done = check(made, made.parent, "--ignore-missing")
    assert (done.returncode, done.stderr) == (0, "")
    # What is there is still checked.
    (made.parent / DEB).write_bytes(b"altered\n")
    done = check(made, made.parent, "--ignore-missing")
    assert done.returncode == 1 and f"{DEB}: its Checksums-Sha256 line" in done.stderr


@pytest.mark.parametrize("arguments", [[], ["x"], ["--ignore-missing", "x"], ["-x", "a", "b"],
                                       ["a", "b", "c"]])
def test_check_buildinfo_usage_exits_2(arguments):
    done = subprocess.run([PYTHON, CHECK, *arguments], capture_output=True, text=True, check=False)
    assert done.returncode == 2 and done.stderr.startswith("usage: ")


def rebuild(*arguments, env=None):
    return subprocess.run([REBUILD, *arguments], capture_output=True, text=True, check=False,
                          env=env)


def sums(folder):
    """SHA256SUMS made to match the folder's files, as a forger would."""
    (folder / "SHA256SUMS").write_text("".join(
        f"{hashlib.sha256(f.read_bytes()).hexdigest()}  {f.name}\n"
        for f in sorted(folder.iterdir()) if f.name.startswith("rangedraw")))


# Each: a name, what is done to the good release, and how packaging/rebuild
# stops at its first step, before any root (a regular expression).
REBUILD_REFUSES = [
    ("an_altered_tarball_in_sha256sums",
     lambda f: ((f / TARBALL).write_bytes(b"altered\n"), sums(f)),
     rf"{re.escape(TARBALL)}: its Checksums-Sha256 line in {re.escape(NAME)} says [0-9a-f]{{64}}, "
     "the file has [0-9a-f]{64}$"),
    ("an_altered_tarball",
     lambda f: (f / TARBALL).write_bytes(b"altered\n"),
     rf"{re.escape(TARBALL)}: its line in SHA256SUMS says [0-9a-f]{{64}}, the file has "
     "[0-9a-f]{64}$"),
    ("a_buildinfo_line_for_itself", lambda f: (line_for(NAME)(f / NAME, f), sums(f)),
     f"{re.escape(NAME)}: .* which no buildinfo may: it is the buildinfo itself"),
    ("a_file_that_sha256sums_does_not_list", lambda f: (f / "extra").write_text("x"),
     "SHA256SUMS does not list extra of .*"),
]


@pytest.mark.parametrize("change,says", [r[1:] for r in REBUILD_REFUSES],
                         ids=[r[0] for r in REBUILD_REFUSES])
def test_rebuild_stops_at_its_first_step(tmp_path, change, says):
    made = good_release(tmp_path / "dist")
    change(made.parent)
    done = rebuild(made.parent)
    assert done.returncode == 1, done.stdout + done.stderr
    assert re.fullmatch(f"packaging/rebuild: {says}\n", done.stderr), done.stderr


def test_rebuild_takes_the_signatures_beside_sha256sums(tmp_path):
    # The made-up source release is no tarball: the first check after
    # step 1 names it.
    made = good_release(tmp_path / "dist")
    done = rebuild(made.parent)
    assert done.returncode == 1
    assert done.stderr.startswith(f"packaging/rebuild: {file_of('source')} cannot be unpacked: "), \
        done.stderr


KEY = "0123456789ABCDEF0123456789ABCDEF01234567"


@pytest.mark.parametrize("arguments", [
    [], ["--mirror"], ["-x"], ["--mirror", "m", "--x"], ["--sign"], ["--sign", KEY],
    ["--sign", KEY[1:], "dist"], ["--sign", f"0x{KEY[2:]}", "dist"],
    ["--sign", KEY, "--sign", KEY, "dist"], ["--sign", "--mirror", "m", "dist"]])
def test_rebuild_usage_exits_2(arguments):
    done = rebuild(*arguments)
    assert done.returncode == 2 and done.stderr.startswith("usage: "), done.stderr


# Each: a name, the rows asked for, the file of the good release that DIST
# lacks (None: none), and how --sign is refused before any root: its exit
# status and line. Vouching is for the whole release, so some rows are
# refused, however they come to be chosen.
SIGN_REFUSES = [
    ("some_rows", ["deb-amd64"], None, 2, re.escape(
        "--sign vouches for the whole release, and deb-amd64 are not every row of it "
        "(deb-amd64 linux-x86_64 source): give no ROW, or every one")),
    ("some_rows_of_what_dist_holds", ["deb-amd64", "source"], TARBALL, 2, re.escape(
        "--sign vouches for the whole release, and deb-amd64 source are not every row of it "
        "(deb-amd64 linux-x86_64 source): give no ROW, or every one")),
    ("a_file_that_dist_lacks", [], TARBALL, 1,
     f"--sign vouches for the whole release, and .* lacks {re.escape(TARBALL)}"),
]


@pytest.mark.parametrize("rows,lacks,status,says", [r[1:] for r in SIGN_REFUSES],
                         ids=[r[0] for r in SIGN_REFUSES])
def test_rebuild_refuses_to_sign_a_part_of_a_release(tmp_path, rows, lacks, status, says):
    made = good_release(tmp_path / "dist")
    if lacks:
        (made.parent / lacks).unlink()
    signer = MadeUpSigner(tmp_path / "signer", 0)
    done = rebuild("--sign", KEY, made.parent, *rows, env=signer.env)
    assert (done.returncode, done.stdout) == (status, ""), done.stdout + done.stderr
    assert re.fullmatch(f"packaging/rebuild: {says}\n", done.stderr), done.stderr
    assert signer.calls() == [], "gpg was asked, though nothing would be signed"


class MadeUpSigner:
    """A PATH whose gpg, gpgv and sqv are made up, beside this one's tools
    but mmdebstrap: the gpg records who ran it, with which HOME and
    GNUPGHOME and which arguments, and exits with the status given, saying
    what gpg says of a key it lacks where that is not 0; gpgv and sqv are
    there, as --sign needs, and refuse whatever they are given (nothing
    before a root may ask them). Its files are where any user may read
    them, for a signer other than root."""

    def __init__(self, folder, status, leave_out=()):
        folder.mkdir(exist_ok=True)
        self.log = folder / "gpg.log"
        tools = pathlib.Path(tools_without(folder, "mmdebstrap", "gpg", "gpgv", "sqv"))
        made = {"gpg": f"""#!/bin/sh
printf '%s|%s|%s|%s\n' "$(id -un)" "$HOME" "${{GNUPGHOME-unset}}" "$*" >>'{self.log}'
[ {status} = 0 ] || echo 'gpg: error reading key: No secret key' >&2
exit {status}
""", "gpgv": "#!/bin/sh\nexit 2\n", "sqv": "#!/bin/sh\nexit 1\n"}
        for name, text in made.items():
            if name not in leave_out:
                (tools / name).write_text(text)
                (tools / name).chmod(0o755)
        self.log.touch()
        self.log.chmod(0o666)
        self.home = folder / "gnupg"
        self.home.mkdir()
        self.env = {**os.environ, "PATH": str(tools), "GNUPGHOME": str(self.home)}
        self.env.pop("SUDO_USER", None)

    def calls(self):
        """Each run of gpg: user, HOME, GNUPGHOME, its arguments."""
        return [line.split("|") for line in self.log.read_text().splitlines()]


def every_row(folder):
    return [folder, "deb-amd64", "linux-x86_64", "source"]


def test_rebuild_checks_the_signer_s_key_before_any_root(tmp_path):
    made = good_release(tmp_path / "dist")
    user = pwd.getpwuid(os.geteuid()).pw_name
    # gpg finds no secret key: nothing else is done.
    signer = MadeUpSigner(tmp_path / "without", 2)
    done = rebuild("--sign", KEY.lower(), *every_row(made.parent), env=signer.env)
    assert (done.returncode, done.stdout) == (1, ""), done.stdout + done.stderr
    assert done.stderr == f"packaging/rebuild: --sign: {user}'s gpg (home {signer.home}) has " \
        f"no secret key {KEY}: gpg: error reading key: No secret key\n"
    assert signer.calls() == [[user, os.environ.get("HOME", ""), str(signer.home),
                               f"--batch --list-secret-keys -- {KEY}"]]
    # It finds one: the rebuild goes on, to the made-up source, which is no
    # tarball, and no signature is made.
    signer = MadeUpSigner(tmp_path / "with", 0)
    done = rebuild("--sign", KEY, made.parent, env=signer.env)
    assert done.stdout == f"packaging/rebuild: --sign: once every file has the same bytes, {KEY} " \
        f"signs SHA256SUMS, as {user}\n"
    assert done.returncode == 1
    assert done.stderr.startswith(f"packaging/rebuild: {file_of('source')} cannot be unpacked"), \
        done.stderr
    assert [call[3] for call in signer.calls()] == [f"--batch --list-secret-keys -- {KEY}"]
    assert (made.parent / "SHA256SUMS.sig").read_text() == "not listed: SHA256SUMS.sig\n"


# Each: a name, the tool that is missing or the gpg home, and how --sign is
# refused.
SIGNER_LACKS = [
    *((tool, [tool], None, f"--sign needs {tool}, which is missing \\(Debian: {tool}\\)")
      for tool in ("gpg", "gpgv", "sqv")),
    ("a_gpg_home", [], "nowhere",
     "--sign: .*'s gpg has no home .*/nowhere, so no secret key " + KEY),
]


@pytest.mark.parametrize("leave_out,home,says", [r[1:] for r in SIGNER_LACKS],
                         ids=[r[0] for r in SIGNER_LACKS])
def test_rebuild_refuses_a_signer_who_could_not_sign(tmp_path, leave_out, home, says):
    made = good_release(tmp_path / "dist")
    signer = MadeUpSigner(tmp_path / "signer", 0, leave_out)
    env = {**signer.env, **({"GNUPGHOME": str(tmp_path / home)} if home else {})}
    done = rebuild("--sign", KEY, *every_row(made.parent), env=env)
    assert (done.returncode, done.stdout) == (1, ""), done.stdout + done.stderr
    assert re.fullmatch(f"packaging/rebuild: {says}\n", done.stderr), done.stderr
    assert signer.calls() == []


@pytest.fixture(name="shared")
def fixture_shared():
    """A folder that any user may enter, as root's pytest folders are not."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix="rebuild-sign-"))
    folder.chmod(0o755)
    yield folder
    shutil.rmtree(folder)


def tree_in(folder, mode):
    """packaging/rebuild, and what it runs before a root, in folder/tree of
    that mode, as the source tree may be where the sudo user cannot go
    (/root); the rebuild that it holds."""
    tree = folder / "tree"
    (tree / "packaging").mkdir(parents=True)
    tree.chmod(mode)
    for script in ("rebuild", "check-buildinfo", "sign"):
        shutil.copy(SOURCE / "packaging" / script, tree / "packaging" / script)
        (tree / "packaging" / script).chmod(0o755)
    return tree / "packaging" / "rebuild"


def root_s_alone(path):
    os.chown(path, 0, 0)
    path.chmod(0o600)


# Each: a name, what is done to the good release that the sudo user owns
# and to the tree that they may enter, whether GNUPGHOME reaches it, and,
# where --sign refuses, how (else it goes on to the made-up source, having
# asked gpg as that user).
SUDO_CASES = [
    ("their_gnupghome", lambda dist, tree: None, True, None),
    ("their_home", lambda dist, tree: None, False,
     f"--sign: {{user}}'s gpg has no home {{home}}/.gnupg, so no secret key {KEY}"),
    ("a_dist_they_cannot_write", lambda dist, tree: os.chown(dist, 0, 0), True,
     "--sign: {user} cannot write {dist}, where the signature goes \\(SHA256SUMS.sig\\)"),
    ("a_file_they_cannot_read", lambda dist, tree: root_s_alone(dist / DEB), True,
     f"--sign: {{user}} cannot read {re.escape(DEB)} of {{dist}}"),
    ("a_tree_they_cannot_enter", lambda dist, tree: tree.chmod(0o700), True,
     "--sign: {user} cannot run {tree}/packaging/sign"),
]


@pytest.mark.not_applicable(os.geteuid() != 0, "a sudo user is switched to by root alone")
@pytest.mark.parametrize("change,gnupghome,says", [r[1:] for r in SUDO_CASES],
                         ids=[r[0] for r in SUDO_CASES])
def test_rebuild_under_sudo_signs_as_the_user_who_ran_it(shared, change, gnupghome, says):
    user = pwd.getpwnam("nobody")
    made = good_release(shared / "dist")
    for file in [made.parent, *made.parent.iterdir()]:
        os.chown(file, user.pw_uid, user.pw_gid)
    script = tree_in(shared, 0o755)
    change(made.parent, shared / "tree")
    signer = MadeUpSigner(shared, 0)
    env = {**signer.env, "SUDO_USER": user.pw_name, "HOME": "/root"}
    if not gnupghome:
        del env["GNUPGHOME"]
    done = subprocess.run([script, "--sign", KEY, made.parent], capture_output=True, text=True,
                          check=False, env=env, cwd=shared)
    assert done.returncode == 1, done.stdout + done.stderr
    if says:
        says = says.format(user=user.pw_name, home=re.escape(user.pw_dir),
                           dist=re.escape(str(made.parent)), tree=re.escape(str(shared / "tree")))
        assert re.fullmatch(f"packaging/rebuild: {says}\n", done.stderr), done.stderr
        assert signer.calls() == []
        return
    assert signer.calls() == [[user.pw_name, user.pw_dir, str(signer.home),
                               f"--batch --list-secret-keys -- {KEY}"]]
    assert f"signs SHA256SUMS, as {user.pw_name}\n" in done.stdout, done.stdout
    assert f"{file_of('source')} cannot be unpacked" in done.stderr, done.stderr


GIT_TESTS = "rebuild's check of a source release against a git clone's commit"


def committed_tree(tree):
    """A git clone of a made-up tree with packaging/rebuild and what it
    runs at its first step, committed; its commit's short hash."""
    (tree / "packaging").mkdir(parents=True)
    for script in ("rebuild", "check-buildinfo"):
        shutil.copy2(SOURCE / "packaging" / script, tree / "packaging" / script)
    (tree / "README.md").write_text("made up\n")
    git = ["git", "-C", tree, "-c", "user.name=made up", "-c", "user.email=made-up@example.org"]
    for command in (["init", "-q"], ["add", "."], ["commit", "-q", "-m", "made up"]):
        subprocess.run(git + command, check=True, capture_output=True)
    return subprocess.run(git + ["rev-parse", "--short=7", "HEAD"], check=True, capture_output=True,
                          text=True).stdout.strip()


def packed(tree, top, change):
    """The commit's files, changed, as a source release under top."""
    files = tree.parent / "unpacked"
    subprocess.run(f"git -C '{tree}' archive --prefix='{top}/' HEAD | tar -x -C '{files}'",
                   shell=True, check=True, capture_output=True)
    change(files / top)
    return subprocess.run(["tar", "-czf", "-", "-C", files, top], check=True,
                          capture_output=True).stdout


def chmod_x(path, executable):
    path.chmod(0o755 if executable else 0o644)


# Each: a name, what is done to the commit's files before they are packed,
# and what packaging/rebuild says of the source release (a regular
# expression): what differs stops it before any root; else it names the
# commit.
SOURCE_CHANGES = [
    ("the_commit_s_files", lambda top: None, r"its files are those of commit \w{7} of the git "),
    ("a_file_changed", lambda top: (top / "README.md").write_text("changed\n"),
     r"does not hold the files of commit \w{7} of the git clone .*: README.md differs$"),
    ("a_file_added", lambda top: (top / "packaging" / "extra").write_text("x"),
     "only the source release has packaging/extra$"),
    ("a_file_left_out", lambda top: (top / "packaging" / "check-buildinfo").unlink(),
     "only the commit has packaging/check-buildinfo$"),
    ("an_executable_bit", lambda top: chmod_x(top / "packaging" / "rebuild", False),
     "packaging/rebuild is executable in one of them alone$"),
    ("a_snapshot_s_own_version", lambda top: (top / ".tarball-version").write_text("v\n"),
     r"its files are those of commit \w{7} of the git "),
]


@pytest.mark.parametrize("change,says", [r[1:] for r in SOURCE_CHANGES],
                         ids=[r[0] for r in SOURCE_CHANGES])
def test_rebuild_checks_the_source_against_the_commit_that_its_version_names(
        tmp_path, change, says):
    needs(["git", "--version"], "git", "git", GIT_TESTS)
    tree = tmp_path / "clone"
    version = f"1.2.0+git20270102.{committed_tree(tree)}"
    (tmp_path / "unpacked").mkdir()
    source = packed(tree, f"rangedraw-{version}", change)
    dist = good_release(tmp_path / "dist", version, source).parent
    done = subprocess.run([tree / "packaging" / "rebuild", dist], capture_output=True, text=True,
                          check=False, env={**os.environ, "PATH": without_mmdebstrap(tmp_path)})
    said = [line for line in (done.stdout + done.stderr).splitlines()
            if line.startswith(f"packaging/rebuild: {file_of('source', version)}")]
    assert done.returncode == 1 and len(said) == 1, done.stdout + done.stderr
    assert re.search(says, said[0]), said[0]
    if "those of" in says:
        # Past its first step, it stops where the root would be made.
        assert re.search("run it as root|mmdebstrap is missing", done.stderr), done.stderr


def test_rebuild_finds_a_release_s_commit_by_its_tag(tmp_path):
    needs(["git", "--version"], "git", "git", GIT_TESTS)
    tree = tmp_path / "clone"
    committed_tree(tree)
    subprocess.run(["git", "-C", tree, "tag", "v1.2.0"], check=True)
    (tmp_path / "unpacked").mkdir()
    tools = without_mmdebstrap(tmp_path)
    for version, says in (("1.2.0", "its files are those of tag v1.2.0 of the git clone"),
                          ("1.2.1", "taken as given, checked against SHA256SUMS and the "
                                    "buildinfo alone, as the git clone .* has no tag v1.2.1")):
        source = packed(tree, f"rangedraw-{version}", lambda top: None)
        dist = good_release(tmp_path / version, version, source).parent
        done = subprocess.run([tree / "packaging" / "rebuild", dist], capture_output=True,
                              text=True, check=False,
                              env={**os.environ, "PATH": tools})
        assert re.search(f"rangedraw-{version}.tar.gz: .*{says}", done.stdout), done.stdout
        assert re.search("run it as root|mmdebstrap is missing", done.stderr), done.stderr


def test_rebuild_takes_a_source_as_given_where_no_commit_is_named(tmp_path):
    needs(["git", "--version"], "git", "git", GIT_TESTS)
    tree = tmp_path / "clone"
    committed_tree(tree)
    version = "1.2.0+git20270102.0000000"
    (tmp_path / "unpacked").mkdir()
    source = packed(tree, f"rangedraw-{version}", lambda top: None)
    dist = good_release(tmp_path / "dist", version, source).parent
    done = subprocess.run([tree / "packaging" / "rebuild", dist], capture_output=True, text=True,
                          check=False, env={**os.environ, "PATH": without_mmdebstrap(tmp_path)})
    assert f"{file_of('source', version)}: its files are taken as given, checked against " \
        "SHA256SUMS and the buildinfo alone, as the git clone" in done.stdout, done.stdout
    assert re.search("run it as root|mmdebstrap is missing", done.stderr), done.stderr


def without_mmdebstrap(tmp_path):
    """A PATH of this one's tools but mmdebstrap: packaging/rebuild stops
    before it makes a root, whoever runs the test."""
    return tools_without(tmp_path, "mmdebstrap")


def tools_without(folder, *names):
    """A PATH, folder/tools, of this one's tools but those named."""
    tools = folder / "tools"
    tools.mkdir()
    tools.chmod(0o755)
    # A folder that this user cannot list has no tool for them.
    for path in os.environ["PATH"].split(os.pathsep):
        readable = os.access(path, os.R_OK | os.X_OK) and pathlib.Path(path).is_dir()
        for tool in pathlib.Path(path).glob("*") if readable else []:
            if tool.name not in names and not (tools / tool.name).exists():
                (tools / tool.name).symlink_to(tool)
    return str(tools)
