"""Compressed columns of SQLite databases: the SQL functions on a Python connection.

``register(connection)`` adds to a :class:`sqlite3.Connection` the functions the
library's SQLite extension has, with the same bytes and limits::

    brevix_expand(value [, key])            the plain value (NULL stays NULL)
    brevix_compress(value, method [, key])  the stored value
    brevix_key(key)                         the connection's key for calls without one (0 or NULL: none)

A call that fails makes the statement fail (:class:`sqlite3.OperationalError`). Python's
sqlite3 module reports every error of a Python function with its own text ("user-defined
function raised exception"); the extension's message is the exception's, which
:func:`sqlite3.enable_callback_tracebacks` shows.
"""

import sqlite3

from . import _brevix

__all__ = ["register"]


class _Failure(Exception):
    """A call the SQL function refuses; carries the extension's message."""


class _Functions:
    """The functions of one connection, and the key brevix_key gave it."""

    def __init__(self, connection):
        self.connection = connection
        self.key = 0

    @staticmethod
    def _key_argument(function, value):
        # NULL is none; an integer or a text must be a valid key. The key never goes into a message.
        if value is None:
            return 0
        if isinstance(value, int) and value != 0 and -(1 << 31) <= value <= (1 << 32) - 1:
            return value - (1 << 32) if value >= (1 << 31) else value
        if isinstance(value, str):
            key = _brevix.parse_key(value)
            if key is not None:
                return key
        raise _Failure(f"{function}: {_brevix.KEY_FORM}")

    @staticmethod
    def _bytes_argument(function, value):
        if isinstance(value, bytes):
            return value
        if isinstance(value, str):
            return value.encode("utf-8", "surrogateescape")
        raise _Failure(f"{function}: the value is a number, not a blob or text")

    def _limit(self):
        return self.connection.getlimit(sqlite3.SQLITE_LIMIT_LENGTH)

    def expand(self, value, *key):
        if value is None:
            return None
        use = self._key_argument("brevix_expand", key[0]) if key else self.key
        stored = self._bytes_argument("brevix_expand", value)
        # No larger value than the connection can hold, refused by the size the header
        # declares before anything is expanded.
        limit = self._limit()
        method, coded, declared, _, _ = _brevix.info(stored)
        if coded and declared > limit:
            raise _Failure(f"brevix_expand: the value declares {declared} bytes, more than the connection's "
                           f"length limit of {limit}")
        try:
            return _brevix.expand_value(stored, use, limit)
        except _brevix.Error as e:
            raise _Failure(f"brevix_expand: {e}") from e

    def compress(self, value, method, *key):
        if value is None:
            return None
        if not isinstance(method, str) or _method_unknown(method):
            raise _Failure(f"brevix_compress: unknown method (use {_brevix.METHOD_NAMES})")
        use = self._key_argument("brevix_compress", key[0]) if key else self.key
        plain = self._bytes_argument("brevix_compress", value)
        try:
            return _brevix.compress_value(plain, method, use)
        except _brevix.Error as e:
            raise _Failure(f"brevix_compress: {e}") from e

    def set_key(self, value):
        self.key = 0 if value == 0 and isinstance(value, int) else self._key_argument("brevix_key", value)
        return None


def _method_unknown(name):
    try:
        _brevix.compress(b"", name)
        return False
    except ValueError:
        return True


def register(connection: sqlite3.Connection) -> None:
    """Add brevix_expand, brevix_compress and brevix_key to the connection."""
    if not isinstance(connection, sqlite3.Connection):
        raise TypeError(f"expected a sqlite3.Connection, not {type(connection).__name__}")
    functions = _Functions(connection)
    # With the key as an argument the result depends on the arguments alone.
    connection.create_function("brevix_expand", 1, functions.expand)
    connection.create_function("brevix_expand", 2, functions.expand, deterministic=True)
    connection.create_function("brevix_compress", 2, functions.compress)
    connection.create_function("brevix_compress", 3, functions.compress, deterministic=True)
    connection.create_function("brevix_key", 1, functions.set_key)
