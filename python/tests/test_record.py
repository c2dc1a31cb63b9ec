"""Templates and record strings: the queries, pack, unpack, get and set against the C
exports (SS_STOREALL and SS_FETCHALL over host records laid out by Template.layout),
round trips, and the errors."""

import struct
from decimal import Decimal

import pytest
from hypothesis import assume, given, strategies as st

import cexports as c
import tallow11
from records import canonical, host_record, number_bytes, template, value_of, values_for


@given(template)
def test_template_queries_match_the_exports(tmpl):
    t = tallow11.Template(tmpl)
    assert c.wrap16(t.items) == c.item_count(tmpl)
    assert c.wrap16(t.pieces) == c.piece_count(tmpl)
    assert len(t.layout) == t.items
    for n in range(-1, t.items + 3):
        assert t.item_type(n) == c.item_type(tmpl, n), n


@given(template, st.data())
def test_pack_matches_store_all_over_the_layout(tmpl, data):
    t = tallow11.Template(tmpl)
    values = values_for(data, t)
    code, record = c.store_all(tmpl, *host_record(t, values))
    if code == 0:
        assert t.pack(*values) == record
    else:
        with pytest.raises(tallow11.RecordError) as raised:
            t.pack(*values)
        assert raised.value.code == code


@given(template, st.data())
def test_unpack_matches_fetch_all_over_the_layout(tmpl, data):
    t = tallow11.Template(tmpl)
    assume(t.layout.stop == "end")
    record = t.pack(*values_for(data, t))
    cut = data.draw(st.integers(0, len(record)), label="bytes kept")
    record = record[:cut]
    layout = list(t.layout)
    # a fetch into a slot of several strings makes strings whose handles are the
    # implementation's choice: those templates are left to the round trip
    assume(all(i.slot_string == 0 for i in layout))
    slot_offsets = sorted({i.offset for i in layout if i.type == "$" and not i.fixed})
    code, host, slot_strings = c.fetch_all(tmpl, record, t.layout.host_record_size, slot_offsets)
    if code != 0:
        with pytest.raises(tallow11.RecordError) as raised:
            t.unpack(record)
        assert raised.value.code == code
        return
    got = t.unpack(record)
    strings = dict(zip(slot_offsets, slot_strings))
    for item, value in zip(layout, got):
        field = host[item.offset:item.offset + item.size]
        if item.type == "$" and not item.fixed:
            assert value == strings[item.offset]
        elif item.type == "$":
            assert value == field
        else:
            assert number_bytes(item, value) == field, item


@given(template, st.data())
def test_pack_and_unpack_round_trip(tmpl, data):
    t = tallow11.Template(tmpl)
    assume(t.layout.stop == "end")
    values = values_for(data, t)
    padded = [v.ljust(i.width, b" ") if i.fixed else v for i, v in zip(t.layout, values)]
    assert [canonical(v) for v in t.unpack(t.pack(*values))] == [canonical(v) for v in padded]


def fetch_type(t, n):
    """The type code SS_FETCHITEM and SS_STOREITEM take for item n."""
    kind = t.item_type(n)[:1]
    return kind or "%"


@given(template, st.data())
def test_get_matches_fetch_item(tmpl, data):
    t = tallow11.Template(tmpl)
    assume(t.layout.stop == "end")
    record = t.pack(*values_for(data, t))
    record = record[:data.draw(st.integers(0, len(record)), label="bytes kept")]
    for n in range(0, t.items + 2):
        code, fetched = c.fetch_item(tmpl, record, n, fetch_type(t, n))
        if code != 0:
            with pytest.raises(tallow11.RecordError) as raised:
                t.get(record, n)
            assert raised.value.code == code
        elif fetched is None:
            with pytest.raises(IndexError):
                t.get(record, n)
        else:
            item = t.layout[n - 1]
            value = t.get(record, n)
            assert (value if item.type == "$" else number_bytes(item, value)) == fetched


