// The compare-and-mask scan, written once over a vector type V and compiled once for
// each instruction set (scan_sse2.cpp, scan_avx2.cpp). V gives:
//   V::kWidth               bytes in a vector (16 or 32)
//   V::Reg                  a vector; V::splat(byte), V::load(p) (unaligned), V::zero()
//   V::eq(a, b)             0xFF in each byte where a and b are equal, 0 elsewhere
//   V::both(a, b)           a AND b
//   V::bits(a)              bit i set where byte i of a is 0xFF
//   V::minus(a, b)          bytewise a - b
//   V::sum(a)               the sum of a's bytes, unsigned
//   V::either(a, b), V::but(a, b)   a OR b, (NOT a) AND b
//   V::store(p, a)          an unaligned store of kWidth bytes
// A pattern of up to kShort bytes is compared whole, one vector of places at a time: the
// result is a mask of its occurrences. A longer one is compared at its first and last
// byte, and the bytes between are then compared at each place where both match.
// Occurrences never overlap: where a short pattern cannot overlap itself (no proper start
// of it is also its end), every place in the mask is an occurrence; otherwise the places
// are taken from the left, each one only after the end of the one before.
// Loads never reach outside the text. This header includes nothing but type headers, and
// every function is a member of Loops<V>, instantiated by each file with a V of internal
// linkage: no code compiled for one instruction set can stand in for another's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallow::fields::scan_loops {

inline constexpr std::size_t kNone = ~std::size_t{0};
inline constexpr std::size_t kShort = 8;

template <typename V>
struct Loops {
    using Reg = typename V::Reg;

