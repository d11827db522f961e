"""Builds the brevix package over the CMake build of the compression half.

    pip install --no-build-isolation ./python

CMake builds the extension module (and the shared library it needs) in a build
directory of its own; with BREVIX_CMAKE_BUILD_DIR naming an existing build of the tree
(the compression-only build of CI, say), that one is reused and only the module is added
to it (a relative name is taken from the top of the clone). Nothing is fetched: CMake, a C++20 compiler, pybind11 (Debian's pybind11-dev) and
the headers of the Python that runs this are all it needs.
"""

import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

# The compression half alone, as on a machine without Qt, SQLite and PostgreSQL.
COMPRESSION_ONLY = [
    "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON",
    "-DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON",
    "-DCMAKE_DISABLE_FIND_PACKAGE_PostgreSQL=ON",
]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.environ.get("BREVIX_CMAKE_BUILD_DIR")
        # The interpreter a virtual environment was made from: its path stays valid for later
        # configurations of a reused build directory after the environment is gone.
        python = getattr(sys, "_base_executable", None) or sys.executable
        options = ["-DBREVIX_WITH_PYTHON=ON", f"-DPython_EXECUTABLE={python}"]
        if build_dir:
            # pip runs this from a directory of its own: a relative name is taken from the
            # top of the clone.
            build_dir = os.path.join(SOURCE, build_dir)
            if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
                sys.exit(f"BREVIX_CMAKE_BUILD_DIR={build_dir} is not a CMake build directory")
        else:
            build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
            options += COMPRESSION_ONLY + [
                "-DCMAKE_BUILD_TYPE=Release",
                "-DBREVIX_BUILD_TESTS=OFF",
                "-DBREVIX_BUILD_BENCH=OFF",
            ]
            if shutil.which("ccache"):
                options += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
        env = dict(os.environ)
        if shutil.which("ccache"):
            env.setdefault("CCACHE_BASEDIR", SOURCE)
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, *options], check=True, env=env,
                       stdout=None if self.verbose else subprocess.DEVNULL)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", build_dir, "--target", "_brevix", "-j", jobs], check=True, env=env)

        # The module and the shared library it loads from beside itself.
        with open(os.path.join(build_dir, "python", "package-files.txt")) as listing:
            files = [line.strip() for line in listing if line.strip()]
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        for path in files:
            name = os.path.basename(path)
            if name.startswith("_brevix"):
                name = os.path.basename(self.get_ext_fullpath(ext.name))
            shutil.copyfile(path, os.path.join(target, name))


setup(
    name="brevix",
    version="0.1.0",
    description="Brevix compressed streams, archives and stored values",
    packages=["brevix"],
    package_data={"brevix": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("brevix._brevix", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.8",
    zip_safe=False,
)