@given(template, st.data())
def test_set_matches_store_item(tmpl, data):
    t = tallow11.Template(tmpl)
    assume(t.layout.stop == "end" and t.items > 0)
    values = values_for(data, t)
    record = data.draw(st.sampled_from([b"", t.pack(*values)]), label="record")
    record = record[:data.draw(st.integers(0, len(record)), label="bytes kept")]
    n = data.draw(st.integers(1, t.items), label="n")
    item = t.layout[n - 1]
    value = data.draw(value_of(item), label="value")
    raw = value if item.type == "$" else number_bytes(item, value)
    code, stored = c.store_item(tmpl, record, n, fetch_type(t, n), raw)
    if code != 0:
        with pytest.raises(tallow11.RecordError) as raised:
            t.set(record, n, value)
        assert raised.value.code == code
    elif c.fetch_item(tmpl, stored, n, fetch_type(t, n))[1] is None:
        with pytest.raises(IndexError):  # the record ends before the item
            t.set(record, n, value)
    else:
        assert t.set(record, n, value) == stored


def test_documented_layout():
    t = tallow11.Template("%$*5$")
    assert [(i.number, i.type, i.fixed, i.width, i.offset, i.size) for i in t.layout] == [
        (1, "%", False, 0, 0, 2), (2, "$", True, 5, 2, 5), (3, "$", False, 0, 7, 4)]
    assert t.layout.host_record_size == 11
    assert t.layout[-1] == t.layout[2]
    with pytest.raises(IndexError):
        t.layout[3]
    slot = tallow11.Template("R2A3$").layout
    assert [(i.offset, i.slot_string, i.piece) for i in slot] == [
        (0, 0, 1), (0, 1, 1), (0, 2, 1), (4, 0, 2), (4, 1, 2), (4, 2, 2)]


def test_layout_of_a_template_that_stops_early():
    layout = tallow11.Template("%&Q#").layout
    assert (len(layout), layout.stop, layout.stop_offset) == (2, "bad character", 2)
    assert tallow11.Template("R2 %").layout.stop == "pending number"


@pytest.mark.parametrize("text, valid", [
    ("%&", True), ("", True), ("%R5", True), ("Q", False), ("R%Z", False), ("%&Q#", False), ("R2 %", False),
])
def test_valid_says_whether_the_whole_template_was_read(text, valid):
    t = tallow11.Template(text)
    assert t.valid is valid
    assert t.valid == (t.layout.stop == "end")


def test_an_item_after_a_fault_in_the_template_is_a_record_error():
    t = tallow11.Template("%Q%")
    assert t.get(b"\x01\x00\x02\x00", 1) == 1  # the items before the fault answer
    for call in (lambda: t.get(b"\x01\x00\x02\x00", 2), lambda: t.set(b"\x01\x00", 2, 5),
                 lambda: tallow11.Template("Q").set(b"", 1, 5)):
        with pytest.raises(tallow11.RecordError, match="stops at byte [01]: 'Q' is no part of a template") as raised:
            call()
        assert raised.value.code == -1


def test_records_over_the_item_limit_name_it():
    big = b"\x00" * 40004
    for call in (lambda: tallow11.Template("$").get(big, 1), lambda: tallow11.Template("$").set(big, 1, "x")):
        with pytest.raises(tallow11.RecordError, match="40004 bytes; items are fetched and stored only in record "
                                                        "strings of at most 32767") as raised:
            call()
        assert raised.value.code == 502



def test_a_record_of_every_type():
    t = tallow11.Template("%&!#@$$*4")
    values = (-7, 70000, 1.5, -2.25, Decimal("-12.3456"), "héllo", "ab")
    record = t.pack(*values)
    assert record[:2] == struct.pack("<h", -7)
    assert t.unpack(record) == values[:-1] + ("ab  ",)
    assert t.get(record, 5) == Decimal("-12.3456")
    assert t.unpack(t.set(record, 6, "x")) == (-7, 70000, 1.5, -2.25, Decimal("-12.3456"), "x", "ab  ")


def test_strings_come_back_in_the_template_kind():
    record = tallow11.Template("$").pack(b"\xff")
    assert tallow11.Template(b"$").unpack(record) == (b"\xff",)
    escaping = tallow11.Template("$", errors="surrogateescape")
    assert escaping.unpack(record) == ("\udcff",)
    assert escaping.pack("\udcff") == record


def test_a_slot_takes_its_strings_one_per_item():
    t = tallow11.Template("A3$")
    assert t.unpack(t.pack("a", "", "ccc")) == ("a", "", "ccc")