    // Whether the `len` bytes at a and b are equal.
    static bool same_bytes(const char *a, const char *b, std::size_t len) noexcept {
        if (len > 16) return __builtin_memcmp(a, b, len) == 0;
        for (std::size_t i = 0; i < len; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // Whether occurrences of the pattern can overlap: some proper start of it is also its end.
    static bool overlaps_itself(const char *pat, std::size_t m) noexcept {
        for (std::size_t b = 1; b < m; ++b)
            if (same_bytes(pat, pat + m - b, b)) return true;
        return false;
    }

    // A pattern prepared for the scan: each of its bytes (a short one) or its first and
    // last byte (a longer one) in every byte of a vector. Only the vectors it fills are read.
    struct Pattern {
        const char *bytes;
        std::size_t m;
        bool whole;  // compared whole, m <= kShort
        Reg at[kShort];

        Pattern(const char *p, std::size_t len) noexcept : bytes(p), m(len), whole(len <= kShort) {
            if (whole) {
                for (std::size_t j = 0; j < m; ++j) at[j] = V::splat(p[j]);
            } else {
                at[0] = V::splat(p[0]);
                at[1] = V::splat(p[m - 1]);
            }
        }

        // The places among kWidth from `text`: 0xFF where the whole pattern stands (a
        // short one) or where its first and last bytes do (a longer one). The caller
        // keeps m - 1 + kWidth bytes readable from `text`.
        Reg places(const char *text) const noexcept {
            if (!whole) return V::both(V::eq(V::load(text), at[0]), V::eq(V::load(text + m - 1), at[1]));
            Reg found = V::eq(V::load(text), at[0]);
            for (std::size_t j = 1; j < m; ++j) found = V::both(found, V::eq(V::load(text + j), at[j]));
            return found;
        }

        // Whether a place that `places` marks is an occurrence.
        bool confirmed(const char *place) const noexcept {
            return whole || same_bytes(place + 1, bytes + 1, m - 2);
        }

        // Whether the pattern stands at `place`, checked byte by byte.
        bool stands_at(const char *place) const noexcept { return same_bytes(place, bytes, m); }
    };

    // The first place from which a vector of places cannot be loaded whole: the scalar
    // tail starts there.
    static std::size_t vector_end(std::size_t n, std::size_t m) noexcept {
        return n >= m - 1 + V::kWidth ? n - (m - 1) - V::kWidth + 1 : 0;
    }

    // Offset of the first place of one byte, or kNone.
    static std::size_t find_byte(const char *text, std::size_t n, char c) noexcept {
        const Reg want = V::splat(c);
        const std::size_t end = vector_end(n, 1);
        std::size_t at = 0;
        for (; at < end; at += V::kWidth)
            if (std::uint32_t bits = V::bits(V::eq(V::load(text + at), want)); bits != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(bits));
        for (; at < n; ++at)
            if (text[at] == c) return at;
        return kNone;
    }

    static std::size_t find(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
        if (m > n) return kNone;
        if (m == 1) return find_byte(text, n, pat[0]);
        const Pattern p(pat, m);
        const std::size_t end = vector_end(n, m);
        std::size_t at = 0;
        for (; at < end; at += V::kWidth) {
            for (std::uint32_t bits = V::bits(p.places(text + at)); bits != 0; bits &= bits - 1) {
                std::size_t pos = at + static_cast<std::size_t>(__builtin_ctz(bits));
                if (p.confirmed(text + pos)) return pos;
            }
        }
        for (; at + m <= n; ++at)
            if (p.stands_at(text + at)) return at;
        return kNone;
    }

    // Visits the occurrences from the left, each only after the end of the one before:
    // visit(offset) for each, until it returns false. Returns whether every occurrence was
    // visited.
    template <typename Visit>
    static bool walk(const char *text, std::size_t n, const Pattern &p, Visit visit) noexcept {
        const std::size_t m = p.m, end = vector_end(n, m);
        std::size_t allowed = 0;  // no occurrence may begin before `allowed`
        std::size_t at = 0;
        for (; at < end; at += V::kWidth) {
            std::uint32_t bits = V::bits(p.places(text + at));
            if (allowed > at) bits &= allowed - at >= 32 ? 0 : ~((std::uint32_t{1} << (allowed - at)) - 1);
            for (; bits != 0; bits &= bits - 1) {
                std::size_t pos = at + static_cast<std::size_t>(__builtin_ctz(bits));
                if (pos < allowed || !p.confirmed(text + pos)) continue;
                if (!visit(pos)) return false;
                allowed = pos + m;
            }
        }
        for (at = allowed > at ? allowed : at; at + m <= n;) {
            if (p.stands_at(text + at)) {
                if (!visit(at)) return false;
                at += m;
            } else {
                ++at;
            }
        }
        return true;
    }

    // The places that `places` marks (each an occurrence: a short pattern that cannot
    // overlap itself, or one byte) counted in byte counters a vector at a time; each
    // counter holds at most 255 before the counters are summed. `stands_at` checks the
    // places of the scalar tail.
    template <typename Places, typename StandsAt>
    static std::size_t count_marked(const char *text, std::size_t n, std::size_t m, Places places,
                                    StandsAt stands_at) noexcept {
        const std::size_t end = vector_end(n, m);
        std::size_t count = 0, at = 0;
        while (at < end) {
            Reg counters = V::zero();
            for (std::size_t stop = at + 255 * V::kWidth; at < end && at < stop; at += V::kWidth)
                counters = V::minus(counters, places(text + at));
            count += V::sum(counters);
        }
        for (; at + m <= n; ++at) count += stands_at(text + at) ? 1 : 0;
        return count;
    }

    // Offset of the k-th (k >= 1) of the places that `places` marks, or kNone: counted
    // eight vectors at a time in byte counters up to the eight that hold the k-th, then a
    // vector at a time.
    template <typename Places, typename StandsAt>
    static std::size_t nth_marked(const char *text, std::size_t n, std::size_t m, std::size_t k, Places places,
                                  StandsAt stands_at) noexcept {
        const std::size_t end = vector_end(n, m);
        std::size_t at = 0;
        for (; at + 7 * V::kWidth < end; at += 8 * V::kWidth) {
            Reg counters = V::zero();
            for (std::size_t i = 0; i < 8; ++i) counters = V::minus(counters, places(text + at + i * V::kWidth));
            std::size_t here = V::sum(counters);
            if (here >= k) break;
            k -= here;
        }
        for (; at < end; at += V::kWidth) {
            std::uint32_t bits = V::bits(places(text + at));
            auto here = static_cast<std::size_t>(__builtin_popcount(bits));
            if (here < k) {
                k -= here;
                continue;
            }
            while (--k != 0) bits &= bits - 1;
            return at + static_cast<std::size_t>(__builtin_ctz(bits));
        }
        for (; at + m <= n; ++at)
            if (stands_at(text + at) && --k == 0) return at;
        return kNone;
    }

    static std::size_t count(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
        if (m > n) return 0;
        if (m == 1) {
            const Reg want = V::splat(pat[0]);
            return count_marked(
                text, n, 1, [&](const char *at) { return V::eq(V::load(at), want); },
                [&](const char *at) { return *at == pat[0]; });
        }
        const Pattern p(pat, m);
        if (p.whole && !overlaps_itself(pat, m))
            return count_marked(
                text, n, m, [&](const char *at) { return p.places(at); }, [&](const char *at) { return p.stands_at(at); });
        std::size_t count = 0;
        walk(text, n, p, [&](std::size_t) { return ++count, true; });
        return count;
    }

    static std::size_t nth(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t k) noexcept {
        if (m > n) return kNone;
        if (m == 1) {
            const Reg want = V::splat(pat[0]);
            return nth_marked(
                text, n, 1, k, [&](const char *at) { return V::eq(V::load(at), want); },
                [&](const char *at) { return *at == pat[0]; });
        }
        const Pattern p(pat, m);
        if (p.whole && !overlaps_itself(pat, m))
            return nth_marked(
                text, n, m, k, [&](const char *at) { return p.places(at); }, [&](const char *at) { return p.stands_at(at); });
        std::size_t kth = kNone;
        walk(text, n, p, [&](std::size_t at) {
            if (--k != 0) return true;
            kth = at;
            return false;
        });
        return kth;
    }

    // Copies `len` bytes to `out`; the place after them. Fields and delimiters are mostly
    // short: up to 16 bytes go as two overlapping fixed-size copies, inline.
    static char *put(char *out, const char *bytes, std::size_t len) noexcept {
        if (len >= 8 && len <= 16) {
            __builtin_memcpy(out, bytes, 8);
            __builtin_memcpy(out + len - 8, bytes + len - 8, 8);
        } else if (len >= 4 && len < 8) {
            __builtin_memcpy(out, bytes, 4);
            __builtin_memcpy(out + len - 4, bytes + len - 4, 4);
        } else if (len > 16) {
            __builtin_memcpy(out, bytes, len);
        } else {
            for (std::size_t i = 0; i < len; ++i) out[i] = bytes[i];
        }
        return out + len;
    }

    // Each byte `from` of a vector made `to`, the others kept: the one-byte replacement.
    static void replace_byte(const char *text, std::size_t n, char from, char to, char *out) noexcept {
        const Reg old_byte = V::splat(from), new_byte = V::splat(to);
        const std::size_t end = vector_end(n, 1);
        std::size_t at = 0;
        for (; at < end; at += V::kWidth) {
            Reg bytes = V::load(text + at);
            Reg hit = V::eq(bytes, old_byte);
            V::store(out + at, V::either(V::both(hit, new_byte), V::but(hit, bytes)));
        }
        for (; at < n; ++at) out[at] = text[at] == from ? to : text[at];
    }

    static void replace(const char *text, std::size_t n, const char *pat, std::size_t m, const char *with,
                        std::size_t w, char *out) noexcept {
        if (m == 1 && w == 1) return replace_byte(text, n, pat[0], with[0], out);
        std::size_t from = 0;
        if (m <= n) {
            const Pattern p(pat, m);
            walk(text, n, p, [&](std::size_t at) {
                out = put(put(out, text + from, at - from), with, w);
                from = at + m;
                return true;
            });
        }
        put(out, text + from, n - from);
    }
};

}  // namespace tallow::fields::scan_loops
