#!/usr/bin/python3
"""Runs the documentation's examples and fails when one of them no longer does what the
page shows.

  doc_examples.py --source DIR --build DIR [--no-python] [--no-sql] [PAGE...]

Console examples. Every fenced block whose info string is `console`, in README.md and
doc/*.md (or the PAGEs named), is a terminal session: a line starting with `$ ` is a
command, typed at the repository root after the quick start; the lines after it, up to
the next `$ ` line or the end of the block, are exactly what the terminal shows (standard
output and standard error as they interleave). A command continues on the next line when
its line ends with a backslash, or on lines starting with `> `. A line of only `...` in
the shown output stands for any number of lines. The commands of one block run one after
the other in one shell, so a file that one writes is there for the next.

A command must succeed (exit status 0), unless the command right after it is `echo $?`,
which shows its status: the status is then whatever that line shows.

Commands are run as written, with the build folder standing in for `build/`: the word
`build`, or one starting with `build/` (or `$PWD/build`), names the same path in the
build folder this test belongs to, so a page's `build/cli/tallow` is the tool just built, in build/ or in
build-asan/ alike; the paths of that folder in the output are shown as `build/` again.
Plain `tallow` is that folder's tool (its cli/ comes first on PATH), `import tallow11` is
its Python package (PYTHONPATH), and TALLOW_SQL_EXTENSION names its SQLite extension. A
block that runs `python3` or `sqlite3` is skipped when this build has no Python package
or no SQLite extension to offer (a sanitizer build, which no interpreter can load).

Examples must leave the source tree as it was: a command that writes a file writes it
into build/ or a temporary folder. Blocks marked `sh` are shown, not run. A block whose
info string names a file after its language (```c examples/first.c) shows that file whole,
and fails when the two differ. Blocks that build programs (cc, c++, cmake, make) are
skipped in sanitizer builds.

Links. A relative link in a page must name a file that exists, and its #anchor a heading
of that page.

Python examples. The `pycon` blocks of doc/python.md run as one doctest (each block
sees the names the earlier ones made), from the repository root, with ELLIPSIS.
"""

import argparse
import doctest
import os
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

FENCE = re.compile(r"^(?P<indent> *)(?P<fence>```+|~~~+)\s*(?P<info>[^`\s]*)\s*(?P<file>[^`\s]*)")


@dataclass
class Command:
    text: str            # the command as typed, continuation lines joined by newlines
    expected: list       # the lines shown after it
    line: int            # where it starts in its page


@dataclass
class Block:
    page: Path
    line: int            # the line of its opening fence
    info: str
    file: str = ""       # the file the block shows whole, named after its language
    body: list = field(default_factory=list)   # (line number, text) pairs


# The fenced blocks of a Markdown page, with their info strings and content (the fence's
# indentation removed from every line).
def fenced_blocks(page):
    blocks, current, closing, indent = [], None, None, 0
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if current is None:
            m = FENCE.match(line)
            if m:
                current = Block(page, number, m.group("info"), m.group("file"))
                closing, indent = m.group("fence"), len(m.group("indent"))
            continue
        if line.strip().startswith(closing) and line.strip().strip(closing[0]) == "":
            blocks.append(current)
            current = None
            continue
        current.body.append((number, line[indent:] if line[:indent].strip() == "" else line.lstrip()))
    if current is not None:
        raise SystemExit(f"{page}:{current.line}: a fenced block is never closed")
    for block in blocks:
        for number, text in block.body:
            if block.info in ("console", "pycon") and re.match(r"#{1,6} \S", text):
                raise SystemExit(f"{page}:{number}: a heading inside the {block.info} block of line "
                                 f"{block.line}: is that block closed where it should be?")
    return blocks


# The commands of a console block with the output shown after each.
def console_commands(block):
    commands = []
    continuing = False
    for number, text in block.body:
        if text.startswith("$ ") or text == "$":
            commands.append(Command(text[2:], [], number))
            continuing = text.endswith("\\")
        elif commands and (continuing or (text.startswith("> ") and not commands[-1].expected)):
            commands[-1].text += "\n" + (text[2:] if text.startswith("> ") else text)
            continuing = text.endswith("\\")
        elif commands:
            commands[-1].expected.append(text)
        else:
            raise SystemExit(f"{block.page}:{number}: a console block starts with output, not a `$ ` command")
    if not commands:
        raise SystemExit(f"{block.page}:{block.line}: a console block without a `$ ` command")
    return commands


