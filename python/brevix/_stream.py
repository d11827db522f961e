"""File objects over one compressed stream (brevix.open)."""

import io
import os
import shutil
import tempfile

from . import _brevix

_CHUNK = 1 << 16


class _WorkerOutput(io.RawIOBase):
    """The reading end of a worker's pipe. At the end of the data it waits for the worker
    and raises what the worker raised (a damaged stream is found when its end is reached)."""

    def __init__(self, worker):
        self._worker = worker
        self._pipe = io.FileIO(worker.read_fd, "rb", closefd=False)

    def readable(self):
        return True

    def readinto(self, b):
        n = self._pipe.readinto(b)
        if n == 0 and len(b) > 0:
            self._worker.finish()
        return n

    def close(self):
        if not self.closed:
            self._pipe.close()
            # The worker stops at its next write; what it raised then is of no interest.
            self._worker.close_reader()
        super().close()


class BrevixFile(io.BufferedIOBase):
    """A binary file object over one compressed stream; made by :func:`brevix.open`.

    Reading ("rb") expands on a worker thread that writes into a pipe, so memory stays
    bounded whatever the size of the data (a file object given instead of a path is first
    copied to a temporary file, which the worker reads without the interpreter). Writing ("wb") spools what is written to a
    temporary file and compresses it at :meth:`close`: the stream's header needs the size
    first, and data that does not compress is stored instead.
    """

    def __init__(self, target, mode="rb", *, method="lh5", level="reference", key=None):
        super().__init__()
        # Set first: close() runs for an object whose construction failed, too.
        self.mode = "rb" if str(mode).startswith("r") else "wb"
        self._method, self._level, self._key = method, level, key
        self._fileobj = None
        self._fd = None
        self._reader = None
        self._spool = None
        self.name = ""
        if mode not in ("r", "rb", "w", "wb"):
            raise ValueError(f"mode must be 'rb' or 'wb', not {mode!r}")
        if isinstance(target, (str, bytes, os.PathLike)):
            self.name = os.fsdecode(target)
        elif not (hasattr(target, "read") or hasattr(target, "write")):
            raise TypeError(f"expected a path or a binary file object, not {type(target).__name__}")
        else:
            self._fileobj = target
            self.name = getattr(target, "name", "")
            if not isinstance(self.name, str):
                self.name = ""
        if self.mode == "rb":
            self._open_reader(target)
        else:
            # Bad arguments are refused now, not when the data is coded at close().
            _brevix.compress(b"", method, level=level, key=key)
            if self._fileobj is None:
                self._fd = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o666)
            self._spool = tempfile.TemporaryFile()

    def _open_reader(self, target):
        if self._fileobj is None:
            fd = os.open(target, os.O_RDONLY | os.O_CLOEXEC)
        else:
            # A file object of any kind: its data goes to a file the worker can read by
            # itself, so the worker never needs the interpreter.
            copy = tempfile.TemporaryFile()
            shutil.copyfileobj(self._fileobj, copy, _CHUNK)
            copy.flush()
            fd = os.dup(copy.fileno())
            copy.close()
            os.lseek(fd, 0, os.SEEK_SET)
        worker = _brevix.expand_fd(fd, self._key)
        self._reader = io.BufferedReader(_WorkerOutput(worker), _CHUNK)

    # ---- io.BufferedIOBase ----
    def readable(self):
        self._check_open()
        return self.mode == "rb"

    def writable(self):
        self._check_open()
        return self.mode == "wb"

    def seekable(self):
        return False

    def _check_open(self):
        if self.closed:
            raise ValueError("I/O operation on closed file")

    def _check_mode(self, mode):
        self._check_open()
        if self.mode != mode:
            raise io.UnsupportedOperation("not readable" if mode == "rb" else "not writable")

    def read(self, size=-1):
        self._check_mode("rb")
        return self._reader.read(-1 if size is None else size)

    def read1(self, size=-1):
        self._check_mode("rb")
        return self._reader.read1(size)

    def readinto(self, b):
        self._check_mode("rb")
        return self._reader.readinto(b)

    def readinto1(self, b):
        self._check_mode("rb")
        return self._reader.readinto1(b)

    def peek(self, size=0):
        self._check_mode("rb")
        return self._reader.peek(size)

    def readline(self, size=-1):
        self._check_mode("rb")
        return self._reader.readline(size)

    def write(self, data):
        self._check_mode("wb")
        return self._spool.write(data)

    def close(self):
        if self.closed:
            return
        try:
            if self.mode == "wb" and self._spool is not None:
                self._finish_writing()
        finally:
            if self._reader is not None:
                self._reader.close()
            if self._spool is not None:
                self._spool.close()
            if self._fd is not None:
                os.close(self._fd)
                self._fd = None
            super().close()

    def _finish_writing(self):
        self._spool.flush()
        os.lseek(self._spool.fileno(), 0, os.SEEK_SET)
        if self._fd is not None:
            _brevix.compress_fd(self._spool.fileno(), self._fd, self._method, self._level, self._key)
            return
        with tempfile.TemporaryFile() as coded:
            _brevix.compress_fd(self._spool.fileno(), coded.fileno(), self._method, self._level, self._key)
            os.lseek(coded.fileno(), 0, os.SEEK_SET)
            shutil.copyfileobj(coded, self._fileobj, _CHUNK)
        if hasattr(self._fileobj, "flush"):
            self._fileobj.flush()


def open(target, mode="rb", *, method="lh5", level="reference", key=None):  # noqa: A001
    """Open a file holding one compressed stream, as :func:`gzip.open` does.

    ``target`` is a path or a binary file object; ``mode`` is "rb" or "wb". ``method``,
    ``level`` and ``key`` are those of :func:`brevix.compress` (``key`` also for reading).
    The result is a :class:`BrevixFile`: ``read``, ``readinto``, ``readline``, iteration
    and ``write``, and a context manager. Written data is compressed when it is closed.
    """
    return BrevixFile(target, mode, method=method, level=level, key=key)
