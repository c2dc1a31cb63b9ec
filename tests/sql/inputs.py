"""Generated inputs that the SQLite and the PostgreSQL tests both give their functions
and the C exports alike: field sources, delimiters and item values."""
import random

ALPHABET = b"ab,:;A "
DELIMITERS = [b",", b"::", b"a", b"", b",,"]


def sources(seed, count=300):
    """A few edge cases, then `count` random strings over ALPHABET, from `seed`."""
    rng = random.Random(seed)
    out = [b"", b",", b"a,b,c", b"a:::b", b",b,", b"Apple,banana,Cherry,apple pie"]
    for _ in range(count):
        out.append(bytes(rng.choice(ALPHABET) for _ in range(rng.randrange(0, 12))))
    return out


def item_value(rng, code):
    """A random value for an item of type `code`: an int, a float, ten-thousandths of
    currency, or bytes for a string."""
    return {"%": rng.randrange(-32768, 32768), "&": rng.randrange(-2**31, 2**31),
            "!": 0.5 * rng.randrange(-100, 100), "#": rng.random() * 1e6,
            "@": rng.randrange(-10**12, 10**12)}.get(code, bytes(rng.choice(b"xyz\0") for _ in range(rng.randrange(6))))


def currency_text(ten_thousandths):
    """A currency value as the exact decimal text with four places."""
    magnitude = abs(ten_thousandths)
    return ("-" if ten_thousandths < 0 else "") + f"{magnitude // 10000}.{magnitude % 10000:04d}"
