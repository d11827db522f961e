"""Shared fixtures: the brevix tool to compare with, sample data and the fuzz seeds."""

import os
import pathlib
import shutil
import subprocess

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
SEEDS = REPO / "fuzz" / "corpus"


def plain_builds():
    """The build directories of the clone, leaving out sanitized ones: their libraries
    cannot be loaded into an interpreter built without the sanitizers."""
    for build in sorted(REPO.glob("build*/CMakeCache.txt")):
        if "BREVIX_SANITIZE:BOOL=ON" not in build.read_text(errors="replace"):
            yield build.parent


def _find_tool():
    named = os.environ.get("BREVIX_TOOL")
    if named:
        return named
    for build in plain_builds():
        if (build / "bin" / "brevix").exists():
            return str(build / "bin" / "brevix")
    return shutil.which("brevix")


class Tool:
    """The brevix command-line tool, run with an optional key in its environment."""

    def __init__(self, path):
        self.path = path
        help_text = subprocess.run([path, "compress", "--help"], capture_output=True, text=True).stdout
        self.has_levels = "--level" in help_text

    def __call__(self, *args, key=None, cwd=None, check=True):
        env = dict(os.environ)
        env.pop("BREVIX_KEY", None)
        if key is not None:
            env["BREVIX_KEY"] = str(key)
        result = subprocess.run([self.path, str(args[0]), "-q", *map(str, args[1:])], capture_output=True, env=env, cwd=cwd)
        if check and result.returncode != 0:
            raise AssertionError(f"brevix {' '.join(map(str, args))}: {result.stderr.decode(errors='replace')}")
        return result


@pytest.fixture(scope="session")
def tool():
    path = _find_tool()
    if not path or not os.access(path, os.X_OK):
        pytest.skip("the brevix tool was not found (set BREVIX_TOOL)")
    return Tool(path)


def sample(size=40_000):
    """Text, a run, binary noise and repeats: every coder takes a few turns on it."""
    text = b"".join(b"line %d of the sample, the quick brown fox\n" % i for i in range(size // 80))
    noise = bytes((i * 2654435761 >> 13) & 0xFF for i in range(size // 4))
    return (text + b"\0" * (size // 8) + noise + text[: size // 8])[:size]


@pytest.fixture(scope="session")
def data():
    return sample()


def seeds(*targets):
    """The fuzz inputs of these targets (their first byte picks options there; dropped here)."""
    files = []
    for target in targets:
        files += sorted((SEEDS / target).glob("*")) if (SEEDS / target).is_dir() else []
    return [pytest.param(f.read_bytes()[1:], id=f"{f.parent.name}/{f.name[:12]}") for f in files if f.is_file()]
