"""The examples in the docstrings, and the type stub, agree with the package."""

import ast
import doctest
from pathlib import Path

import pytest

import tallow11

PUBLIC = sorted(tallow11.__all__)


@pytest.mark.parametrize("name", PUBLIC)
def test_every_name_has_a_docstring_whose_examples_run(name):
    obj = getattr(tallow11, name)
    assert obj.__doc__ and obj.__doc__.strip()
    finder = doctest.DocTestFinder(recurse=True)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for test in finder.find(obj, name, globs={"tallow11": tallow11}):
        runner.run(test)
    assert runner.failures == 0


def test_help_of_field_shows_an_example():
    assert ">>> tallow11.field(" in tallow11.field.__doc__


def test_the_stub_declares_every_public_name():
    stub = (Path(tallow11.__file__).parent / "__init__.pyi").read_text()
    ast.parse(stub)
    for name in PUBLIC:
        assert f"def {name}(" in stub or f"class {name}" in stub, name
    assert (Path(tallow11.__file__).parent / "py.typed").exists()
