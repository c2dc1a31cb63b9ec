// The template language, read by one scanner that every record function shares.
//
// A template is read left to right, one character (with the digits behind it) at a time:
//   %  &  !  #  @  $  $*n   type codes (16/32-bit integer, single, double, currency,
//                           string, fixed-length string of width n)
//   R n  A n  (either case)  repeat and array prefixes of the next type code
//   X n  (either case)       ignored prefix
//   space, comma             separators, allowed only while no prefix number is pending
// n is the run of decimal digits behind the letter, read modulo 65536 (empty gives 0).
// Any other byte, NUL included, is a bad character. A type code with the prefixes since
// the previous type code is an entry; prefixes after the last type code are ignored.
//
// The readers differ only in where the template ends (the caller passes the bytes that
// count) and in what they make of a fault, an entry's counts and a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallow::record {

// One entry: a type code with its prefixes.
struct Entry {
    std::uint8_t code;     // '%', '&', '!', '#', '@' or '$'
    bool fixed;            // '$' written as "$*n"
    std::uint16_t width;   // n of "$*n"; 0 otherwise
    std::uint16_t repeat;  // R as written, 0 when absent
    std::uint16_t array;   // A as written, 0 when absent

    // R, or 1 when R is 0: the pieces the entry stands for (the slots of a '$' entry).
    std::uint16_t pieces() const noexcept { return repeat == 0 ? 1 : repeat; }
    // A, or 1 when A is 0: the items in each piece (the strings behind one '$' slot).
    std::uint16_t per_piece() const noexcept { return array == 0 ? 1 : array; }
    // pieces × per_piece modulo 65536: the entry's items; 0 when the product wraps.
    std::uint16_t count() const noexcept { return static_cast<std::uint16_t>(std::uint32_t{pieces()} * per_piece()); }
};

// The size of a numeric type code's item, 0 for any other byte.
inline constexpr struct NumericSizes {
    std::uint8_t size[256] = {};
    constexpr NumericSizes() {
        size[std::uint8_t{'%'}] = 2;
        size[std::uint8_t{'&'}] = size[std::uint8_t{'!'}] = 4;
        size[std::uint8_t{'#'}] = size[std::uint8_t{'@'}] = 8;
    }
} kNumericSizes{};

// True for the numeric type codes.
inline bool is_numeric(std::uint8_t code) noexcept { return kNumericSizes.size[code] != 0; }

// The bytes an item of this type code takes in a record string: 2 for '%', 4 for '&'
// and '!', 8 for '#' and '@', 2 (the length word alone) for strings of either kind.
inline std::uint16_t item_size(std::uint8_t code) noexcept {
    std::uint8_t size = kNumericSizes.size[code];
    return size != 0 ? size : 2;
}

enum class Step : std::uint8_t {
    Prefix,  // a prefix or a separator was read; no entry is complete yet
    Entry,   // a type code completed an entry: see entry()
    Fault,   // a bad character, or a separator while a prefix number is pending
    End,     // no template bytes are left
};

class TemplateReader {
public:
    TemplateReader(const std::uint8_t *bytes, std::size_t len) noexcept
        : begin_(bytes), pos_(bytes), end_(bytes + len) {}
    explicit TemplateReader(std::string_view bytes) noexcept
        : TemplateReader(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()) {}

    // Reads one character with its digits. After Fault the reader stays at the fault.
    Step step() noexcept {
        if (pos_ == end_) return Step::End;
        std::uint8_t c = *pos_;
        switch (c) {
        case ' ':
        case ',':
            if (pending()) return Step::Fault;
            ++pos_;
            return Step::Prefix;
        case 'R':
        case 'r':
            ++pos_;
            repeat_ = read_number();
            return Step::Prefix;
        case 'A':
        case 'a':
            ++pos_;
            array_ = read_number();
            return Step::Prefix;
        case 'X':
        case 'x':
            ++pos_;
            read_number();
            return Step::Prefix;
        case '%':
        case '&':
        case '!':
        case '#':
        case '@':
        case '$':
            ++pos_;
            entry_ = Entry{c, false, 0, repeat_, array_};
            if (c == '$' && pos_ != end_ && *pos_ == '*') {
                ++pos_;
                entry_.fixed = true;
                entry_.width = read_number();
            }
            repeat_ = array_ = 0;
            return Step::Entry;
        default:
            return Step::Fault;
        }
    }

    // Takes a plain item: a type code with no prefix pending ('$' only when no '*' follows
    // it), the entry of exactly one item that step() would read. Writes its code and
    // returns true; false, reading nothing, at any other byte. Lets a walk pass over runs
    // of plain items without building their entries.
    bool take_plain(std::uint8_t *code) noexcept {
        if (pos_ == end_ || pending()) return false;
        std::uint8_t c = *pos_;
        if (!is_numeric(c) && (c != '$' || (pos_ + 1 != end_ && pos_[1] == '*'))) return false;
        ++pos_;
        entry_ = Entry{c, false, 0, 0, 0};
        *code = c;
        return true;
    }

    // Steps until an entry is complete, a fault is met or the template ends.
    Step next_entry() noexcept {
        Step s;
        do s = step();
        while (s == Step::Prefix);
        return s;
    }

    // The entry completed by the last step that gave Step::Entry.
    const Entry &entry() const noexcept { return entry_; }

    // True when a repeat or array number is pending (read since the last type code).
    bool pending() const noexcept { return repeat_ != 0 || array_ != 0; }

    bool at_end() const noexcept { return pos_ == end_; }

    // The next byte to read; only when !at_end().
    std::uint8_t peek() const noexcept { return *pos_; }

    // Offset of the next byte to read: after Fault, of the faulting byte.
    std::size_t offset() const noexcept { return static_cast<std::size_t>(pos_ - begin_); }

private:
    // The run of digits at the reading position, modulo 65536; 0 when there is none.
    std::uint16_t read_number() noexcept {
        std::uint16_t value = 0;
        for (; pos_ != end_ && *pos_ >= '0' && *pos_ <= '9'; ++pos_)
            value = static_cast<std::uint16_t>(value * 10 + (*pos_ - '0'));
        return value;
    }

    const std::uint8_t *begin_;
    const std::uint8_t *pos_;
    const std::uint8_t *end_;
    std::uint16_t repeat_ = 0;
    std::uint16_t array_ = 0;
    Entry entry_{};
};

// Sizes the empty record of a template: the sum over its entries of count × item size,
// modulo 65536, and the number of items. Returns 0 and writes both through the
// references, or -1 (writing neither) on a fault in the template or a size of 0.
std::int16_t template_record_size(const std::uint8_t *bytes, std::uint16_t len, std::uint16_t *size,
                                  std::uint16_t *items) noexcept;

}  // namespace tallow::record
