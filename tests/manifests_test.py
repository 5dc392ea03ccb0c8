"""packaging/manifests on small made-up releases: what the manifests say,
that any text comes out exactly, and the releases and arguments it
refuses. With RANGEDRAW_SCHEMAS, the folder of the published schemas, the
tests named schemas also run packaging/check-manifests on them, and on
broken copies and releases that it must refuse. The scripts run under the
Python that runs the tests, so that they get the modules that it has.

  RANGEDRAW_SOURCE   the source tree
  RANGEDRAW_SCHEMAS  holds winget/manifest.TYPE.VERSION.json, for the manifest
                     version that packaging/manifests writes, and scoop/schema.json
"""

import hashlib
import json
import os
import pathlib
import runpy
import shutil
import subprocess
import sys

import pytest

yaml = pytest.importorskip("yaml", reason="Python's yaml not found (Debian: python3-yaml): "
                           "the manifests tests did not run")

SOURCE = pathlib.Path(os.environ["RANGEDRAW_SOURCE"])
MANIFESTS = SOURCE / "packaging" / "manifests"
CHECK = SOURCE / "packaging" / "check-manifests"
MANIFEST_VERSION = runpy.run_path(str(MANIFESTS))["MANIFEST_VERSION"]
VERSION = "1.2.0"
ZIP = f"rangedraw-{VERSION}-windows-x86_64.zip"
SNAPSHOT_ZIP = f"rangedraw-{VERSION}+git20270102.cfeb21b-windows-x86_64.zip"
TARBALL = f"rangedraw-{VERSION}-linux-x86_64.tar.gz"
TOP = ZIP[: -len(".zip")]
BASE = f"https://example.org/rangedraw/{VERSION}/"
ID = "rangedraw.rangedraw"
FILES = ["scoop/rangedraw.json", f"winget/{ID}.installer.yaml",
         f"winget/{ID}.locale.en-US.yaml", f"winget/{ID}.yaml"]
# Texts with what YAML and JSON must escape: a colon and a blank, #, a
# double quote, a backslash; and an address with a single quote and &.
ODD_DESCRIPTION = 'draws: nine # of them, "quoted" and \\ back'
ODD_HOLDER = 'the "odd": #1 \\ authors'
ODD_BASE = "https://example.org/it's&more/"


def release(folder):
    """A release with the zip and a tarball in SHA256SUMS, and an older zip
    beside them that it does not list."""
    folder.mkdir()
    (folder / ZIP).write_bytes(b"the zip\n")
    (folder / TARBALL).write_bytes(b"a tarball\n")
    sums = "".join(f"{hashlib.sha256(f.read_bytes()).hexdigest()}  {f.name}\n"
                   for f in sorted(folder.iterdir()))
    (folder / "SHA256SUMS").write_text(sums)
    (folder / "rangedraw-0.9.0-windows-x86_64.zip").write_bytes(b"an older zip\n")
    return folder


def odd_source(folder):
    """A source tree whose description and copyright need escaping."""
    folder.mkdir()
    escaped = ODD_DESCRIPTION.replace("\\", "\\\\").replace('"', '\\"')
    (folder / "CMakeLists.txt").write_text(
        f'project(rangedraw VERSION {VERSION} DESCRIPTION "{escaped}"\n        LANGUAGES CXX)\n')
    (folder / "LICENSE").write_text(f"MIT License\n\nCopyright (c) 2026 {ODD_HOLDER}\n")
    return folder


def manifests(dist, out, base=BASE, source=None):
    command = [sys.executable, MANIFESTS, "--dist", dist,
               *(["--source", source] if source else []), base, out]
    subprocess.run(command, check=True)
    return out


def load(out, file):
    text = (out / file).read_text(encoding="utf-8")
    return json.loads(text) if file.endswith(".json") else yaml.safe_load(text)


def digest():
    return hashlib.sha256(b"the zip\n").hexdigest()


def test_the_manifests_describe_the_listed_zip_and_two_runs_are_the_same(tmp_path):
    dist = release(tmp_path / "dist")
    one = manifests(dist, tmp_path / "one")
    two = manifests(dist, tmp_path / "two")
    assert sorted(str(p.relative_to(one)) for p in one.rglob("*") if p.is_file()) == FILES
    for file in FILES:
        assert (one / file).read_bytes() == (two / file).read_bytes(), file
    for file in FILES[1:]:
        assert load(one, file)["PackageVersion"] == VERSION
    installer = load(one, f"winget/{ID}.installer.yaml")
    assert installer["NestedInstallerFiles"] == [
        {"RelativeFilePath": f"{TOP}/rangedraw.exe", "PortableCommandAlias": "rangedraw"}]
    assert installer["Installers"] == [
        {"Architecture": "x64", "InstallerUrl": BASE + ZIP, "InstallerSha256": digest()}]
    scoop = load(one, "scoop/rangedraw.json")
    assert scoop["version"] == VERSION
    assert scoop["architecture"] == {
        "64bit": {"url": BASE + ZIP, "hash": digest(), "extract_dir": TOP}}


