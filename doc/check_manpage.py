#!/usr/bin/python3
"""Holds the man page to the tool: it renders without a warning from man and groff, has
every section a manual of this tool needs, and names every command and every option that
the tool's --help shows, from the top level down through each "Subcommands:" list.

  check_manpage.py --tool build/cli/tallow --page build/doc/tallow.1 [--man man]
"""

import argparse
import os
import re
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "FIELD LISTS", "RECORD STREAMS",
            "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"]


# The help text of `tool PATH... --help`.
def help_of(tool, path):
    done = subprocess.run([tool, *path, "--help"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"'tallow {' '.join(path)} --help' failed ({done.returncode}): {done.stderr}")
    return done.stdout


# The lines of a section of a help text ("Options:", "Subcommands:") up to its blank line.
def help_section(text, title):
    m = re.search(rf"(?:^|\n){title}:\n(.*?)(?:\n\n|\Z)", text, re.S)
    return m.group(1).split("\n") if m else []


# Every command path of the tool with the option names its help lists.
def commands(tool, path=()):
    text = help_of(tool, list(path))
    options = set()
    for line in help_section(text, "Options"):
        m = re.match(r"\s+((?:-\w|--[\w-]+)(?:,(?:-\w|--[\w-]+))*)", line)
        if m:
            options.update(m.group(1).split(","))
    yield path, options
    for line in help_section(text, "Subcommands"):
        m = re.match(r"  ([A-Za-z0-9][\w-]*)", line)
        if m:
            yield from commands(tool, path + (m.group(1),))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--man", default="man")
    args = parser.parse_args()

    env = dict(os.environ, MANWIDTH="80", LC_ALL="C", LANG="C")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    shown = subprocess.run([args.man, "--warnings", "-l", args.page], capture_output=True, text=True, env=env)
    problems = []
    if shown.returncode != 0 or shown.stderr:
        problems.append(f"man --warnings -l {args.page} ({shown.returncode}):\n{shown.stderr}")
    text = shown.stdout
    lines = text.split("\n")
    for section in SECTIONS:
        if section not in lines:
            problems.append(f"no {section} section")
    # the page's words, its lines joined, where a command or option is looked for
    words = " " + re.sub(r"\s+", " ", text) + " "
    for path, options in commands(args.tool):
        if path and f" {' '.join(path)}" not in words.replace("tallow ", " "):
            problems.append(f"the command '{' '.join(path)}' is not in the page")
        for option in sorted(options):
            if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", words):
                problems.append(f"the option {option} of 'tallow {' '.join(path)}' is not in the page")
    for problem in dict.fromkeys(problems):
        print(f"{args.page}: {problem}")
    if problems:
        return 1
    print(f"{args.page}: renders without warnings, and names every command and option")
    return 0


if __name__ == "__main__":
    sys.exit(main())
