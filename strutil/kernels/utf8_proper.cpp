/*
 * Puts text in proper case in one forward pass that reads at `i` and writes at `w`. ASCII bytes
 * are handled by arithmetic alone; other characters are decoded, classified and mapped through
 * utf8proc, then encoded again. Both branches share `word_start`, so a word may mix ASCII and
 * other letters.
 */
#include "strutil/kernels/utf8_proper.h"

#include <utf8proc.h>

#include <cstdint>

#include "strutil/kernels/utf8_text.h"

namespace tallow::strutil {
namespace {

// The byte rule's eight word separators.
bool is_ascii_separator(std::uint8_t c) noexcept {
    switch (c) {
    case ' ': case '.': case ',': case ';': case '/': case '\t': case '\n': case '\r': return true;
    default: return false;
    }
}

// Title case by Unicode's simple mapping. utf8proc maps sharp s (U+00DF) to capital
// sharp s (U+1E9E), which Unicode's simple mappings do not: sharp s stays.
utf8proc_int32_t title_case(utf8proc_int32_t c) noexcept { return c == 0xDF ? c : utf8proc_totitle(c); }

}  // namespace

std::size_t utf8_proper_case(std::string_view s, char *out) noexcept {
    bool word_start = true;
    std::size_t w = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c < 0x80) {
            if (c >= 'a' && c <= 'z') {
                if (word_start) c = static_cast<std::uint8_t>(c - 0x20);
                word_start = false;
            } else if (c >= 'A' && c <= 'Z') {
                if (!word_start) c = static_cast<std::uint8_t>(c + 0x20);
                word_start = false;
            } else if (is_ascii_separator(c)) {
                word_start = true;
            }
            out[w++] = static_cast<char>(c);
            ++i;
            continue;
        }
        Decoded d = decode_char(s.data() + i);
        auto cp = static_cast<utf8proc_int32_t>(d.code_point);
        utf8proc_category_t category = utf8proc_category(cp);
        // The range test relies on utf8proc numbering its letter categories consecutively, from LU
        // to LO; the separator test below relies on the same for ZS to ZP.
        if (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO) {
            cp = word_start ? title_case(cp) : utf8proc_tolower(cp);
            word_start = false;
        } else if (category >= UTF8PROC_CATEGORY_ZS && category <= UTF8PROC_CATEGORY_ZP) {
            word_start = true;
        }
        // `w` and `i` advance separately because a mapping can change the length: U+0250 takes two
        // bytes, its capital U+2C6F three.
        w += encode_char(static_cast<char32_t>(cp), out + w);
        i += d.length;
    }
    return w;
}

}  // namespace tallow::strutil
