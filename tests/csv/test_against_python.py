"""The CSV reader and writer held to Python's csv module, byte for byte, on generated
records of quotes, delimiters, CR, LF, zero bytes and empty fields. Bytes go through
Python's csv as latin-1 text, one character per byte."""
import csv
import io
import os
import random
import subprocess

import pytest

FRAMES = os.environ["TALLOW_CSV_FRAMES"]
ALPHABET = 'ab ,;"\r\n\x00\t'


def frames(records):
    out = bytearray()
    for r in records:
        out += b"R %d\n" % len(r)
        for f in r:
            b = f.encode("latin-1")
            out += b"%d:" % len(b) + b + b"\n"
    return bytes(out)


def parse_frames(data):
    records, at = [], 0
    while at < len(data):
        eol = data.index(b"\n", at)
        assert data[at:at + 2] == b"R ", data[at:]
        count, at = int(data[at + 2:eol]), eol + 1
        record = []
        for _ in range(count):
            colon = data.index(b":", at)
            n = int(data[at:colon])
            record.append(data[colon + 1:colon + 1 + n].decode("latin-1"))
            at = colon + 1 + n + 1
        records.append(record)
    return records


def ours_read(data, delimiter=","):
    done = subprocess.run([FRAMES, "read", delimiter], input=data, capture_output=True, check=True)
    return parse_frames(done.stdout)


def ours_write(records, delimiter=",", crlf=False):
    args = [FRAMES, "write", delimiter] + (["crlf"] if crlf else [])
    return subprocess.run(args, input=frames(records), capture_output=True, check=True).stdout


def python_write(records, delimiter=",", lineterminator="\r\n"):
    s = io.StringIO(newline="")
    csv.writer(s, delimiter=delimiter, lineterminator=lineterminator).writerows(records)
    return s.getvalue().encode("latin-1")


def python_read(data, delimiter=","):
    rows = csv.reader(io.StringIO(data.decode("latin-1"), newline=""), delimiter=delimiter, strict=True)
    # Python reads an empty line as no fields; this reader as one empty field
    return [row if row else [""] for row in rows]


def generated(seed, delimiter):
    rng = random.Random(seed)
    alphabet = ALPHABET.replace(delimiter, "") + delimiter
    records = []
    for _ in range(rng.randint(1, 30)):
        record = []
        for _ in range(rng.randint(1, 6)):
            size = rng.choice([0, 0, 1, 2, 5, 20, 90])
            record.append("".join(rng.choice(alphabet) for _ in range(size)))
        records.append(record)
    return records


@pytest.mark.parametrize("delimiter", [",", ";", "\t"])
@pytest.mark.parametrize("seed", range(40))
def test_writer_matches_python_byte_for_byte(seed, delimiter):
    records = generated(seed, delimiter)
    assert ours_write(records, delimiter, crlf=True) == python_write(records, delimiter)


@pytest.mark.parametrize("delimiter", [",", ";", "\t"])
@pytest.mark.parametrize("seed", range(40))
def test_reader_matches_python_both_ways(seed, delimiter):
    records = generated(seed, delimiter)
    theirs = python_write(records, delimiter)
    assert ours_read(theirs, delimiter) == records
    assert python_read(theirs, delimiter) == records
    mine = ours_write(records, delimiter)
    assert python_read(mine, delimiter) == records
    assert ours_read(mine, delimiter) == records
    # the last record without its line end
    assert ours_read(mine[:-1], delimiter) == python_read(mine[:-1], delimiter)


@pytest.mark.parametrize("text", [
    b'a,"b,c",d\r\n', b'x,y\n\n\nz\n', b'"q""uote",plain"quote\n', b',,\n,\n', b'"multi\nline\r\nfield",2\n',
    b'"",""\n', b'last,"no line end"',
])
def test_reader_matches_python_on_hand_written_forms(text):
    assert ours_read(text) == python_read(text)


def test_malformed_input_is_refused_where_python_strict_refuses():
    for text, offset in [(b'"ab"c\n', 4), (b'x\n"open', 2)]:
        done = subprocess.run([FRAMES, "read"], input=text, capture_output=True)
        assert done.returncode == 1
        assert done.stdout.splitlines()[-1].startswith(b"E %d " % offset)
        with pytest.raises(csv.Error):
            python_read(text)
