"""Differentials of tallow::utf8 against Python's str operations where the two rules
coincide, over generated text of 1- to 4-byte characters and combining marks: reversal
against s[::-1], trimming against splitting on spaces, justification against
str.ljust/rjust/center (and slicing for a text longer than the field), sets against
membership tests, translation against str.translate, delimiter positions against
str.find; and proper case of single letters against Unicode's case data as Python has
it (str.title and str.lower where each gives one character).

    utf8_differential.py DRIVER    (DRIVER: the built tests/utf8_driver)
Prints "N passed, 0 failed", or each disagreement and exits 1.
"""

import random
import subprocess
import sys
import unicodedata

ALPHABET = list("ab ,;.xyz  \t") + list("éñüßÉ©") + list("€中→\u0301\u3000") + ["😀", "𐐀", "𐐨"]


def text(rng, most):
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, most)))


def first_occurrences(from_set, to_set):
    table = {}
    for f, t in zip(from_set, to_set):
        table.setdefault(ord(f), t)
    return table


def nth_find(s, d, n):
    """Position from 1 of occurrence n of d, leftmost and non-overlapping; 0 for none."""
    if n < 1 or not d or not s:
        return 0
    at = -len(d)
    for _ in range(n):
        at = s.find(d, at + len(d))
        if at < 0:
            return 0
    return at + 1


def tell(s, d, p):
    """The field holding character p (from 1); minus the field for a delimiter's; 0 outside."""
    if p < 1 or p > len(s):
        return 0
    if not d:
        return 1
    field, at = 1, 0
    while True:
        found = s.find(d, at)
        if found < 0 or p - 1 < found:
            return field
        if p - 1 < found + len(d):
            return -field
        field, at = field + 1, found + len(d)


def cases(rng):
    for _ in range(3000):
        s = text(rng, 24)
        yield ("reverse", s), s[::-1]
        yield ("trim", s), " ".join(w for w in s.split(" ") if w)
        fill = rng.choice(ALPHABET[:3] + ALPHABET[12:])
        width = rng.randint(0, 30)
        if len(s) <= width:
            yield ("ljustify", s, width, fill), s.ljust(width, fill)
            yield ("rjustify", s, width, fill), s.rjust(width, fill)
            margin = width - len(s)
            if not margin & width & 1:  # where str.center also gives the left the smaller half
                yield ("cjustify", s, width, fill), s.center(width, fill)
        else:
            yield ("ljustify", s, width, fill), s[:width]
            yield ("cjustify", s, width, fill), s[:width]
            yield ("rjustify", s, width, fill), s[len(s) - width:]
        members = text(rng, 5)
        yield ("strip_out", s, members), "".join(c for c in s if c not in members)
        yield ("leave_only", s, members), "".join(c for c in s if c in members)
        to_set = "".join(rng.choice(ALPHABET) for _ in members)
        yield ("translate", s, members, to_set), s.translate(first_occurrences(members, to_set))
        delimiter = rng.choice([",", "→", "😀", "ab", " ", "é,", "\u0301"])
        for n in range(0, 4):
            yield ("find_delimiter", s, delimiter, n), nth_find(s, delimiter, n)
        p = rng.randint(-1, len(s) + 1)
        yield ("tell_field", s, delimiter, p), tell(s, delimiter, p)


def letter_cases():
    """Every letter Python knows: alone it takes its title case, after a letter its lower
    case, where Unicode's data gives one character for it (str.title and str.lower use
    the full mappings, which equal the simple ones there)."""
    for c in range(0x110000):
        ch = chr(c)
        if not unicodedata.category(ch).startswith("L"):
            continue
        if len(ch.title()) == 1:
            yield ("proper", ch), ch.title()
        if len(ch.lower()) == 1:
            yield ("proper", "x" + ch), "X" + ch.lower()


def request(call):
    parts = [call[0]]
    for a in call[1:]:
        parts.append(str(a) if isinstance(a, int) else a.encode().hex())
    return "\t".join(parts)


def main():
    driver = sys.argv[1]
    rng = random.Random(22)
    calls = list(cases(rng)) + list(letter_cases())
    stdin = "\n".join(request(c) for c, _ in calls) + "\n"
    out = subprocess.run([driver], input=stdin.encode(), capture_output=True, check=True).stdout.decode().splitlines()
    failed = 0
    for (call, want), got in zip(calls, out):
        value = int(got) if isinstance(want, int) else bytes.fromhex(got).decode() if not got.startswith("!") else got
        if value != want:
            failed += 1
            if failed <= 20:
                print(f"{call!r}: tallow::utf8 gives {value!r}, Python {want!r}")
    if len(out) != len(calls):
        print(f"the driver answered {len(out)} of {len(calls)} calls")
        failed += 1
    print(f"{len(calls) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
