#include "record/kernels/template_reader.h"

namespace tallow::record {

std::uint16_t item_size(std::uint8_t code) noexcept {
    switch (code) {
    case '%': return 2;
    case '&':
    case '!': return 4;
    case '#':
    case '@': return 8;
    default: return 2;  // '$': the length word
    }
}

bool is_numeric(std::uint8_t code) noexcept {
    return code == '%' || code == '&' || code == '!' || code == '#' || code == '@';
}

std::uint16_t TemplateReader::read_number() noexcept {
    std::uint16_t value = 0;
    for (; pos_ != end_ && *pos_ >= '0' && *pos_ <= '9'; ++pos_)
        value = static_cast<std::uint16_t>(value * 10 + (*pos_ - '0'));
    return value;
}

Step TemplateReader::step() noexcept {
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

Step TemplateReader::next_entry() noexcept {
    Step s;
    do s = step();
    while (s == Step::Prefix);
    return s;
}

std::int16_t template_record_size(const std::uint8_t *bytes, std::uint16_t len, std::uint16_t *size,
                                  std::uint16_t *items) noexcept {
    TemplateReader reader(bytes, len);
    std::uint16_t total = 0, count = 0;
    for (Step s; (s = reader.next_entry()) != Step::End;) {
        if (s == Step::Fault) return -1;
        const Entry &e = reader.entry();
        total = static_cast<std::uint16_t>(total + e.count() * item_size(e.code));
        count = static_cast<std::uint16_t>(count + e.count());
    }
    if (total == 0) return -1;
    *size = total;
    *items = count;
    return 0;
}

}  // namespace tallow::record
