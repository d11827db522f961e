"""brevix.Archive: archives of the tool read in Python and the other way round, updates,
hostile archives, and extraction that never leaves its directory."""

import json
import os

import pytest

import brevix
from conftest import sample, seeds


@pytest.fixture
def tree(tmp_path):
    root = tmp_path / "tree"
    (root / "sub" / "deeper").mkdir(parents=True)
    files = {
        "a.txt": sample(20_000),
        "sub/b.bin": bytes(range(256)) * 40,
        "sub/deeper/c.txt": b"deep " * 3000,
        "empty": b"",
    }
    for name, content in files.items():
        (root / name).write_bytes(content)
    return root, files


def test_the_tools_archive_read_in_python(tool, tmp_path, tree):
    root, files = tree
    archive = tmp_path / "tool.bvx"
    tool("add", "-r", "-m", "lzh", "-C", root, archive, ".", key=77)
    with brevix.Archive(archive, key=77) as a:
        entries = {e.name: e for e in a.entries()}
        assert set(entries) == set(files)
        listed = json.loads(tool("list", "--json", archive).stdout)
        assert len(listed["entries"] if isinstance(listed, dict) else listed) == len(files)
        for name, content in files.items():
            assert entries[name].original_size == len(content)
            assert entries[name].locked and entries[name].date_time is not None
            assert a.read(name) == content
            with a.open(name) as reader:
                assert reader.read() == content
        assert a.test() == []
        a.extractall(tmp_path / "out")
    for name, content in files.items():
        assert (tmp_path / "out" / name).read_bytes() == content


@pytest.mark.parametrize("method", brevix.METHODS)
def test_python_archive_read_by_the_tool(tool, tmp_path, tree, method):
    root, files = tree
    archive = tmp_path / "py.bvx"
    with brevix.Archive(archive, "w") as a:
        a.add(root, arcname="", recursive=True, method=method, level="max")
    tool("test", archive)
    out = tmp_path / "out"
    out.mkdir()
    tool("extract", "-p", "-C", out, archive)
    for name, content in files.items():
        assert (out / name).read_bytes() == content


def test_add_replaces_delete_removes_and_progress_reports(tmp_path, tree):
    root, files = tree
    seen = []
    archive = tmp_path / "edit.bvx"
    a = brevix.Archive(archive, "a", progress=lambda name, done, total: seen.append(name))
    a.add(root / "a.txt", arcname="docs/a.txt")
    a.add(root / "sub", arcname="s", recursive=True)
    assert seen == ["docs/a.txt", "s/b.bin", "s/deeper/c.txt"]
    (root / "a.txt").write_bytes(b"changed")
    a.add(root / "a.txt", arcname="docs/a.txt")
    assert a.read("DOCS\\A.TXT") == b"changed"
    assert sorted(a.namelist()) == ["docs/a.txt", "s/b.bin", "s/deeper/c.txt"]
    a.delete(["s/b.bin"])
    assert sorted(a.namelist()) == ["docs/a.txt", "s/deeper/c.txt"]
    seen.clear()
    a.extractall(tmp_path / "out")
    assert sorted(seen) == ["docs/a.txt", "s/deeper/c.txt"]
    with pytest.raises(KeyError):
        a.read("nothing")
    with pytest.raises(KeyError):
        a.delete("nothing")
    with pytest.raises(ValueError):
        a.add(root / "a.txt", arcname="../escape")
    with pytest.raises(IsADirectoryError):
        a.add(root / "sub")
    reader = brevix.Archive(archive)
    with pytest.raises(Exception):
        reader.add(root / "a.txt")