def test_any_text_comes_out_exactly(tmp_path):
    out = manifests(release(tmp_path / "dist"), tmp_path / "out", ODD_BASE,
                    odd_source(tmp_path / "source"))
    locale = load(out, f"winget/{ID}.locale.en-US.yaml")
    assert (locale["ShortDescription"], locale["Copyright"], locale["Publisher"]) == (
        ODD_DESCRIPTION, f"Copyright (c) 2026 {ODD_HOLDER}", ODD_HOLDER)
    assert load(out, f"winget/{ID}.installer.yaml")["Installers"][0]["InstallerUrl"] == \
        ODD_BASE + ZIP
    scoop = load(out, "scoop/rangedraw.json")
    assert (scoop["description"], scoop["homepage"]) == (ODD_DESCRIPTION, ODD_BASE)


def renamed(dist, name):
    """The release with its zip, and its line in SHA256SUMS, renamed."""
    (dist / ZIP).rename(dist / name)
    (dist / "SHA256SUMS").write_text((dist / "SHA256SUMS").read_text().replace(ZIP, name))


# Each: a name, what is done to a copy of the release, which is then
# refused with status 1 and one line of why, and what packaging/manifests's
# line says.
REFUSED_RELEASES = [
    ("no_sums", lambda d: (d / "SHA256SUMS").unlink(), "SHA256SUMS not found"),
    ("no_zip", lambda d: (d / "SHA256SUMS").write_text(
        "".join(line + "\n" for line in (d / "SHA256SUMS").read_text().splitlines()
                if "windows" not in line)), "lists 0 Windows zips"),
    ("two_zips", lambda d: (d / "SHA256SUMS").write_text(
        (d / "SHA256SUMS").read_text() + f"{'0' * 64}  rangedraw-0.9.0-windows-x86_64.zip\n"),
     "lists 2 Windows zips"),
    ("changed_zip", lambda d: shutil.copy(d / "rangedraw-0.9.0-windows-x86_64.zip", d / ZIP),
     "does not have the SHA-256"),
    ("missing_zip", lambda d: (d / ZIP).unlink(), "does not have the SHA-256"),
    ("bad_hash", lambda d: (d / "SHA256SUMS").write_text(
        "".join("g" + line[1:] + "\n" for line in (d / "SHA256SUMS").read_text().splitlines())),
     "is no SHA-256"),
]
# The same, for releases that packaging/manifests alone refuses:
# check-manifests asks whether the manifests describe the release, not
# which releases may have them.
NO_RELEASES = [
    ("snapshot", lambda d: renamed(d, SNAPSHOT_ZIP), "snapshot"),
    ("no_version", lambda d: renamed(d, f"rangedraw-{VERSION}-rc1-windows-x86_64.zip"),
     "not named by a release's version"),
]


@pytest.mark.parametrize("change,says", [row[1:] for row in REFUSED_RELEASES + NO_RELEASES],
                         ids=[row[0] for row in REFUSED_RELEASES + NO_RELEASES])
def test_a_release_it_cannot_describe_is_refused(tmp_path, change, says):
    dist = release(tmp_path / "dist")
    change(dist)
    done = subprocess.run([sys.executable, MANIFESTS, "--dist", dist, BASE, tmp_path / "out"],
                          capture_output=True, text=True)
    assert done.returncode == 1
    assert len(done.stderr.splitlines()) == 1 and done.stderr.startswith("packaging/manifests: ")
    assert says in done.stderr, done.stderr


# Each: the arguments after --dist DIR, and the status.
REFUSED_ARGUMENTS = [
    ([], 2),
    ([BASE], 2),
    ([BASE, "x", "extra"], 2),
    (["https://example.org/rangedraw", "x"], 1),
    (["ftp://example.org/", "x"], 1),
    (["https://example.org/a b/", "x"], 1),
]


