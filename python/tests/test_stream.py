"""Streams of length-prefixed records: pack_stream and Template.iter_unpack."""

import pytest
from hypothesis import given, strategies as st

import tallow11

T = tallow11.Template("%$")


@given(st.lists(st.tuples(st.integers(-2**15, 2**15 - 1), st.text(max_size=8)), max_size=20))
def test_a_stream_round_trips(rows):
    stream = tallow11.pack_stream(T.pack(*row) for row in rows)
    assert list(T.iter_unpack(stream)) == rows


def test_the_stream_layout():
    assert tallow11.pack_stream([b"ab", b"", b"\x00" * 300]) == b"\x02\x00ab\x00\x00\x2c\x01" + b"\x00" * 300
    assert tallow11.pack_stream([]) == b""
    assert list(T.iter_unpack(b"")) == []


GOOD = [T.pack(1, "a"), T.pack(2, "bb")]
GOOD_STREAM = tallow11.pack_stream(GOOD)


@pytest.mark.parametrize("tail, error, message", [
    (b"\x05", tallow11.RecordError, "offset 15: 1 byte where a record's 2-byte length word"),
    (b"\x09\x00\x03\x00", tallow11.RecordError, "offset 15: the record's length word says 9 bytes, 2 follow"),
    (b"\x03\x00\x03\x00\x05", tallow11.RecordError, "record at offset 15: string length word missing"),
    (b"\x06\x00\x03\x00\x05\x00ab", tallow11.RecordError, "record at offset 15: string runs past the record"),
])
def test_a_damaged_last_record_is_named_by_its_offset_after_the_others(tail, error, message):
    records = T.iter_unpack(GOOD_STREAM + tail)
    assert next(records) == (1, "a")
    assert next(records) == (2, "bb")
    with pytest.raises(error, match=message) as raised:
        next(records)
    assert raised.value.offset == 15  # one error type for "the stream is damaged at byte N"
    if "length word" in message and "record at" not in message:
        assert raised.value.code == 502  # a broken framing: too short or damaged, as unpack_columns says
    with pytest.raises(StopIteration):
        next(records)  # the stream ends at the damage


def test_a_record_over_65535_bytes_cannot_be_streamed():
    with pytest.raises(ValueError, match="record 2 .*65535"):
        tallow11.pack_stream([b"", b"x" * 65536])


def test_stream_items_must_be_bytes():
    with pytest.raises(TypeError, match="record 1 must be bytes"):
        tallow11.pack_stream(["text"])
    with pytest.raises(TypeError):
        T.iter_unpack("text")


def test_the_stream_is_read_from_any_buffer(tmp_path):
    path = tmp_path / "records.bin"
    path.write_bytes(GOOD_STREAM)
    import mmap
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
        assert list(T.iter_unpack(data)) == [(1, "a"), (2, "bb")]