def test_a_failing_progress_callback_leaves_the_archive_as_it_was(tmp_path, tree):
    root, _ = tree
    archive = tmp_path / "p.bvx"
    with brevix.Archive(archive, "w") as a:
        a.add(root / "a.txt", arcname="a.txt")
    before = archive.read_bytes()

    def stop(name, done, total):
        raise RuntimeError("stop")

    a = brevix.Archive(archive, "a", progress=stop)
    with pytest.raises(RuntimeError):
        a.add(root, arcname="more", recursive=True)
    with pytest.raises(RuntimeError):
        a.extractall(tmp_path / "out")
    assert archive.read_bytes() == before
    assert sorted(os.listdir(tmp_path)) == ["out", "p.bvx", "tree"]


def _archive_with_name(tmp_path, stored_name):
    """An archive whose one entry has exactly this stored name (written over a placeholder
    of the same length, as a hostile archive would carry it)."""
    placeholder = "p" * len(stored_name)
    source = tmp_path / "payload"
    source.write_bytes(b"payload")
    archive = tmp_path / f"hostile-{len(os.listdir(tmp_path))}.bvx"
    with brevix.Archive(archive, "w") as a:
        a.add(source, arcname=placeholder, method="none")
    raw = archive.read_bytes()
    archive.write_bytes(raw.replace(placeholder.encode(), stored_name.encode("latin-1")))
    return archive


@pytest.mark.parametrize("name", ["..\\escaped", "a\\..\\..\\escaped", "\\escaped"])
def test_extraction_never_leaves_dest(tmp_path, name):
    dest = tmp_path / "dest"
    archive = _archive_with_name(tmp_path, name)
    try:
        brevix.Archive(archive).extractall(dest)
    except brevix.Error:
        pass
    assert not (tmp_path / "escaped").exists()
    for root, _, names in os.walk(tmp_path):
        for found in names:
            if found == "escaped":
                assert os.path.realpath(root).startswith(os.path.realpath(dest))


def test_extraction_never_follows_links(tmp_path):
    outside = tmp_path / "outside"
    outside.mkdir()
    dest = tmp_path / "dest"
    dest.mkdir()
    (dest / "link").symlink_to(outside)
    (dest / "file").symlink_to(outside / "target")
    with pytest.raises(brevix.Error, match="link"):
        brevix.Archive(_archive_with_name(tmp_path, "link\\x")).extractall(dest)
    assert list(outside.iterdir()) == []
    # a link in the file's own place is replaced, never written through
    brevix.Archive(_archive_with_name(tmp_path, "file")).extractall(dest)
    assert (dest / "file").read_bytes() == b"payload" and not (dest / "file").is_symlink()
    assert list(outside.iterdir()) == []


def test_damaged_archives(tmp_path, tree):
    root, _ = tree
    archive = tmp_path / "a.bvx"
    with brevix.Archive(archive, "w") as a:
        a.add(root, arcname="", recursive=True)
    raw = archive.read_bytes()
    (tmp_path / "cut.bvx").write_bytes(raw[: len(raw) - 500])
    with pytest.raises(brevix.DamagedArchive):
        brevix.Archive(tmp_path / "cut.bvx")
    (tmp_path / "single.bvx").write_bytes(brevix.compress(b"x" * 100))
    with pytest.raises(brevix.WrongHeaderType):
        brevix.Archive(tmp_path / "single.bvx")
    flipped = bytearray(raw)
    flipped[200] ^= 0xFF
    (tmp_path / "flipped.bvx").write_bytes(flipped)
    try:
        problems = brevix.Archive(tmp_path / "flipped.bvx").test()
        assert problems
    except brevix.Error:
        pass


@pytest.mark.parametrize("seed", seeds("archive"))
def test_hostile_archives_raise_never_crash(tmp_path, seed):
    path = tmp_path / "seed.bvx"
    path.write_bytes(seed)
    try:
        a = brevix.Archive(path, key=1)
        a.test()
        for entry in a.entries():
            a.read(entry.name)
        a.extractall(tmp_path / "out")
    except (brevix.Error, KeyError):
        pass
    for root, _, names in os.walk(tmp_path):
        assert os.path.realpath(root).startswith(os.path.realpath(tmp_path))