@pytest.mark.parametrize("call, code", [
    (lambda: tallow11.Template("%$").unpack(b"\x01\x00\x05"), 503),
    (lambda: tallow11.Template("$").unpack(b"\x09\x00ab"), 504),
    (lambda: tallow11.Template("%%").unpack(b"\x01\x00\x02"), -2),
    (lambda: tallow11.Template("%Q").pack(1), -1),
    (lambda: tallow11.Template("R2 %").pack(1, 2), -1),
    (lambda: tallow11.Template("%" * 256).pack(*[0] * 256), -1),
    (lambda: tallow11.Template("$%").get(b"\x09\x00ab", 2), 502),
    (lambda: tallow11.Template("!").get(b"\x01", 1), 502),
    (lambda: tallow11.Template("R2").set(b"", 1, 1), -1),
])
def test_record_errors_carry_their_code(call, code):
    with pytest.raises(tallow11.RecordError) as raised:
        call()
    assert raised.value.code == code
    assert str(raised.value) == tallow11.result_text(code)
    assert isinstance(raised.value, ValueError)


@pytest.mark.parametrize("call, message", [
    (lambda: tallow11.Template("%%").pack(1), "2 items, 1 values"),
    (lambda: tallow11.Template("$*2").pack("abc"), ""),
    (lambda: tallow11.Template("$").pack("x" * 65536), "65535"),
    (lambda: tallow11.Template("$").unpack(b"\0" * 65536), "65535"),
    (lambda: tallow11.Template("x" * 65536), "65535"),
])
def test_bad_values_are_value_errors(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_get_and_set_of_a_missing_item_are_index_errors():
    t = tallow11.Template("%%")
    with pytest.raises(IndexError):
        t.set(b"", 3, 1)
    with pytest.raises(IndexError):
        t.get(b"\x01\x00", 2)  # the record ends before it


def test_pack_and_unpack_call_forms():
    t = tallow11.Template("%&!#$")
    values = (1, -2, 0.5, 2.25, "x")
    rec = t.pack(*values)
    assert t.unpack(rec) == t.unpack(record=rec) == t.unpack(bytearray(rec)) == t.unpack(memoryview(rec)) == values
    # values of subclasses, and ints for reals, take the checked conversion and agree
    assert t.pack(True, 2**31 - 1, 1, 2, b"x") == t.pack(1, 2**31 - 1, 1.0, 2.0, "x")

    class Sub(tallow11.Template):
        pass

    assert Sub("%").unpack(Sub("%").pack(7)) == (7,)
    for call in (lambda: t.unpack(), lambda: t.unpack(rec, rec), lambda: t.unpack(data=rec),
                 lambda: t.unpack(rec, record=rec), lambda: t.pack(*values[:4], x="x"),
                 lambda: tallow11.Template.__new__(tallow11.Template).pack(1),
                 lambda: tallow11.Template.__new__(tallow11.Template).unpack(b"")):
        with pytest.raises(TypeError):
            call()
    with pytest.raises(OverflowError, match="item 2"):
        t.pack(1, 2**31, 0.5, 2.25, "x")
    with pytest.raises(OverflowError, match="single"):
        tallow11.Template("!").pack(1e39)


def test_records_must_be_bytes():
    with pytest.raises(TypeError, match="bytes"):
        tallow11.Template("%").unpack("\x01\x00")


def test_templates_and_errors_pickle():
    import pickle
    t = pickle.loads(pickle.dumps(tallow11.Template("%$")))
    assert t.unpack(t.pack(1, "a")) == (1, "a")
    e = pickle.loads(pickle.dumps(tallow11.RecordError(504, offset=10)))
    assert (e.code, str(e), e.offset) == (504, "string runs past the record", 10)


def test_templates_are_equal_and_hash_alike_by_their_bytes():
    a, b = tallow11.Template("%$*5$"), tallow11.Template("%$*5$")
    assert a is not b and a == b and hash(a) == hash(b)
    assert len({a, b, tallow11.Template("%$")}) == 2
    assert {a: 1}[b] == 1
    assert tallow11.Template(b"%$*5$") == tallow11.Template(b"%$*5$")
    # different bytes, or a str and a bytes template (which give back different kinds)
    assert a != tallow11.Template("%$*5&")
    assert a != tallow11.Template(b"%$*5$")
    assert a != "%$*5$" and not (a == b"%$*5$")
    import pickle
    assert pickle.loads(pickle.dumps(a)) == a


def test_layout_iterates_over_every_item():
    layout = tallow11.Template("R3A2%&").layout
    assert [i.number for i in iter(layout)] == list(range(1, 8))
    assert list(tallow11.Template("").layout) == []
