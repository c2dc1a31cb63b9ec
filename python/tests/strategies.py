"""Generated inputs for the differential tests: short byte strings over an alphabet that
makes delimiters, spaces, case and zero bytes meet often."""

from hypothesis import strategies as st

ALPHABET = b",;: aAbBzZ\x00\x09\n\xff."

text = st.binary(max_size=24).map(lambda b: bytes(ALPHABET[x % len(ALPHABET)] for x in b))
wide_text = st.one_of(text, st.binary(max_size=40))
delimiter = st.one_of(st.sampled_from([b",", b"::", b"a", b" ", b"\x00", b"", b",,", b"aA"]), text)
small_number = st.integers(min_value=-4, max_value=12)
number16 = st.one_of(small_number, st.integers(min_value=-32768, max_value=32767))
