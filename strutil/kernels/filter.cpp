#include "strutil/kernels/filter.h"

#include <array>
#include <bit>
#include <cstdint>

#include "strutil/kernels/vector_support.h"

namespace tallow::strutil {
namespace {

// Copies the bytes of `s` for which taken(byte) holds to `out` and returns how many
// there are. Every byte is written at the next free place, which advances only for a
// byte that is taken: no branch on membership, and never past byte i of `out`.
template <class Taken>
std::size_t gather(std::string_view s, char *out, Taken taken) noexcept {
    std::size_t m = 0;
    for (char c : s) {
        out[m] = c;
        m += taken(static_cast<std::uint8_t>(c)) ? 1u : 0u;
    }
    return m;
}

#ifdef TALLOW_STRUTIL_X86

// For each 8-bit mask, the positions of its set bits in order: the byte shuffle that
// packs the bytes a mask selects from 8 to the front.
constexpr std::array<std::array<std::uint8_t, 8>, 256> make_pack_shuffles() {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned k = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (mask & (1u << bit)) table[mask][k++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}
constexpr auto kPackShuffles = make_pack_shuffles();

// 16 bytes at a time: each byte's membership from the set's bit rows (two shuffles on
// the low nibble pick the row, a third on the high nibble the bit), then the members of
// each 8-byte half packed with one shuffle and stored whole. A store of 8 or 16 bytes
// at the write position, which never passes the read position, ends by byte i + 16 of
// `out`: within s.size() for every whole block. The tail goes byte by byte.
__attribute__((target("ssse3,popcnt"))) std::size_t gather_members_ssse3(std::string_view s, const ByteSet &taken,
                                                                  char *out) noexcept {
    const __m128i rows_low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taken.rows));
    const __m128i rows_high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taken.rows + 16));
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i row_index = _mm_set1_epi8(static_cast<char>(0x8F));
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i eight = _mm_set1_epi8(8);
    const char *src = s.data();
    std::size_t n = s.size(), i = 0, m = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        // A shuffle index with its top bit set gives 0: bytes from 0x80 read the high rows.
        __m128i index = _mm_and_si128(x, row_index);
        __m128i row = _mm_or_si128(_mm_shuffle_epi8(rows_low, index),
                                   _mm_shuffle_epi8(rows_high, _mm_xor_si128(index, top)));
        __m128i bit = _mm_shuffle_epi8(bits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(row, bit), bit)));
        if (mask == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + m), x);
            m += 16;
            continue;
        }
        if (mask == 0) continue;
        unsigned low = mask & 0xFF, high = mask >> 8;
        __m128i pack_low = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kPackShuffles[low].data()));
        __m128i pack_high = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kPackShuffles[high].data())), eight);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + m), _mm_shuffle_epi8(x, pack_low));
        m += static_cast<std::size_t>(std::popcount(low));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + m), _mm_shuffle_epi8(x, pack_high));
        m += static_cast<std::size_t>(std::popcount(high));
    }
    return m + gather(s.substr(i), out + m, [&](std::uint8_t c) { return taken.member[c] != 0; });
}

#endif

// The filter of a short text, with no table: each byte is looked up by a scan of `set`.
// Keeps the members when `keep`, the other bytes otherwise.
std::size_t gather_by_scan(std::string_view s, std::string_view set, bool keep, char *out) noexcept {
    return gather(s, out, [&](std::uint8_t c) { return (char_set_pos(c, set) != 0) == keep; });
}

}  // namespace

std::size_t gather_members(std::string_view s, const ByteSet &taken, char *out) noexcept {
#ifdef TALLOW_STRUTIL_X86
    if (s.size() >= 16 && has_ssse3_popcnt()) return gather_members_ssse3(s, taken, out);
#endif
    return gather(s, out, [&](std::uint8_t c) { return taken.member[c] != 0; });
}

std::size_t filter(std::string_view s, std::string_view set, bool keep, char *out) noexcept {
    if (s.size() < kCharSetTableLookups) return gather_by_scan(s, set, keep, out);
    ByteSet members = make_byte_set(set);
    return gather_members(s, keep ? members : complement(members), out);
}

}  // namespace tallow::strutil