@pytest.mark.parametrize("arguments,status", REFUSED_ARGUMENTS)
def test_wrong_arguments_are_refused(tmp_path, arguments, status):
    dist = release(tmp_path / "dist")
    done = subprocess.run([sys.executable, MANIFESTS, "--dist", dist, *arguments], cwd=tmp_path,
                          capture_output=True)
    assert done.returncode == status, done.stderr


# Each: a module that check-manifests needs, and its Debian package.
MODULES = [("jsonschema", "python3-jsonschema"), ("yaml", "python3-yaml")]


@pytest.mark.parametrize("missing,package", MODULES)
def test_check_manifests_names_the_package_of_a_missing_module(tmp_path, missing, package):
    # The others are empty stand-ins, so that none but the one hidden is missing.
    for name, _ in MODULES:
        (tmp_path / f"{name}.py").write_text(
            f"raise ModuleNotFoundError(name={name!r})\n" if name == missing else "")
    done = subprocess.run([sys.executable, CHECK, "schemas", "dist", "out"], cwd=tmp_path,
                          capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(tmp_path)})
    assert (done.returncode, done.stderr) == (
        1, f"packaging/check-manifests: Python's {missing} not found (Debian: {package}): "
           "nothing was checked\n")


def published_schemas():
    schemas = os.environ.get("RANGEDRAW_SCHEMAS")
    if not schemas:
        pytest.fail("RANGEDRAW_SCHEMAS is not set: the schema tests need the published schemas")
    pytest.importorskip("jsonschema", reason="Python's jsonschema not found (Debian: "
                        "python3-jsonschema): the manifests were not checked against the schemas")
    return pathlib.Path(schemas)


def check(dist, out, schemas=None):
    return subprocess.run([sys.executable, CHECK, schemas or published_schemas(), dist, out],
                          capture_output=True, text=True)


def test_schemas_accept_the_manifests_with_any_text(tmp_path):
    dist = release(tmp_path / "dist")
    for out in (manifests(dist, tmp_path / "plain"),
                manifests(dist, tmp_path / "odd", ODD_BASE, odd_source(tmp_path / "source"))):
        done = check(dist, out)
        assert done.returncode == 0, done.stderr


# Each: a name; a manifest file, and a text in it with what replaces it; for
# a fault that the release's agreement checks do not look at, the schema that
# must catch it and the place in the manifest that its problem names.
BROKEN = [
    ("winget_hash", f"winget/{ID}.installer.yaml", digest(),
     hashlib.sha256(b"another zip").hexdigest(), None),
    ("winget_architecture", f"winget/{ID}.installer.yaml", "Architecture: x64",
     "Architecture: x86_64", None),
    ("scoop_hash", "scoop/rangedraw.json", digest(), hashlib.sha256(b"another zip").hexdigest(),
     None),
    ("scoop_architecture", "scoop/rangedraw.json", '"64bit"', '"arm64"', None),
    ("winget_installer_type", f"winget/{ID}.installer.yaml", "InstallerType: zip",
     "InstallerType: zipped", (f"winget/manifest.installer.{MANIFEST_VERSION}.json",
                               "InstallerType")),
    ("winget_locale", f"winget/{ID}.yaml", "DefaultLocale: en-US", "DefaultLocale: en_US",
     (f"winget/manifest.version.{MANIFEST_VERSION}.json", "DefaultLocale")),
    # A version whose schema is not at hand: against another's it passes.
    ("winget_manifest_version", f"winget/{ID}.yaml", f"ManifestVersion: {MANIFEST_VERSION}",
     "ManifestVersion: 1.0.0", None),
    ("scoop_unknown_key", "scoop/rangedraw.json", '"bin": ', '"binaries": "rangedraw.exe", "bin": ',
     ("scoop/schema.json", "(top)")),
    ("scoop_unknown_architecture_key", "scoop/rangedraw.json", '"extract_dir": ',
     '"extract_to": "x", "extract_dir": ', ("scoop/schema.json", "architecture/64bit")),
]


@pytest.mark.parametrize("file,old,new,caught_by", [row[1:] for row in BROKEN],
                         ids=[row[0] for row in BROKEN])
def test_schemas_and_the_release_refuse_a_broken_manifest(tmp_path, file, old, new, caught_by):
    dist = release(tmp_path / "dist")
    out = manifests(dist, tmp_path / "out")
    text = (out / file).read_text()
    assert old in text, f"{file} does not hold {old}"
    (out / file).write_text(text.replace(old, new))
    done = check(dist, out)
    assert done.returncode == 1, f"the check passed {file} with {old} changed to {new}"
    assert "packaging/check-manifests: " in done.stderr
    if caught_by:
        schema, where = caught_by
        line = (f"packaging/check-manifests: {out / file}: "
                f"against {published_schemas() / schema}: {where}: ")
        assert any(problem.startswith(line) for problem in done.stderr.splitlines()), done.stderr


