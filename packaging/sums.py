"""Reads a release's SHA256SUMS, for packaging/manifests and
packaging/check-manifests alike."""

import pathlib
import re


class ReleaseError(Exception):
    """The release folder does not hold what the manifests describe."""


def windows_zip(dist):
    """The one Windows zip that dist/SHA256SUMS lists: its name, its SHA-256
    and the version in its name. Files that SHA256SUMS does not list do not
    count."""
    sums = pathlib.Path(dist) / "SHA256SUMS"
    if not sums.is_file():
        raise ReleaseError(f"{sums} not found: make the release first")
    zips = []
    for line in sums.read_text(encoding="utf-8").splitlines():
        digest, _, name = line.partition("  ")
        match = re.fullmatch(r"rangedraw-([0-9][0-9A-Za-z.]*)-windows-x86_64\.zip", name)
        if match:
            zips.append((name, digest, match.group(1)))
    if len(zips) != 1:
        raise ReleaseError(f"{sums} lists {len(zips)} Windows zips, not one")
    name, digest, version = zips[0]
    if not re.fullmatch(r"[0-9a-f]{64}", digest):
        raise ReleaseError(f"{sums}: '{digest}' is no SHA-256 for {name}")
    return name, digest, version
