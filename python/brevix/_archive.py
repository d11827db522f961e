"""Archives of many files (brevix.Archive), in the shape of zipfile."""

import datetime
import io
import os
from typing import Callable, List, NamedTuple, Optional

from . import _brevix
from ._stream import _CHUNK, _WorkerOutput

ProgressCallback = Callable[[str, int, int], None]


class ArchiveEntry(NamedTuple):
    """One entry of an archive, as :meth:`Archive.entries` lists it."""

    name: str
    """The stored name, its parts separated by '/'."""
    original_size: int
    compressed_size: int
    method: str
    date_time: Optional[datetime.datetime]
    """The stored date (local time, two-second steps); None when it is no valid date."""
    attributes: int
    """The attribute word (0x01 read-only, 0x20 archive, ...)."""
    locked: bool


def _entry(row):
    name, original, compressed, method, stamp, attributes, locked = row
    when = datetime.datetime.fromtimestamp(stamp) if stamp is not None else None
    return ArchiveEntry(name, original, compressed, method, when, attributes, locked)


def _storable_name(path):
    """The name a path is stored under: no leading '/' and nothing up to its last '..',
    so that the entry extracts below the target directory."""
    parts = path.replace("\\", "/").split("/")
    keep = 0
    for i, part in enumerate(parts):
        if part == ".." or (i == keep and part in ("", ".")):
            keep = i + 1
    return "/".join(parts[keep:])


class Archive:
    """An archive file of many compressed entries.

    ``mode`` is "r" (read), "a" (read and update; made when missing) or "w" (a new, empty
    archive in place of any file of that name). Updates write a new archive beside the
    old one and put it in place with one rename, so a failure leaves the old archive.
    ``key`` is used for every entry read or added. ``progress``, when given, is called
    before each entry is coded as ``progress(name, bytes_done, bytes_total)``.

    Names are given with '/' or '\\' between their parts; an entry of exactly that name is
    taken, else the entries equal to it ignoring the case of ASCII letters.
    """

    def __init__(self, path, mode: str = "r", *, key=None, progress: Optional[ProgressCallback] = None):
        if mode not in ("r", "a", "w"):
            raise ValueError(f"mode must be 'r', 'a' or 'w', not {mode!r}")
        if progress is not None and not callable(progress):
            raise TypeError("progress must be callable")
        self.path = os.fspath(path)
        if isinstance(self.path, bytes):
            self.path = os.fsdecode(self.path)
        self.mode = mode
        self.key = key
        self.progress = progress
        _brevix.compress(b"", "none", key=key)  # refuses a bad key now
        if mode == "w":
            with io.open(self.path, "wb"):
                pass
        elif mode == "a" and not os.path.exists(self.path):
            with io.open(self.path, "xb"):
                pass
        else:
            self.entries()  # an archive, whole, or an error now

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Nothing is held open between calls; kept for the shape of zipfile."""

    def entries(self) -> List[ArchiveEntry]:
        """The entries in stored order. Raises :class:`DamagedArchive` when they do not
        line up with the archive's header."""
        rows, damage = _brevix.archive_entries(self.path)
        if damage:
            raise _brevix.DamagedArchive("Damaged archive: " + damage)
        return [_entry(row) for row in rows]

    def namelist(self) -> List[str]:
        return [entry.name for entry in self.entries()]

    def _require(self, name):
        if not isinstance(name, str):
            raise TypeError(f"entry names are str, not {type(name).__name__}")
        wanted = name.replace("\\", "/")
        names = self.namelist()
        if wanted not in names and wanted.lower() not in {n.lower() for n in names}:
            raise KeyError(f"no entry named {name!r} in {self.path}")
        return wanted

    def read(self, name: str) -> bytes:
        """The plain bytes of the entry (the first of that name)."""
        return _brevix.archive_read(self.path, self._require(name), self.key)

    def open(self, name: str) -> io.BufferedReader:
        """A reader of the entry, expanded on a worker thread in bounded memory; damage is
        raised when the end of the entry is read."""
        worker = _brevix.archive_open(self.path, self._require(name), self.key)
        return io.BufferedReader(_WorkerOutput(worker), _CHUNK)

    def extract(self, name: str, dest="."):
        """Extract the entries of that name below ``dest``."""
        self.extractall(dest, [name])

    def extractall(self, dest=".", members=None):
        """Extract the entries ``members`` names (all when None) below ``dest``, making
        directories as needed. Nothing is written outside ``dest``: a name with '..' or a
        rooted one is kept below it or refused, and no symbolic link on the way is followed
        or written through. Existing files are replaced. An entry that fails is left out
        and the others are extracted; the first failure is raised at the end, naming it."""
        names = []
        if members is not None:
            if isinstance(members, str):
                raise TypeError("members is a list of names, not one str")
            names = [self._require(m.name if isinstance(m, ArchiveEntry) else m) for m in members]
            if not names:
                return
        # Absolute, so the library never meets a target directory too short to be made.
        dest = os.path.abspath(os.fsdecode(os.fspath(dest)))
        os.makedirs(dest, exist_ok=True)
        _brevix.archive_extract(self.path, dest, names, self.key, self.progress)

    def test(self):
        """Expand every entry to nowhere and check it. Returns ``(name, problem)`` for each
        entry that fails (an empty list when all are sound); raises :class:`DamagedArchive`
        when the entries do not line up with the header."""
        return [tuple(p) for p in _brevix.archive_test(self.path, self.key, self.progress)]

    testzip = test

    def add(self, path, arcname: Optional[str] = None, recursive: bool = False, *, method: str = "lh5",
            level: str = "reference"):
        """Add a file, or with ``recursive`` the regular files below a directory (symbolic
        links to directories are not followed), replacing entries of the same names.

        ``arcname`` is the stored name (for a directory, the name its files go below);
        by default the path itself, without a leading '/' and anything up to its last
        '..'. A stored name must stay below the directory it is extracted into.
        """
        self._check_writable()
        path = os.fsdecode(os.fspath(path))
        base = _storable_name(path) if arcname is None else self._checked_arcname(arcname)
        files = []
        if os.path.isdir(path):
            if not recursive:
                raise IsADirectoryError(f"{path} is a directory (recursive=True adds the files below it)")
            for root, dirs, names in os.walk(path):
                dirs.sort()
                for name in sorted(names):
                    full = os.path.join(root, name)
                    if not os.path.isfile(full):
                        continue
                    relative = os.path.relpath(full, path).replace(os.sep, "/")
                    files.append((full, f"{base}/{relative}" if base else relative))
        elif os.path.isfile(path):
            if not base:
                raise ValueError(f"{path} leaves no name to store")
            files.append((path, base))
        else:
            raise FileNotFoundError(f"{path}: no such file or directory")
        if files:
            _brevix.archive_add(self.path, files, method, level, self.key, self.progress)

    @staticmethod
    def _checked_arcname(arcname):
        if not isinstance(arcname, str):
            raise TypeError(f"arcname must be a str, not {type(arcname).__name__}")
        if _storable_name(arcname) != arcname.replace("\\", "/").strip("/") or "\0" in arcname:
            raise ValueError(f"arcname {arcname!r} would lead outside the directory it is extracted into")
        return arcname.replace("\\", "/").strip("/")

    def delete(self, names):
        """Remove the entries of these names (one name or a list of them)."""
        self._check_writable()
        if isinstance(names, str):
            names = [names]
        wanted = [self._require(n) for n in names]
        if wanted:
            _brevix.archive_delete(self.path, wanted)

    def _check_writable(self):
        if self.mode == "r":
            raise io.UnsupportedOperation("the archive was opened for reading ('r')")
