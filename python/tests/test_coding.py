"""compress, decompress and info: round trips, the tool's bytes, limits, errors, threads."""

import array
import concurrent.futures
import itertools

import pytest

import brevix
from conftest import sample, seeds

KEYS = [None, 4711, "0xDEADBEEF"]


@pytest.mark.parametrize("method,level,key", itertools.product(brevix.METHODS, brevix.LEVELS, KEYS))
def test_round_trip_every_method_level_and_key(data, method, level, key):
    packed = brevix.compress(data, method, level=level, key=key)
    assert brevix.decompress(packed, key=key) == data
    info = brevix.info(packed)
    assert info.original_size == len(data) and info.stored_size == len(packed)
    assert info.locked == (key is not None)


@pytest.mark.parametrize("method,key", itertools.product(brevix.METHODS, KEYS))
def test_bytes_equal_the_tools(tool, tmp_path, data, method, key):
    source = tmp_path / "in"
    source.write_bytes(data)
    levels = brevix.LEVELS if tool.has_levels else ("reference",)
    for level in levels:
        out = tmp_path / f"out-{level}"
        tool("compress", "-m", method, *(["--level", level] if tool.has_levels else []), source, "-o", out, key=key)
        ours = brevix.compress(data, method, level=level, key=key)
        assert ours == out.read_bytes(), level
        # and the other way round: the tool expands what the package wrote
        (tmp_path / "ours").write_bytes(ours)
        tool("expand", "-f", tmp_path / "ours", "-o", tmp_path / "back", key=key)
        assert (tmp_path / "back").read_bytes() == data


@pytest.mark.parametrize("plain", [b"", b"x", b"short", b"ZAVO\x1a" + b"\0" * 30, bytes(range(256)) * 3])
def test_edges_round_trip(plain):
    for method in brevix.METHODS:
        assert brevix.decompress(brevix.compress(plain, method)) == plain


def test_any_buffer_in():
    plain = sample(5000)
    packed = brevix.compress(plain)
    for view in (bytearray(plain), memoryview(plain), array.array("B", plain)):
        assert brevix.compress(view) == packed
    assert brevix.decompress(memoryview(packed)) == plain
    assert brevix.expand is brevix.decompress


def test_data_without_header_is_its_own_value():
    assert brevix.decompress(b"plain text") == b"plain text"
    assert brevix.info(b"plain text") == brevix.Info("none", False, 10, 10, False)


def test_max_size_refuses_by_the_header_before_expanding():
    packed = brevix.compress(b"a" * 10_000)
    assert brevix.decompress(packed, max_size=10_000) == b"a" * 10_000
    with pytest.raises(brevix.SizeLimitExceeded, match="10000"):
        brevix.decompress(packed, max_size=9_999)
    # a header that claims 2 GB is refused without allocating them
    forged = bytearray(packed)
    forged[8:12] = (0x7FFF_FFFF).to_bytes(4, "little")
    with pytest.raises(brevix.SizeLimitExceeded):
        brevix.decompress(bytes(forged), max_size=1 << 20)


def test_key_errors_carry_the_librarys_message(data):
    packed = brevix.compress(data, key=4711)
    with pytest.raises(brevix.InvalidKey, match="valid key required"):
        brevix.decompress(packed)
    with pytest.raises(brevix.Error):
        brevix.decompress(packed, key=4712)


def test_damage_is_an_exception(data):
    packed = bytearray(brevix.compress(data))
    packed[len(packed) // 2] ^= 0x55
    with pytest.raises(brevix.Error):
        brevix.decompress(bytes(packed))
    with pytest.raises(brevix.Error):
        brevix.decompress(bytes(packed[:40]))
    unknown = bytearray(brevix.compress(data))
    unknown[5:8] = b"QQQ"
    with pytest.raises(brevix.UnknownMethod, match="QQQ"):
        brevix.decompress(bytes(unknown))
    custom = bytearray(brevix.compress(data))
    custom[5:8] = b"CUS"
    with pytest.raises(brevix.Error, match="application's own method"):
        brevix.decompress(bytes(custom))


@pytest.mark.parametrize(
    "call,error",
    [
        (lambda: brevix.compress("text"), TypeError),
        (lambda: brevix.compress(b"x", 4), TypeError),
        (lambda: brevix.compress(b"x", "zip"), ValueError),
        (lambda: brevix.compress(b"x", level="quick"), ValueError),
        (lambda: brevix.compress(b"x", key=0), ValueError),
        (lambda: brevix.compress(b"x", key=1 << 32), ValueError),
        (lambda: brevix.compress(b"x", key="secret"), ValueError),
        (lambda: brevix.compress(b"x", key=1.5), TypeError),
        (lambda: brevix.decompress(b"x", max_size=-1), ValueError),
        (lambda: brevix.decompress(b"x", max_size="1"), TypeError),
        (lambda: brevix.info(None), TypeError),
    ],
)
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def test_errors_share_one_base():
    for name in ("BadChecksum", "InvalidKey", "DamagedArchive", "UnknownMethod", "SizeLimitExceeded", "WriteError"):
        assert issubclass(getattr(brevix, name), brevix.Error)
    assert issubclass(brevix.OpenError, OSError)


@pytest.mark.parametrize("seed", seeds("expand", "decode", "values"))
def test_hostile_values_raise_never_crash(seed):
    for key in (None, 1):
        try:
            out = brevix.decompress(seed, key=key, max_size=64 << 20)
        except brevix.Error:
            continue
        info = brevix.info(seed)
        if info.header:
            assert len(out) == max(info.original_size, 0)


def test_threads_code_at_once():
    inputs = [sample(30_000 + 1000 * i) for i in range(8)]

    def work(i):
        method = brevix.METHODS[i % len(brevix.METHODS)]
        packed = brevix.compress(inputs[i], method, key=i + 1)
        return brevix.decompress(packed, key=i + 1) == inputs[i] and packed == brevix.compress(
            inputs[i], method, key=i + 1)

    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        assert all(pool.map(work, range(8)))
