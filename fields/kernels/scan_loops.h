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
// The vectors of places cover the text whole, the last one ending at its last place
// (overlapping the one before); a text shorter than one vector is scanned byte by byte.
// Loads never reach outside the text. This header includes nothing but type headers and
// declarations, and
// every function is a member of Loops<V>, instantiated by each file with a V of internal
// linkage: no code compiled for one instruction set can stand in for another's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fields/kernels/scan_variants.h"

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
    // last byte (a longer one) in every byte of a vector. Only the vectors it fills are
    // read, and no byte outside the pattern.
    struct Pattern {
        const char *bytes;
        std::size_t m;
        bool whole;  // compared whole, m <= kShort
        Reg at[kShort];

        // at[1] is the second byte of a short pattern (unused for one byte), the last of a
        // longer one.
        Pattern(const char *p, std::size_t len) noexcept
            : bytes(p), m(len), whole(len <= kShort),
              at{V::splat(p[0]), V::splat(!whole ? p[len - 1] : len > 1 ? p[1] : p[0])} {
            for (std::size_t j = 2; whole && j < m; ++j) at[j] = V::splat(p[j]);
        }

        // The places among kWidth from `text`: 0xFF where the whole pattern stands (a
        // short one) or where its first and last bytes do (a longer one). The caller
        // keeps m - 1 + kWidth bytes readable from `text`.
        Reg places(const char *text) const noexcept {
            Reg found = V::eq(V::load(text), at[0]);
            if (!whole) return V::both(found, V::eq(V::load(text + m - 1), at[1]));
            for (std::size_t j = 1; j < m; ++j) found = V::both(found, V::eq(V::load(text + j), at[j]));
            return found;
        }

        // Whether a place that `places` marks is an occurrence.
        bool confirmed(const char *place) const noexcept {
            return whole || same_bytes(place + 1, bytes + 1, m - 2);
        }
    };

    // Visits the occurrences byte by byte, from the left, each only after the end of the
    // one before: visit(offset) for each, until it returns false. For texts too short
    // for one vector of places.
    template <typename Visit>
    static void walk_bytes(const char *text, std::size_t n, const char *pat, std::size_t m, Visit visit) noexcept {
        for (std::size_t at = 0; at + m <= n;) {
            if (text[at] != pat[0] || !same_bytes(text + at + 1, pat + 1, m - 1)) {
                ++at;
            } else {
                if (!visit(at)) return;
                at += m;
            }
        }
    }

    // Whether the text holds at least one vector of places for a pattern of m bytes.
    static bool fits_a_vector(std::size_t n, std::size_t m) noexcept { return n >= m - 1 + V::kWidth; }

    // Calls each(base, bits) for vectors of places that together cover every place from 0
    // to n - m once: whole vectors, the last one ending at the last place, its bits of
    // places already covered cleared. Stops when each returns false. The text fits a vector.
    template <typename Places, typename Each>
    static void each_vector(const char *text, std::size_t n, std::size_t m, std::size_t from, Places places,
                            Each each) noexcept {
        const std::size_t last = n - (m - 1) - V::kWidth;  // the base of the last vector
        for (std::size_t at = from;; at += V::kWidth) {
            std::size_t base = at < last ? at : last;
            std::uint32_t bits = V::bits(places(text + base));
            if (base != at) bits &= ~std::uint32_t{0} << (at - base);
            if (!each(base, bits) || base == last) return;
        }
    }

    // Offset of the first occurrence, or kNone.
    template <typename Places, typename Confirmed>
    static std::size_t first_confirmed(const char *text, std::size_t n, std::size_t m, Places places,
                                       Confirmed confirmed) noexcept {
        std::size_t found = kNone;
        each_vector(text, n, m, 0, places, [&](std::size_t base, std::uint32_t bits) {
            for (; bits != 0; bits &= bits - 1) {
                std::size_t pos = base + static_cast<std::size_t>(__builtin_ctz(bits));
                if (confirmed(text + pos)) return found = pos, false;
            }
            return true;
        });
        return found;
    }

    static std::size_t find(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
        if (m > n) return kNone;
        std::size_t found = kNone;
        if (!fits_a_vector(n, m)) {
            walk_bytes(text, n, pat, m, [&](std::size_t at) { return found = at, false; });
            return found;
        }
        if (m == 1) {
            const Reg want = V::splat(pat[0]);
            return first_confirmed(
                text, n, 1, [&](const char *at) { return V::eq(V::load(at), want); }, [](const char *) { return true; });
        }
        const Pattern p(pat, m);
        return first_confirmed(
            text, n, m, [&](const char *at) { return p.places(at); }, [&](const char *at) { return p.confirmed(at); });
    }

    // Visits the occurrences from the left, each only after the end of the one before:
    // visit(offset) for each, until it returns false.
    template <typename Visit>
    static void walk(const char *text, std::size_t n, const Pattern &p, Visit visit) noexcept {
        if (!fits_a_vector(n, p.m)) return walk_bytes(text, n, p.bytes, p.m, visit);
        std::size_t allowed = 0;  // no occurrence may begin before `allowed`
        each_vector(text, n, p.m, 0, [&](const char *at) { return p.places(at); }, [&](std::size_t base, std::uint32_t bits) {
            if (allowed > base) bits &= allowed - base >= 32 ? 0 : ~std::uint32_t{0} << (allowed - base);
            for (; bits != 0; bits &= bits - 1) {
                std::size_t pos = base + static_cast<std::size_t>(__builtin_ctz(bits));
                if (pos < allowed || !p.confirmed(text + pos)) continue;
                if (!visit(pos)) return false;
                allowed = pos + p.m;
            }
            return true;
        });
    }

    // The places that `places` marks, each an occurrence (a short pattern that cannot
    // overlap itself, or one byte): counted in byte counters a vector at a time (each
    // counter holds at most 255 before the counters are summed), the last vector by its
    // bits. The text fits a vector.
    template <typename Places>
    static std::size_t count_marked(const char *text, std::size_t n, std::size_t m, Places places) noexcept {
        const std::size_t last = n - (m - 1) - V::kWidth;
        std::size_t count = 0, at = 0;
        while (at < last) {
            Reg counters = V::zero();
            for (std::size_t stop = at + 255 * V::kWidth; at < last && at < stop; at += V::kWidth)
                counters = V::minus(counters, places(text + at));
            count += V::sum(counters);
        }
        each_vector(text, n, m, at, places, [&](std::size_t, std::uint32_t bits) {
            count += static_cast<std::size_t>(__builtin_popcount(bits));
            return true;
        });
        return count;
    }

    // Offset of the k-th (k >= 1) of the places that `places` marks, or kNone: counted
    // eight vectors at a time in byte counters up to the eight that hold the k-th, then a
    // vector at a time. The text fits a vector.
    template <typename Places>
    static std::size_t nth_marked(const char *text, std::size_t n, std::size_t m, std::size_t k,
                                  Places places) noexcept {
        const std::size_t last = n - (m - 1) - V::kWidth;
        std::size_t at = 0;
        for (; at + 8 * V::kWidth <= last; at += 8 * V::kWidth) {
            Reg counters = V::zero();
            for (std::size_t i = 0; i < 8; ++i) counters = V::minus(counters, places(text + at + i * V::kWidth));
            std::size_t here = V::sum(counters);
            if (here >= k) break;
            k -= here;
        }
        std::size_t found = kNone;
        each_vector(text, n, m, at, places, [&](std::size_t base, std::uint32_t bits) {
            auto here = static_cast<std::size_t>(__builtin_popcount(bits));
            if (here < k) return k -= here, true;
            while (--k != 0) bits &= bits - 1;
            found = base + static_cast<std::size_t>(__builtin_ctz(bits));
            return false;
        });
        return found;
    }

    static std::size_t count(const char *text, std::size_t n, const char *pat, std::size_t m) noexcept {
        if (m > n) return 0;
        std::size_t count = 0;
        auto tally = [&](std::size_t) { return ++count, true; };
        if (!fits_a_vector(n, m)) {
            walk_bytes(text, n, pat, m, tally);
            return count;
        }
        if (m == 1) {
            const Reg want = V::splat(pat[0]);
            return count_marked(text, n, 1, [&](const char *at) { return V::eq(V::load(at), want); });
        }
        const Pattern p(pat, m);
        if (p.whole && !overlaps_itself(pat, m))
            return count_marked(text, n, m, [&](const char *at) { return p.places(at); });
        walk(text, n, p, tally);
        return count;
    }

    static std::size_t nth(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t k) noexcept {
        if (m > n) return kNone;
        std::size_t kth = kNone;
        auto kth_one = [&](std::size_t at) {
            if (--k != 0) return true;
            kth = at;
            return false;
        };
        if (!fits_a_vector(n, m)) {
            walk_bytes(text, n, pat, m, kth_one);
            return kth;
        }
        if (m == 1) {
            const Reg want = V::splat(pat[0]);
            return nth_marked(text, n, 1, k, [&](const char *at) { return V::eq(V::load(at), want); });
        }
        const Pattern p(pat, m);
        if (p.whole && !overlaps_itself(pat, m))
            return nth_marked(text, n, m, k, [&](const char *at) { return p.places(at); });
        walk(text, n, p, kth_one);
        return kth;
    }

    // Field k (k >= 1) among places that `places` marks, each an occurrence that cannot
    // overlap the next: the vectors before the field's start are passed over by counting
    // their bits, and the field's end is the next bit after its start. The text fits a
    // vector.
    template <typename Places>
    static FieldSpan field_marked(const char *text, std::size_t n, std::size_t m, std::size_t k,
                                  Places places) noexcept {
        std::size_t before = k - 1;  // occurrences still to pass before the field starts
        std::size_t start = before == 0 ? 0 : kNone, stop = kNone;
        each_vector(text, n, m, 0, places, [&](std::size_t base, std::uint32_t bits) {
            if (start == kNone) {
                auto here = static_cast<std::size_t>(__builtin_popcount(bits));
                if (here < before) return before -= here, true;
                while (--before != 0) bits &= bits - 1;
                start = base + static_cast<std::size_t>(__builtin_ctz(bits)) + m;
                bits &= bits - 1;  // the occurrences after the one that opens the field
            }
            if (bits == 0) return true;
            stop = base + static_cast<std::size_t>(__builtin_ctz(bits));
            return false;
        });
        if (start == kNone) return {kNone, kNone};
        return {start, stop == kNone ? n : stop};
    }

    // Field k in one pass: one byte, or a short pattern that cannot overlap itself, by
    // field_marked; any other pattern by visiting its occurrences from the left up to the
    // one that ends the field.
    static FieldSpan field(const char *text, std::size_t n, const char *pat, std::size_t m, std::size_t k) noexcept {
        if (m > n) return {k == 1 ? 0 : kNone, n};
        if (m == 1 && fits_a_vector(n, 1)) {
            const Reg want = V::splat(pat[0]);
            return field_marked(text, n, 1, k, [&](const char *at) { return V::eq(V::load(at), want); });
        }
        const Pattern p(pat, m);
        if (p.whole && fits_a_vector(n, m) && !overlaps_itself(pat, m))
            return field_marked(text, n, m, k, [&](const char *at) { return p.places(at); });
        std::size_t seen = 0, start = k == 1 ? 0 : kNone, stop = kNone;
        walk(text, n, p, [&](std::size_t at) {
            if (start != kNone) return stop = at, false;
            if (++seen == k - 1) start = at + m;
            return true;
        });
        if (start == kNone) return {kNone, kNone};
        return {start, stop == kNone ? n : stop};
    }

    // Bytes equal to any of four, marked in blocks of 64: the stops of a scanner that
    // looks for several bytes at once (a CSV reader's quote, delimiter, CR and LF).
    struct AnyOfFour {
        Reg at[4];

        explicit AnyOfFour(const char bytes[4]) noexcept
            : at{V::splat(bytes[0]), V::splat(bytes[1]), V::splat(bytes[2]), V::splat(bytes[3])} {}

        // Bit i set where byte i of the 64 at `p` is one of the four; all 64 are read.
        std::uint64_t marks64(const char *p) const noexcept {
            std::uint64_t marks = 0;
            for (std::size_t k = 0; k < 64; k += V::kWidth) {
                const Reg bytes = V::load(p + k);
                const Reg hit = V::either(V::either(V::eq(bytes, at[0]), V::eq(bytes, at[1])),
                                          V::either(V::eq(bytes, at[2]), V::eq(bytes, at[3])));
                marks |= std::uint64_t{V::bits(hit)} << k;
            }
            return marks;
        }
    };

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
        if (!fits_a_vector(n, 1)) {
            for (std::size_t at = 0; at < n; ++at) out[at] = text[at] == from ? to : text[at];
            return;
        }
        const Reg old_byte = V::splat(from), new_byte = V::splat(to);
        // The last vector ends at the last byte and rewrites a few bytes already written,
        // with the same values.
        for (std::size_t at = 0;; at += V::kWidth) {
            std::size_t base = at < n - V::kWidth ? at : n - V::kWidth;
            Reg bytes = V::load(text + base);
            Reg hit = V::eq(bytes, old_byte);
            V::store(out + base, V::either(V::both(hit, new_byte), V::but(hit, bytes)));
            if (base == n - V::kWidth) return;
        }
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