@pytest.mark.parametrize("change", [row[1] for row in REFUSED_RELEASES],
                         ids=[row[0] for row in REFUSED_RELEASES])
def test_schemas_check_refuses_a_release_it_cannot_describe(tmp_path, change):
    dist = release(tmp_path / "dist")
    out = manifests(dist, tmp_path / "out")
    change(dist)
    done = check(dist, out)
    assert done.returncode == 1
    assert len(done.stderr.splitlines()) == 1, done.stderr
    assert done.stderr.startswith("packaging/check-manifests: ")


# Each: a name, and the replacements, made in every manifest, that turn
# them into what packaging/manifests would write if it misread SHA256SUMS;
# all of them valid by the schemas, so the release alone can refute them.
MISREAD = [
    ("digest_of_another_line", [(digest(), hashlib.sha256(b"a tarball\n").hexdigest())]),
    ("name_of_another_line", [(BASE + ZIP, BASE + TARBALL)]),
    # The tarball's line whole, which the generator's own hash check passes.
    ("name_and_digest_of_another_line",
     [(BASE + ZIP, BASE + TARBALL), (digest(), hashlib.sha256(b"a tarball\n").hexdigest())]),
    ("an_unlisted_zip",
     [(VERSION, "0.9.0"), (digest(), hashlib.sha256(b"an older zip\n").hexdigest())]),
    ("version_cut_short", [(f"PackageVersion: {VERSION}", "PackageVersion: '1.2'"),
                           (f'"version": "{VERSION}"', '"version": "1.2"')]),
]


@pytest.mark.parametrize("replacements", [row[1] for row in MISREAD],
                         ids=[row[0] for row in MISREAD])
def test_schemas_and_the_release_refuse_what_a_misread_sha256sums_gives(tmp_path, replacements):
    dist = release(tmp_path / "dist")
    out = manifests(dist, tmp_path / "out")
    for old, new in replacements:
        replaced = 0
        for file in FILES:
            text = (out / file).read_text()
            replaced += text.count(old)
            (out / file).write_text(text.replace(old, new))
        assert replaced, f"no manifest holds {old}"
    done = check(dist, out)
    assert done.returncode == 1, f"the check passed the manifests with {replacements}"
    problems = done.stderr.splitlines()
    assert problems and all("but the release's is" in line for line in problems), done.stderr


# Each: a name, a schema, the $schema it is given (None: none), keywords
# added to it, and what the problem line that names the schema says.
# dependencies is a keyword of draft-07 alone and dependentRequired of
# 2020-12 alone, so each refuses the manifest only where the schema is read
# as the draft it names.
DRAFTS = [
    ("winget_draft_07", f"winget/manifest.installer.{MANIFEST_VERSION}.json",
     "http://json-schema.org/draft-07/schema#", {"dependencies": {"ManifestType": ["NoSuchKey"]}},
     "NoSuchKey"),
    ("scoop_draft_2020_12", "scoop/schema.json", "https://json-schema.org/draft/2020-12/schema",
     {"dependentRequired": {"version": ["NoSuchKey"]}}, "NoSuchKey"),
    ("unknown_draft", f"winget/manifest.version.{MANIFEST_VERSION}.json",
     "https://example.org/no-such-draft", {}, "$schema"),
    ("no_draft", "scoop/schema.json", None, {}, "$schema"),
    ("draft_no_text", "scoop/schema.json", 7, {}, "$schema"),
]


@pytest.mark.parametrize("schema,draft,keyword,says", [row[1:] for row in DRAFTS],
                         ids=[row[0] for row in DRAFTS])
def test_schemas_are_read_as_the_draft_they_name(tmp_path, schema, draft, keyword, says):
    schemas = shutil.copytree(published_schemas(), tmp_path / "schemas")
    document = json.loads((schemas / schema).read_text(encoding="utf-8"))
    document.pop("$schema", None)
    document.update(keyword)
    if draft is not None:
        document["$schema"] = draft
    (schemas / schema).write_text(json.dumps(document), encoding="utf-8")
    dist = release(tmp_path / "dist")
    done = check(dist, manifests(dist, tmp_path / "out"), schemas)
    assert done.returncode == 1, f"the check passed with {schema} given {draft} and {keyword}"
    assert any(str(schemas / schema) in line and says in line
               for line in done.stderr.splitlines()), done.stderr
