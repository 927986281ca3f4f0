"""The wheel's build: CMake builds the library and the module, installs them
into a folder laid out as the package (solvane/, the module, lib/ with
libsolvane.so.1, share/solvane/ with the tables), and that folder becomes the
package. The module finds the library by its rpath ($ORIGIN/lib) and the
library its data beside itself (../share/solvane), as an installed library
does. cctz is built from third_party/cctz into the library, its symbols
hidden, so that the wheel needs no libcctz on the machine it is installed
on: nothing beyond the C and C++ runtimes. Needs cmake, a C++20 compiler,
libutfcpp-dev, pybind11 and Python's headers (Debian: python3-pybind11
python3-dev); no network.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def version() -> str:
    """The version, written once: project() in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(Solvane VERSION ([0-9]+\.[0-9]+\.[0-9]+)", text)[1]


class CMakeBuild(build_ext):
    """Builds the one extension, solvane._solvane, and what goes with it."""

    def build_extension(self, ext: Extension) -> None:
        package = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("SOLVANE_JOBS", str(min(os.cpu_count() or 1, 6)))
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(
                ["cmake", "-S", str(ROOT), "-B", str(build),
                 "-DCMAKE_BUILD_TYPE=Release",
                 f"-DPython3_EXECUTABLE={sys.executable}",
                 "-DSOLVANE_BUILD_PYTHON=ON", "-DSOLVANE_BUILD_TESTS=OFF",
                 "-DSOLVANE_BUILD_EXAMPLES=OFF", "-DSOLVANE_BUILD_COMMAND=OFF",
                 "-DSOLVANE_VENDORED_CCTZ=ON",
                 f"-DCMAKE_INSTALL_PREFIX={prefix}",
                 # The package's folder is the prefix's python/solvane/.
                 "-DSOLVANE_PYTHON_INSTALL_DIR=python",
                 "-DCMAKE_INSTALL_LIBDIR=python/solvane/lib",
                 "-DCMAKE_INSTALL_DATADIR=python/solvane/share"],
                check=True)
            subprocess.run(["cmake", "--build", str(build), "-j", jobs], check=True)
            subprocess.run(["cmake", "--install", str(build)], check=True,
                           stdout=subprocess.DEVNULL)
            installed = Path(prefix) / "python" / "solvane"
            if package.exists():
                shutil.rmtree(package)
            package.mkdir(parents=True)
            for item in installed.iterdir():
                if item.is_file():
                    shutil.copy2(item, package / item.name)
            # The library under its SONAME, which the module asks for; not
            # the development link, the CMake package or pkg-config's file.
            (package / "lib").mkdir()
            soname = next(installed.glob("lib/libsolvane.so.[0-9]"))
            shutil.copy2(soname.resolve(), package / "lib" / soname.name)
            shutil.copytree(installed / "share" / "solvane", package / "share" / "solvane")


setup(
    version=version(),
    packages=["solvane"],
    package_dir={"solvane": "bindings/python/solvane"},
    package_data={"solvane": ["py.typed", "__init__.pyi"]},
    ext_modules=[Extension("solvane._solvane", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
