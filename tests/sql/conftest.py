"""Fixtures of the SQL tests: a connection with the extension loaded, and the C exports."""
import os
import sqlite3

import pytest

from exports import Exports


def _path(name):
    path = os.environ.get(name)
    if not path:
        pytest.exit(f"{name} is not set: run these tests through ctest", returncode=2)
    return path


@pytest.fixture(scope="session")
def extension():
    return _path("TALLOW_SQL_EXTENSION")


@pytest.fixture(scope="session")
def exports():
    lib = Exports(_path("TALLOW_SHARED_LIBRARY"))
    before = lib.live()
    yield lib
    assert lib.live() == before, "strings of the embedded host leaked"


@pytest.fixture()
def db(extension):
    conn = sqlite3.connect(":memory:")
    conn.enable_load_extension(True)
    conn.load_extension(extension)
    conn.enable_load_extension(False)
    yield conn
    conn.close()


@pytest.fixture(scope="session")
def sqlite3_shell():
    return os.environ.get("SQLITE3_SHELL", "sqlite3")
