"""The names other programs call: every function and method takes its arguments by the
keywords the package's interface names, with the documented defaults."""

from decimal import Decimal

import pytest

import tallow11 as t

T = t.Template(template="%$")
REC = T.pack(1, "a")


@pytest.mark.parametrize("call, expected", [
    (lambda: t.field(source="a,b", delimiter=",", n=2), "b"),
    (lambda: t.count_fields(source="a,b", delimiter=","), 2),
    (lambda: t.count_delimiters(source="a,b", delimiter=","), 1),
    (lambda: t.find_delimiter(source="a,b", delimiter=",", n=1), 2),
    (lambda: t.tell_field(source="a,b", delimiter=",", position=3), 2),
    (lambda: t.find_field(source="a,B", delimiter=",", text="b", mode="whole", ignore_case=True, start=1), 2),
    (lambda: t.find_field("a,b", ",", "b"), 2),
    (lambda: t.put_field(source="a,b", delimiter=",", n=1, value="x"), "x,b"),
    (lambda: t.insert_field(source="a,b", delimiter=",", n=1, value="x"), "x,a,b"),
    (lambda: t.remove_field(source="a,b", delimiter=",", n=1), "b"),
    (lambda: t.replace_delimiters(source="a,b", old=",", new=";"), "a;b"),
    (lambda: t.trim(s=" a "), "a"),
    (lambda: t.proper(s="ab"), "Ab"),
    (lambda: t.reverse(s="ab"), "ba"),
    (lambda: t.ljustify(s="a", width=3, fill="*"), "a**"),
    (lambda: t.rjustify(s="a", width=3), "  a"),
    (lambda: t.cjustify(s="a", width=3, fill="-"), "-a-"),
    (lambda: t.strip_out(s="abc", chars="b"), "ac"),
    (lambda: t.leave_only(s="abc", chars="b"), "b"),
    (lambda: t.translate(s="abc", from_chars="a", to_chars="x"), "xbc"),
    (lambda: t.fields(lines=["a,b"], delimiter=",", n=2), ["b"]),
    (lambda: t.count_fields(["a,b"], ","), [2]),
    (lambda: T.item_type(n=1), "%"),
    (lambda: T.unpack(record=REC), (1, "a")),
    (lambda: T.get(record=REC, n=2), "a"),
    (lambda: T.unpack(T.set(record=REC, n=1, value=5)), (5, "a")),
    (lambda: list(T.iter_unpack(data=t.pack_stream(records=[REC]))), [(1, "a")]),
    (lambda: t.Template("@").unpack(t.Template("@").pack(Decimal("1.5"))), (Decimal("1.5000"),)),
    (lambda: (T.items, T.pieces, len(T.layout)), (2, 2, 2)),
    (lambda: t.RecordError(502).code, 502),
])
def test_the_interface_by_its_names(call, expected):
    assert call() == expected
