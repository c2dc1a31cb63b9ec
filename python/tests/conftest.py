"""Shared setup of the Python tests: hypothesis profiles and the leak check of the
embedded host's string store over the whole session."""

import os

import pytest
from hypothesis import HealthCheck, settings

import cexports

settings.register_profile(
    "ci", max_examples=300, deadline=None, derandomize=True, database=None,
    suppress_health_check=[HealthCheck.too_slow])
settings.register_profile("dev", max_examples=2000, deadline=None)
settings.load_profile(os.environ.get("TALLOW_HYPOTHESIS_PROFILE", "ci"))


@pytest.fixture(scope="session", autouse=True)
def no_strings_leak():
    """Every host string the session makes is ended by its end: the store's live count
    is where it started."""
    before = cexports.live_strings()
    yield
    after = cexports.live_strings()
    assert after == before, f"{after - before} host strings leaked during the tests"