# The command with the words that name build/ pointed at the build folder of this test:
# `build`, `build/...`, `$PWD/build` and `$PWD/build/...`.
def into_build(command, build):
    command = re.sub(r"\$PWD/build(?=[/\s'\":,)]|$)", build, command)
    return re.sub(r"(^|[\s'\"=:,(<>|;])build(?=[/\s'\":,)]|$)", lambda m: f"{m.group(1)}{build}", command,
                  flags=re.M)


# Output lines with the build folder shown as build/ again, trailing blank lines dropped.
def as_shown(text, build):
    lines = re.sub(re.escape(build) + r"(?![\w.-])", "build", text).split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    return lines


# Whether the actual lines are those expected, where a line `...` stands for any lines.
def matches(expected, actual):
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[i:]) for i in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


# Runs a block's commands in one shell; returns (output lines, exit status) per command.
def run_block(commands, build, env, workdir):
    marker = "@@doc-example-" + secrets.token_hex(8)
    script = ["cd \"$TALLOW_DOC_ROOT\""]
    for command in commands:
        script.append(into_build(command.text, build))
        script.append(f"__status=$?; printf '\\n{marker} %d\\n' \"$__status\"; (exit \"$__status\")")
    path = Path(workdir) / "block.sh"
    path.write_text("\n".join(script) + "\n", encoding="utf-8")
    # in a session of its own, so that a block that runs too long is ended with everything
    # it started; the commands not ended by then are reported as such
    shell = subprocess.Popen(["bash", str(path)], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, env=env, start_new_session=True)
    try:
        output, _ = shell.communicate(timeout=300)
    except subprocess.TimeoutExpired:
        os.killpg(shell.pid, signal.SIGKILL)
        output, _ = shell.communicate()
    text = output.decode("utf-8", "backslashreplace")
    parts = re.split(rf"\n?{marker} (\d+)\n", text)
    results = [(as_shown(parts[i], build), int(parts[i + 1])) for i in range(0, len(parts) - 1, 2)]
    if len(results) != len(commands):
        results += [(as_shown(parts[-1], build), None)] * (len(commands) - len(results))
    return results


# Every file of the source tree (build folders and .git left out) with its modification time.
def tree_state(root):
    state = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != ".git" and not (Path(folder, d) / "CMakeCache.txt").exists()
                   and not (folder == str(root) and d.startswith("build"))]
        for name in files:
            path = Path(folder, name)
            try:
                state[path] = path.stat().st_mtime_ns
            except FileNotFoundError:
                pass
    return state


def needs_skipping(commands, args):
    text = "\n".join(c.text for c in commands)
    if args.no_compile and re.search(r"(^|[\s;&|(])(cc|c\+\+|gcc|g\+\+|clang\+*|cmake|make)\s", text, re.M):
        return "a sanitizer build's library links only into programs built with the sanitizer"
    if args.no_python and re.search(r"\bpython3\b", text):
        return "no Python package in this build"
    if args.no_sql and re.search(r"\bsqlite3\b", text):
        return "no SQLite extension in this build"
    return None


# A failure when a block that names a file (```c examples/first.c) does not show it whole.
def check_shown_file(block, root):
    path = Path(root) / block.file
    where = f"{os.path.relpath(block.page, root)}:{block.line}"
    if not path.is_file():
        return f"{where}: the block shows {block.file}, which does not exist"
    shown = "".join(line + "\n" for _, line in block.body)
    if shown != path.read_text(encoding="utf-8"):
        return f"{where}: the block differs from {block.file}; show the file as it is"
    return None


# The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens.
def heading_anchor(heading):
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


# The page's text outside its fenced blocks.
def prose(page):
    lines = page.read_text(encoding="utf-8").split("\n")
    for block in fenced_blocks(page):
        end = block.body[-1][0] + 1 if block.body else block.line + 1
        for number in range(block.line, end + 1):
            lines[number - 1] = ""
    return "\n".join(lines)


# Failures for links between the pages that lead nowhere: a relative link to a file that
# does not exist, or to a heading (#anchor) that its page does not have.
def check_links(pages, root):
    failures = []
    for page in pages:
        for target in re.findall(r"\]\(([^)\s]+)\)", prose(page)):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            linked = (page.parent / path).resolve() if path else page
            where = f"{os.path.relpath(page, root)}: the link ({target})"
            if not linked.exists():
                failures.append(f"{where} names no file")
            elif anchor and linked.suffix == ".md":
                headings = re.findall(r"^#+ +(.+)$", prose(linked), re.M)
                if anchor not in {heading_anchor(h) for h in headings}:
                    failures.append(f"{where} names no heading of {os.path.relpath(linked, root)}")
    return failures


