"""str is text of characters, bytes are bytes: the text functions on str against Python's
own str operations, the byte rules unchanged for bytes, and the codecs of Template for
the strings of records."""

import pickle

import pytest
from hypothesis import given, strategies as st

import tallow11

# text of 1- to 4-byte characters, combining marks among them, never a lone surrogate
chars = st.text(st.characters(blacklist_categories=("Cs",)), max_size=30)
one_char = st.characters(blacklist_categories=("Cs",))


@pytest.mark.parametrize("call, want", [
    (lambda: tallow11.reverse("héllo"), "olléh"),
    (lambda: tallow11.proper("élan"), "Élan"),
    (lambda: tallow11.ljustify("ab", 5, "€"), "ab€€€"),
    (lambda: tallow11.strip_out("naïve é", "é"), "naïve "),
    (lambda: tallow11.find_delimiter("café,bar", ",", 1), 5),
    (lambda: tallow11.tell_field("café,bar", ",", 5), -1),
    (lambda: tallow11.translate("€10 and £5", "€£", "EL"), "E10 and L5"),
    (lambda: tallow11.leave_only("a€b😀", "😀€"), "€😀"),
    # the same calls on bytes keep the byte rules of the exports
    (lambda: tallow11.reverse("héllo".encode()), "héllo".encode()[::-1]),
    (lambda: tallow11.find_delimiter("café,bar".encode(), b",", 1), 6),
    (lambda: tallow11.proper("élan".encode()), "éLan".encode()),

])
def test_str_counts_characters_and_bytes_count_bytes(call, want):
    assert call() == want


@given(chars)
def test_whole_text_functions_agree_with_str(s):
    assert tallow11.reverse(s) == s[::-1]
    assert tallow11.trim(s) == " ".join(w for w in s.split(" ") if w)
    for result in (tallow11.proper(s), tallow11.reverse(s)):
        result.encode("utf-8")  # valid: no lone surrogate


@given(chars, st.integers(0, 40), one_char)
def test_justify_agrees_with_str_where_the_rules_meet(s, width, fill):
    if len(s) <= width:
        assert tallow11.ljustify(s, width, fill) == s.ljust(width, fill)
        assert tallow11.rjustify(s, width, fill) == s.rjust(width, fill)
    else:
        assert tallow11.ljustify(s, width, fill) == s[:width]
        assert tallow11.rjustify(s, width, fill) == s[len(s) - width:]


@given(chars, chars, st.data())
def test_sets_and_translation_agree_with_str(s, members, data):
    assert tallow11.strip_out(s, members) == "".join(c for c in s if c not in members)
    assert tallow11.leave_only(s, members) == "".join(c for c in s if c in members)
    to = data.draw(st.text(st.characters(blacklist_categories=("Cs",)), min_size=len(members), max_size=len(members)))
    table = {}
    for f, t in zip(members, to):
        table.setdefault(ord(f), t)
    assert tallow11.translate(s, members, to) == s.translate(table)


@given(chars, st.sampled_from([",", "→", "😀", "é,"]))
def test_positions_agree_with_str_find(s, d):
    assert tallow11.find_delimiter(s, d, 1) == s.find(d) + 1


def test_translate_of_sets_of_different_lengths_in_characters_is_a_value_error():
    with pytest.raises(ValueError, match="from_chars and to_chars differ in length"):
        tallow11.translate("é", "é", "ab")  # 2 bytes each, but 1 and 2 characters


def test_an_escaped_byte_is_no_character():
    s = b"caf\xe9".decode("utf-8", "surrogateescape")
    with pytest.raises(UnicodeEncodeError) as refused:
        tallow11.proper(s)
    assert refused.value.start == 3
    assert tallow11.field(s, ",", 1) == s  # the field functions keep every byte


@pytest.mark.parametrize("encoding, text, stored", [
    ("cp1252", "café €5", b"caf\xe9 \x805"),
    ("latin-1", "naïve", b"na\xefve"),
    ("utf-8", "naïve", "naïve".encode()),
    ("cp437", "½ñ", b"\xab\xa4"),
])
def test_template_strings_round_trip_through_a_code_page(encoding, text, stored):
    t = tallow11.Template("%$$*8", encoding=encoding)
    record = t.pack(1, text, text)
    assert record[4:4 + len(stored)] == stored
    assert t.unpack(record) == (1, text, text + " " * (8 - len(stored)))
    assert t.get(record, 2) == text
    assert t.unpack(t.set(record, 2, "x")) == (1, "x", text + " " * (8 - len(stored)))
    assert list(t.iter_unpack(tallow11.pack_stream([record]))) == [t.unpack(record)]
    assert pickle.loads(pickle.dumps(t)).unpack(record) == t.unpack(record)
    assert tallow11.Template(b"$", encoding=encoding).unpack(t.pack(0, text, "")[2:]) == (stored,)


def test_undecodable_strings_are_unicode_errors_naming_the_item():
    t = tallow11.Template("%$")
    with pytest.raises(UnicodeDecodeError, match=r"unpack\(\): item 2"):
        t.unpack(b"\x01\x00\x02\x00\xe9x")
    with pytest.raises(UnicodeDecodeError, match=r"get\(\): item 2"):
        t.get(b"\x01\x00\x02\x00\xe9x", 2)
    with pytest.raises(UnicodeEncodeError, match=r"pack\(\): item 2"):
        tallow11.Template("%$", encoding="latin-1").pack(1, "€")
    assert tallow11.Template("%$", errors="replace").unpack(b"\x01\x00\x02\x00\xe9x") == (1, "\ufffdx")


def test_an_unknown_codec_is_a_lookup_error():
    with pytest.raises(LookupError):
        tallow11.Template("$", encoding="no-such-codec")
    with pytest.raises(LookupError):
        tallow11.Template("$", errors="no-such-handler")
    t = tallow11.Template("$", encoding="Latin-1")
    assert (t.encoding, t.errors) == ("iso8859-1", "strict")
    assert repr(t) == "Template('$', encoding='iso8859-1')"
