"""Brevix compressed streams, strings, archives and stored values.

One-shot coding, in the shape of :mod:`zlib` and :mod:`gzip`::

    import brevix
    packed = brevix.compress(b"text" * 1000, "lh5")
    assert brevix.decompress(packed) == b"text" * 1000
    brevix.info(packed)   # Info(method='lh5', header=True, original_size=4000, ...)

Files holding one compressed stream, with :func:`open`; archives of many files, in the
shape of :mod:`zipfile`, with :class:`Archive`; compressed columns of SQLite databases
with :func:`brevix.sqlite.register`.

Methods are ``"none"``, ``"rle"``, ``"lzh"`` and ``"lh5"``; levels ``"reference"``
(exactly the bytes earlier versions wrote), ``"fastest"``, ``"fast"``, ``"normal"`` and
``"max"``. A key is a nonzero 32-bit integer (or its text, decimal or 0x-hex); data
compressed with a key needs it to expand. Every coding call releases the GIL, so threads
code at once. Errors of the data or of files are :class:`Error` or one of its subclasses;
bad arguments are :class:`TypeError` or :class:`ValueError`.
"""

from typing import NamedTuple, Optional, Union

from . import _brevix
from ._brevix import (  # noqa: F401  (the library's errors under their Python names)
    ArchiveBusy,
    BadChecksum,
    BadDecodeTable,
    DamagedArchive,
    EntryNameTooLong,
    Error,
    FileError,
    InsufficientDiskSpace,
    InvalidHeader,
    InvalidKey,
    OpenError,
    ReadError,
    SizeLimitExceeded,
    SourceTooLarge,
    UnableToCompress,
    UnknownMethod,
    WriteError,
    WrongHeaderType,
)
from ._archive import Archive, ArchiveEntry
from ._stream import BrevixFile, open

__all__ = [
    "compress", "decompress", "expand", "info", "Info", "open", "BrevixFile", "Archive", "ArchiveEntry",
    "METHODS", "LEVELS", "Error", "ArchiveBusy", "BadChecksum", "BadDecodeTable", "DamagedArchive",
    "EntryNameTooLong", "FileError", "InsufficientDiskSpace", "InvalidHeader", "InvalidKey", "OpenError",
    "ReadError", "SizeLimitExceeded", "SourceTooLarge", "UnableToCompress", "UnknownMethod", "WriteError",
    "WrongHeaderType",
]

#: The typed method names, in the order of their stored values.
METHODS = _brevix.METHODS
#: The typed level names, from the reference encoders' to the hardest search.
LEVELS = _brevix.LEVELS

Key = Union[int, str, None]


class Info(NamedTuple):
    """What the header of compressed data says, read without expanding anything."""

    method: str
    """The method's typed name ("lh5"), or the header's identifier when it has none; "none"
    for data without a header."""
    header: bool
    """Whether the data begins with a stream header (without one it is its own plain value)."""
    original_size: int
    """The size the header declares, or the data's own size without a header."""
    stored_size: int
    """The size of the data as given."""
    locked: bool
    """Whether a key is needed to expand it."""


def compress(data, method: str = "lh5", *, level: str = "reference", key: Key = None) -> bytes:
    """Compress ``data`` (any bytes-like object) into one stream with its header.

    Data the method cannot make smaller is stored as it is. ``level`` chooses how hard
    LZH and LH5 search; "reference" writes exactly the bytes earlier versions wrote.
    With a ``key``, the stream is locked and needs the key to expand.
    """
    return _brevix.compress(data, method, level=level, key=key)


def decompress(data, *, key: Key = None, max_size: Optional[int] = None) -> bytes:
    """Expand a stream written by :func:`compress` (or by any program of this library).

    Data without a header is returned as it is. ``max_size`` refuses, with
    :class:`SizeLimitExceeded`, data whose header declares more bytes, before anything is
    allocated; without it the declared size (at most 2 GB) is allocated up front.
    Damaged data raises :class:`BadChecksum` (or another :class:`Error`), locked data
    without the right key :class:`InvalidKey`.
    """
    return _brevix.decompress(data, key=key, max_size=max_size)


#: The name the library gives :func:`decompress`.
expand = decompress


def info(data) -> Info:
    """Describe compressed data from its header, without expanding it."""
    return Info(*_brevix.info(data))