def check_console_pages(pages, args, env):
    failures, ran, skipped = [], 0, 0
    with tempfile.TemporaryDirectory() as workdir:
        for page in pages:
            for block in fenced_blocks(page):
                if block.file and block.info != "console":
                    failure = check_shown_file(block, args.source)
                    if failure:
                        failures.append(failure)
                if block.info != "console":
                    continue
                commands = console_commands(block)
                reason = needs_skipping(commands, args)
                if reason:
                    skipped += 1
                    print(f"skipped {page.name}:{block.line}: {reason}")
                    continue
                results = run_block(commands, args.build, env, workdir)
                for i, (command, (actual, status)) in enumerate(zip(commands, results)):
                    ran += 1
                    shows_status = i + 1 < len(commands) and commands[i + 1].text.strip() == "echo $?"
                    where = f"{os.path.relpath(page, args.source)}:{command.line}: $ {command.text}"
                    if status is None:
                        failures.append(f"{where}\n  the block stopped (or ran out of its 300 s) before this "
                                        "command ended")
                    elif status != 0 and not shows_status:
                        failures.append(f"{where}\n  exit status {status}; output:\n" +
                                        "".join(f"    {line}\n" for line in actual))
                    elif not matches(command.expected, actual):
                        failures.append(f"{where}\n  expected:\n" +
                                        "".join(f"    {line}\n" for line in command.expected) +
                                        "  got:\n" + "".join(f"    {line}\n" for line in actual))
    return failures, ran, skipped


def check_python_page(page, args):
    if not page.exists():
        return [], 0
    sys.path.insert(0, str(Path(args.build) / "python"))
    os.chdir(args.source)
    globs = {"__name__": "__doc__"}
    out, examples, failed = [], 0, 0
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for block in fenced_blocks(page):
        if block.info != "pycon":
            continue
        text = "".join(line + "\n" for _, line in block.body)
        # each block in turn, on the names the earlier ones made; lines counted in the page
        test = doctest.DocTestParser().get_doctest(text, globs, page.name, str(page), block.line)
        examples += len(test.examples)
        failed += runner.run(test, out=out.append, clear_globs=False).failed
        globs = test.globs  # a DocTest works on a copy of the names it is given
    return (["".join(out)] if failed else []), examples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--no-python", action="store_true", help="skip blocks that run python3")
    parser.add_argument("--no-sql", action="store_true", help="skip blocks that run sqlite3")
    parser.add_argument("--no-compile", action="store_true", help="skip blocks that build programs")
    parser.add_argument("--pycon", action="store_true", help="run doc/python.md's doctest instead")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    args.source = str(Path(args.source).resolve())
    args.build = str(Path(args.build).resolve())
    root = Path(args.source)

    if args.pycon:
        failures, ran = check_python_page(root / "doc" / "python.md", args)
        for failure in failures:
            print(failure)
        print(f"doc/python.md: {ran} examples, {'failed' if failures else 'passed'}")
        return 1 if failures else 0

    pages = [Path(p).resolve() for p in args.pages] or [root / "README.md", *sorted(root.glob("doc/*.md"))]
    # python3 in an example is the interpreter this test runs on, the one the package is for.
    bin_dir = tempfile.mkdtemp(prefix="tallow-doc-bin-")
    os.symlink(sys.executable, Path(bin_dir) / "python3")
    env = dict(os.environ)
    env.update({
        "PATH": f"{args.build}/cli:{bin_dir}:{env.get('PATH', '/usr/bin:/bin')}",
        "PYTHONPATH": f"{args.build}/python",
        "PYTHONDONTWRITEBYTECODE": "1",
        "TALLOW_SQL_EXTENSION": f"{args.build}/sql/libtallow11_sqlite.so",
        "TALLOW_DOC_ROOT": args.source,
        "LC_ALL": "C.UTF-8",
    })
    for name in ("CDPATH", "BASH_ENV", "ENV"):
        env.pop(name, None)

    before = tree_state(root)
    try:
        failures, ran, skipped = check_console_pages(pages, args, env)
    finally:
        shutil.rmtree(bin_dir)
    after = tree_state(root)
    failures += check_links(pages, root)
    written = sorted(str(p.relative_to(root)) for p in after if before.get(p) != after[p])
    if written:
        failures.append("examples wrote into the source tree (write into build/ instead): " + ", ".join(written))
    for failure in failures:
        print(failure)
    print(f"doc examples: {ran} commands run, {skipped} blocks skipped, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
