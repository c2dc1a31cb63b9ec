"""Fixtures of the PostgreSQL tests: connections to the test server, and the C exports."""
import os
import sys

import psycopg2
import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "sql"))
from exports import Exports  # noqa: E402  (the SQLite tests' wrapper of the C exports)


def _env(name):
    value = os.environ.get(name)
    if not value:
        pytest.exit(f"{name} is not set: run these tests through scripts/pg_test.sh", returncode=2)
    return value


def connect(dbname):
    conn = psycopg2.connect(host=_env("TALLOW_PG_HOST"), user="tallow", dbname=dbname)
    conn.autocommit = True
    return conn


def make_database(name, encoding="UTF8"):
    """A fresh database of `encoding` with the extension, made from template0."""
    admin = connect("postgres")
    try:
        cur = admin.cursor()
        cur.execute(f"drop database if exists {name}")
        cur.execute(f"create database {name} template template0 encoding '{encoding}' lc_collate 'C' lc_ctype 'C'")
    finally:
        admin.close()
    conn = connect(name)
    conn.cursor().execute("create extension tallow11")
    return conn


@pytest.fixture(scope="session")
def exports():
    lib = Exports(_env("TALLOW_SHARED_LIBRARY"))
    before = lib.live()
    yield lib
    assert lib.live() == before, "strings of the embedded host leaked"


@pytest.fixture(scope="session")
def db():
    conn = make_database("tallow_py")
    yield conn
    conn.close()
