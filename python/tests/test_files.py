"""brevix.open: file objects over one compressed stream."""

import io

import pytest

import brevix
from conftest import sample


def test_write_then_read_a_path(tmp_path, data):
    path = tmp_path / "data.bvx"
    with brevix.open(path, "wb", method="lzh", key=99) as f:
        for start in range(0, len(data), 7000):
            f.write(data[start:start + 7000])
    assert path.read_bytes() == brevix.compress(data, "lzh", key=99)
    with brevix.open(path, "rb", key=99) as f:
        assert f.read(10) == data[:10]
        buffer = bytearray(1000)
        assert f.readinto(buffer) == 1000 and bytes(buffer) == data[10:1010]
        assert f.read() == data[1010:]
        assert f.read() == b""


def test_file_objects_both_ways(data):
    target = io.BytesIO()
    with brevix.open(target, "wb") as f:
        f.write(memoryview(data))
    assert target.getvalue() == brevix.compress(data)
    with brevix.open(io.BytesIO(target.getvalue())) as f:
        assert b"".join(f) == data


def test_lines_and_iteration(tmp_path):
    text = b"".join(b"line %d\n" % i for i in range(5000))
    path = tmp_path / "lines.bvx"
    path.write_bytes(brevix.compress(text))
    with brevix.open(path) as f:
        assert f.readline() == b"line 0\n"
        assert list(f) == text.splitlines(keepends=True)[1:]


def test_the_tool_expands_what_open_wrote(tool, tmp_path, data):
    path = tmp_path / "w.bvx"
    with brevix.open(path, "wb", method="rle") as f:
        f.write(data)
    tool("expand", "-f", path, "-o", tmp_path / "plain")
    assert (tmp_path / "plain").read_bytes() == data


def test_damage_is_raised_when_the_end_is_read(tmp_path, data):
    packed = bytearray(brevix.compress(data))
    packed[-100] ^= 0x21
    path = tmp_path / "bad.bvx"
    path.write_bytes(packed)
    with pytest.raises(brevix.Error):
        with brevix.open(path) as f:
            while f.read(4096):
                pass


def test_closing_early_stops_the_worker(tmp_path):
    big = sample(3_000_000)
    path = tmp_path / "big.bvx"
    path.write_bytes(brevix.compress(big, "rle"))
    for _ in range(20):
        f = brevix.open(path)
        assert f.read(100) == big[:100]
        f.close()
    # and one left to the garbage collector
    brevix.open(path).read(10)


def test_modes_and_arguments(tmp_path):
    with pytest.raises(ValueError):
        brevix.open(tmp_path / "x", "rt")
    with pytest.raises(ValueError):
        brevix.open(tmp_path / "x", "wb", method="zip")
    with pytest.raises(TypeError):
        brevix.open(42.0)
    with pytest.raises(FileNotFoundError):
        brevix.open(tmp_path / "missing")
    with brevix.open(tmp_path / "x", "wb") as f:
        with pytest.raises(io.UnsupportedOperation):
            f.read()
    with brevix.open(tmp_path / "x") as f:
        assert f.read() == b""
        with pytest.raises(io.UnsupportedOperation):
            f.write(b"x")
    with pytest.raises(ValueError):
        f.read()
