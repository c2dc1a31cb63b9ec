"""Builds the extension of the tallow11 package with the project's CMake build.

The package's pure-Python files come from tallow11/; the compiled extension and the
shared library beside it are built by CMake from the repository this folder belongs to
(its parent, or $TALLOW_SOURCE_DIR) and copied into the wheel.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


def source_dir():
    """The repository whose CMake build makes the extension."""
    return Path(os.environ.get("TALLOW_SOURCE_DIR", HERE.parent)).resolve()


def project_version():
    """The version in the project() call of the repository's CMakeLists.txt."""
    cmake = source_dir() / "CMakeLists.txt"
    found = re.search(r"project\(\s*tallow11\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", cmake.read_text())
    if not found:
        sys.exit(f"tallow11: no project version in {cmake}")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures and builds the extension target with CMake, then copies the package
    folder's compiled files (extension and shared library) into the build."""

    def build_extension(self, ext):
        source = source_dir()
        if not (source / "CMakeLists.txt").is_file() or not (source / "python" / "src").is_dir():
            sys.exit(f"tallow11: the project's sources are not at {source}; set TALLOW_SOURCE_DIR")
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(source), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DTALLOW_PYTHON=ON", "-DTALLOW_TESTS=OFF", "-DTALLOW_BENCH=OFF", "-DTALLOW_TOOL=OFF",
            "-DTALLOW_SQL=OFF", "-DTALLOW_EXAMPLES=OFF", "-DTALLOW_INSTALL=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "tallow11_python",
                        "--parallel", str(os.cpu_count() or 2)], check=True)
        built = build / "python" / "tallow11"
        target = Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        for path in built.iterdir():
            if path.suffix == ".so" or ".so." in path.name:
                shutil.copy2(path, target / path.name)


setup(
    version=project_version(),
    ext_modules=[Extension("tallow11._tallow11", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
