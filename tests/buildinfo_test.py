"""The release's buildinfo: packaging/buildinfo on made-up folders of each
kind of release, whose every buildinfo packaging/check-buildinfo must
accept; buildinfos with one fault planted, which it must refuse, saying
which file and which list; and packaging/rebuild's first step, which must
stop a release whose files are not those that its buildinfo lists before
any root is made. The scripts run under Debian's /usr/bin/python3, as the
release runs them, whatever python3 comes first on PATH.

  RANGEDRAW_SOURCE  the source tree
"""

import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess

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


def needs(command, package, why):
    """Skips, naming the package, where the command fails."""
    try:
        done = subprocess.run(command, capture_output=True, check=False)
    except FileNotFoundError:
        done = None
    if done is None or done.returncode:
        pytest.skip(f"{why} not found (Debian: {package}): the buildinfo tests did not run",
                    allow_module_level=True)


needs([PYTHON, "-c", "import debian.deb822"], "python3-debian",
      f"Python's debian module for {PYTHON}")
needs(["perl", "-MDpkg::Control", "-e", "1"], "libdpkg-perl", "Perl's Dpkg modules")
needs(["dpkg-deb", "--version"], "dpkg", "dpkg-deb")

NATIVE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                        check=True).stdout.strip()
TABLE = [line.split() for line in subprocess.run(
    [SOURCE / "packaging" / "targets", "NAME", "DEB"], capture_output=True, text=True,
    check=True).stdout.splitlines()]
EVERY_ROW = [row for name, deb in TABLE for row in (name, f"deb-{deb}") if row != "deb--"]
EVERY_ROW.append("source")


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


def buildinfo(folder, rows, downloaded=()):
    """packaging/buildinfo's buildinfo of the rows, written into the folder
    itself by redirection, as the release once did; skips where a package
    that it needs is not installed."""
    out = folder / f"rangedraw_{VERSION}_{NATIVE}.buildinfo"
    options = [a for deb in downloaded for a in ("--downloaded", deb)]
    with out.open("w") as stdout:
        done = subprocess.run([PYTHON, BUILDINFO, *options, VERSION, folder, *rows], stdout=stdout,
                              stderr=subprocess.PIPE, text=True, check=False, env=AT_EPOCH)
    missing = re.match(r"packaging/buildinfo: ([^:]+):\S+ is not installed", done.stderr)
    if missing:
        pytest.skip(f"{missing[1]} not found (Debian: {missing[1]}): the buildinfo of "
                    f"{' '.join(rows)} was not made")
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
     " ".join(sorted({deb for _, deb in TABLE if deb != "-"} | {NATIVE})) + " source",
     "rangedraw"),
]


@pytest.mark.parametrize("rows,downloads,architecture,binary", [r[1:] for r in ROW_SETS],
                         ids=[r[0] for r in ROW_SETS])
def test_each_kind_of_release_has_a_buildinfo_that_holds(tmp_path, libc6_deb, rows, downloads,
                                                         architecture, binary):
    folder = made_up_release(tmp_path / "dist", rows)
    made = buildinfo(folder, rows, [libc6_deb] if downloads else [])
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
    # What was downloaded was not installed: no foreign package is.
    installed = info["Installed-Build-Depends"]
    assert not re.search(r"^\s*[^\s(]+:", installed, re.M), installed
    assert "Build-Tainted-By" not in info
    assert re.search(r"^\s*dpkg \(= ", installed, re.M), "the essential packages are missing"
    # The same bytes from another folder, made from elsewhere.
    other = shutil.copytree(folder, tmp_path / "elsewhere" / "dist")
    (other / made.name).unlink()
    again = buildinfo(other, rows, [libc6_deb] if downloads else [])
    assert again.read_bytes() == made.read_bytes()


def test_buildinfo_refuses_a_row_that_no_table_has(tmp_path):
    folder = made_up_release(tmp_path / "dist", ["source"])
    for rows, status in ((["linux-nowhere"], 1), (["deb-nowhere"], 1), ([], 2)):
        done = subprocess.run([PYTHON, BUILDINFO, VERSION, folder, *rows], capture_output=True,
                              text=True, check=False, env=AT_EPOCH)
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


def rebuild(*arguments):
    return subprocess.run([REBUILD, *arguments], capture_output=True, text=True, check=False)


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


@pytest.mark.parametrize("arguments", [[], ["--mirror"], ["-x"], ["--mirror", "m", "--x"]])
def test_rebuild_usage_exits_2(arguments):
    done = rebuild(*arguments)
    assert done.returncode == 2 and done.stderr.startswith("usage: "), done.stderr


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
    needs(["git", "--version"], "git", "git")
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
    needs(["git", "--version"], "git", "git")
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
    needs(["git", "--version"], "git", "git")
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
    tools = tmp_path / "tools"
    tools.mkdir()
    for folder in os.environ["PATH"].split(os.pathsep):
        for tool in pathlib.Path(folder).glob("*") if pathlib.Path(folder).is_dir() else []:
            if tool.name != "mmdebstrap" and not (tools / tool.name).exists():
                (tools / tool.name).symlink_to(tool)
    return str(tools)
