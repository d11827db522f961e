"""brevix.sqlite.register: the SQL functions on a Python sqlite3 connection, with the
bytes, limits and errors of the library's SQLite extension."""

import os
import sqlite3
import sys

import pytest

import brevix
import brevix.sqlite
from conftest import plain_builds, sample, seeds


@pytest.fixture
def db():
    connection = sqlite3.connect(":memory:")
    brevix.sqlite.register(connection)
    yield connection
    connection.close()


def failure(db, sql, *args):
    """Runs a statement that must fail; returns what the function raised, which Python's
    sqlite3 hands to sys.unraisablehook (the statement's error has a text of its own)."""
    caught = []
    hook = sys.unraisablehook
    sqlite3.enable_callback_tracebacks(True)
    sys.unraisablehook = lambda u: caught.append(str(u.exc_value))
    try:
        with pytest.raises(sqlite3.OperationalError):
            db.execute(sql, args).fetchall()
    finally:
        sys.unraisablehook = hook
        sqlite3.enable_callback_tracebacks(False)
    return caught[-1] if caught else ""


def one(db, sql, *args):
    return db.execute(sql, args).fetchone()[0]


@pytest.mark.parametrize("method", brevix.METHODS)
def test_values_are_what_compress_writes(db, data, method):
    stored = one(db, "SELECT brevix_compress(?, ?)", data, method)
    assert stored == brevix.compress(data, method)
    assert one(db, "SELECT brevix_expand(?)", stored) == data
    assert one(db, "SELECT brevix_compress(?, ?, ?)", data, method, "4711") == brevix.compress(data, method, key=4711)


def test_key_of_the_connection(db):
    stored = brevix.compress(sample(3000), key=0xCAFE)
    assert one(db, "SELECT brevix_key(?)", 0xCAFE) is None
    assert one(db, "SELECT brevix_expand(?)", stored) == sample(3000)
    one(db, "SELECT brevix_key(NULL)")
    with pytest.raises(sqlite3.OperationalError):
        one(db, "SELECT brevix_expand(?)", stored)
    assert one(db, "SELECT brevix_expand(?, '0xcafe')", stored) == sample(3000)


@pytest.mark.parametrize(
    "sql,args,message",
    [
        ("SELECT brevix_expand(?)", (brevix.compress(b"k" * 100, key=5),), "brevix_expand: File locked -- valid key required"),
        ("SELECT brevix_expand(?, 'x')", (b"v",), "brevix_expand: not a valid key"),
        ("SELECT brevix_expand(?, 0)", (b"v",), "brevix_expand: not a valid key"),
        ("SELECT brevix_expand(42)", (), "brevix_expand: the value is a number"),
        ("SELECT brevix_compress(?, 'zip')", (b"v",), "brevix_compress: unknown method (use none, rle, lzh or lh5)"),
        ("SELECT brevix_compress(?, 'lh5', 1e3)", (b"v",), "brevix_compress: not a valid key"),
        ("SELECT brevix_key('nokey')", (), "brevix_key: not a valid key"),
    ],
)
def test_errors_fail_the_statement_with_the_extensions_message(db, sql, args, message):
    assert failure(db, sql, *args).startswith(message)


def test_nulls_and_the_length_limit(db):
    assert one(db, "SELECT brevix_expand(NULL)") is None
    assert one(db, "SELECT brevix_compress(NULL, 'lh5')") is None
    stored = brevix.compress(b"a" * 5000)
    db.setlimit(sqlite3.SQLITE_LIMIT_LENGTH, 4000)
    assert "declares 5000 bytes, more than the connection's length limit of 4000" in failure(
        db, "SELECT brevix_expand(?)", stored)


@pytest.mark.parametrize("seed", seeds("values", "sqlfunc"))
def test_hostile_values_fail_the_statement_never_crash(db, seed):
    try:
        db.execute("SELECT brevix_expand(?, 1)", (seed,)).fetchall()
    except sqlite3.OperationalError:
        pass


def _extension():
    named = os.environ.get("BREVIX_SQLITE_EXTENSION")
    found = [named] if named else [str(b / "lib" / "libbrevix_sqlite.so") for b in plain_builds()
                                   if (b / "lib" / "libbrevix_sqlite.so").exists()]
    return found[0] if found and os.path.exists(found[0]) else None


@pytest.mark.skipif(_extension() is None, reason="the SQLite extension is not built here")
def test_same_results_as_the_extension(db, data):
    native = sqlite3.connect(":memory:")
    try:
        native.enable_load_extension(True)
        native.load_extension(_extension())
    except (AttributeError, sqlite3.OperationalError) as e:
        pytest.skip(f"this Python cannot load extensions: {e}")
    locked = brevix.compress(data, "lzh", key=9)
    damaged = bytearray(brevix.compress(data))
    damaged[300] ^= 1
    cases = [
        ("SELECT brevix_compress(?, 'lh5')", (data,)),
        ("SELECT brevix_compress(?, 'RLE', '0x10')", (data,)),
        ("SELECT brevix_compress(?, 'none')", ("text ü",)),
        ("SELECT brevix_expand(?, 9)", (locked,)),
        ("SELECT brevix_expand(?)", (locked,)),
        ("SELECT brevix_expand(?)", (bytes(damaged),)),
        ("SELECT brevix_expand(?)", ("plain text",)),
        ("SELECT brevix_expand(?, 4294967296)", (locked,)),
        ("SELECT brevix_compress(?, 'lh6')", (data,)),
    ]
    for sql, args in cases:
        try:
            expected = native.execute(sql, args).fetchall()
        except sqlite3.OperationalError as e:
            assert failure(db, sql, *args) == str(e), sql
        else:
            assert db.execute(sql, args).fetchall() == expected, sql


def test_reading_a_notes_memo_column(tmp_path):
    # A table as the notes program makes it: memo values compressed as its fields write them.
    path = tmp_path / "notes.db"
    with sqlite3.connect(path) as connection:
        connection.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, title VARCHAR(80), note MEMO)")
        for i, text in enumerate(["short", "Grüße\r\n" * 200, "x" * 10]):
            connection.execute("INSERT INTO notes VALUES (?, ?, ?)", (i, f"note {i}", brevix.compress(text.encode())))
    connection = sqlite3.connect(path)
    brevix.sqlite.register(connection)
    texts = [note.decode("utf-8") for (note,) in connection.execute("SELECT brevix_expand(note) FROM notes ORDER BY id")]
    assert texts == ["short", "Grüße\r\n" * 200, "x" * 10]
