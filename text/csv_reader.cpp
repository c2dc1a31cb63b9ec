// The CSV reader: one record at a time, field by field. The scan moves from mark to mark
// (the quote, the delimiter, CR, LF, found 64 bytes at a time); in an unquoted field only
// the delimiter and LF end it, in a quoted one only a quote matters.
#include <algorithm>
#include <cstdio>

#include "text/csv.h"
#include "text/csv_marks.h"

namespace tallow::text {
namespace {

constexpr char kQuote = '"';

// A byte as messages show it: 'x' for a printable one, else its code.
std::string shown(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02X", u);
    return code;
}

}  // namespace

CsvReader::CsvReader(std::string_view input, bool last, char delimiter) noexcept
    : in_(input), last_(last), delimiter_(delimiter), marks_{kQuote, delimiter, '\r', '\n'} {}

void CsvReader::mark_from(std::size_t at) noexcept {
    const std::size_t n = in_.size();
    marked_ = at;
    words_ = std::min(kWords, (n - at) / 64);
    if (words_ != 0) {
        detail::marks()(in_.data() + at, words_, marks_, bits_);
    } else {  // the last bytes, fewer than 64
        bits_[0] = detail::marks_of_tail(in_.data() + at, n - at, marks_);
        words_ = 1;
    }
}

void CsvReader::seek(std::size_t from) noexcept {
    word_ = from & ~std::size_t{63};
    if (word_ >= in_.size()) {
        left_ = 0;
        return;
    }
    if (word_ - marked_ >= 64 * words_) mark_from(word_);  // also when word_ < marked_
    left_ = bits_[(word_ - marked_) / 64] & (~std::uint64_t{0} << (from % 64));
}

inline std::size_t CsvReader::take() noexcept {
    while (left_ == 0) {
        word_ += 64;
        if (word_ >= in_.size()) return in_.size();
        if (word_ - marked_ >= 64 * words_) mark_from(word_);
        left_ = bits_[(word_ - marked_) / 64];
    }
    const std::size_t at = word_ + static_cast<std::size_t>(__builtin_ctzll(left_));
    left_ &= left_ - 1;
    return at;
}

CsvReader::Status CsvReader::next(CsvRecord &record, CsvFault &fault) {
    record.fields.clear();
    record.unquoted.clear();
    record.moved.clear();
    const std::size_t n = in_.size();
    if (pos_ >= n) return last_ ? Status::End : Status::More;
    const char *const p = in_.data();
    const char d = delimiter_;
    if (!started_) {
        seek(pos_);
        started_ = true;
    }
    record.begin = pos_;
    // The record ends before `end`; the next begins at `next`, and every mark before it
    // has been taken.
    auto done = [&](std::size_t end, std::size_t next) {
        for (const CsvRecord::Moved &m : record.moved)
            record.fields[m.index] = std::string_view(record.unquoted.data() + m.at, m.len);
        record.end = end;
        pos_ = next;
        return Status::Record;
    };
    for (std::size_t at = pos_;;) {  // a field begins at `at`, the next mark to take at or after it
        if (at < n && p[at] == kQuote) {
            take();  // the opening quote
            const std::size_t open = at;
            std::size_t piece = at + 1;  // the bytes from here to the next quote are the field's
            bool doubled = false;
            const std::size_t unquoted_at = record.unquoted.size();
            std::size_t close;
            for (;;) {
                close = take();
                while (close < n && p[close] != kQuote) close = take();
                if (close == n) {
                    if (!last_) return Status::More;
                    fault = {open, "a quoted field is still open at the end of the input"};
                    return Status::Malformed;
                }
                if (close + 1 == n && !last_) return Status::More;  // a doubled quote may follow
                if (close + 1 < n && p[close + 1] == kQuote) {
                    take();  // the second quote of the pair
                    doubled = true;
                    record.unquoted.append(p + piece, close + 1 - piece);
                    piece = close + 2;
                    continue;
                }
                break;
            }
            if (doubled) {
                record.unquoted.append(p + piece, close - piece);
                record.moved.push_back({record.fields.size(), unquoted_at, record.unquoted.size() - unquoted_at});
                record.fields.emplace_back();
            } else {
                record.fields.emplace_back(p + open + 1, close - open - 1);
            }
            const std::size_t after = close + 1;
            if (after == n) return done(n, n);
            const char c = p[after];
            if (c == d) {
                take();
                at = after + 1;
                continue;
            }
            if (c == '\n') {
                take();
                return done(after, after + 1);
            }
            if (c == '\r') {
                if (after + 1 < n && p[after + 1] == '\n') {
                    take();
                    take();
                    return done(after, after + 2);
                }
                if (after + 1 == n && !last_) return Status::More;
            }
            fault = {after, "a closing quote is followed by " + shown(c) + ", not by the delimiter or a line end"};
            return Status::Malformed;
        }
        std::size_t stop = take();
        while (stop < n && p[stop] != d && p[stop] != '\n') stop = take();
        if (stop == n) {
            if (!last_) return Status::More;
            record.fields.emplace_back(p + at, n - at);
            return done(n, n);
        }
        if (p[stop] == d) {
            record.fields.emplace_back(p + at, stop - at);
            at = stop + 1;
            continue;
        }
        const std::size_t end = stop > at && p[stop - 1] == '\r' ? stop - 1 : stop;  // CRLF
        record.fields.emplace_back(p + at, end - at);
        return done(end, stop + 1);
    }
}

}  // namespace tallow::text
