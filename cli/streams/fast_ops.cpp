// The stream commands over the C++ interface: each line handed to the kernels as a view,
// results appended to the run's output buffer, sets and tables built once per operation.
// What each gives is what the export gives for the line (true counts and field numbers
// where the export's 16-bit ones wrap); a result longer than 65535 bytes, which the
// interface refuses with std::length_error, is reported instead of written.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/streams/line_op.h"
#include "fields/kernels/line_fields.h"
#include "tallow11/tallow11.hpp"

// The page's WebAssembly build of these operations has no character kernels (they need
// utf8proc): -u is the tool's alone.
#if !defined(__EMSCRIPTEN__)
#define TALLOW_CLI_CHARACTERS 1
#endif

namespace tallow::cli {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Offset in `line` of occurrence `n` (from 1) of `d` counted from offset `from`, which
// starts a field; kNone when there is none. `d` is not empty.
std::size_t occurrence_from(std::string_view line, std::string_view d, std::size_t from, int n) {
    long p = tallow::find_delimiter(line.substr(from), d, n);
    return p == 0 ? kNone : from + static_cast<std::size_t>(p) - 1;
}

// A text command's work on one string: the whole line, or one of its columns; on UTF-8
// characters with -u (the string is valid UTF-8 then: Utf8Lines checks every line first).
class TextWork {
public:
    explicit TextWork(const StreamJob &job) : job_(job) {
        if (job.utf8) return;
        if (job.kind == StreamKind::StripOut || job.kind == StreamKind::LeaveOnly)
            filter_.emplace(job.text, job.kind == StreamKind::StripOut ? tallow::CharFilter::Mode::StripOut
                                                                         : tallow::CharFilter::Mode::LeaveOnly);
        if (job.kind == StreamKind::Translate) translation_.emplace(job.text, job.to);
    }

    void apply(std::string_view s, OutBytes &out) const {
        const int width = static_cast<int>(job_.number);
#ifdef TALLOW_CLI_CHARACTERS
        if (job_.utf8) {
            apply_chars(s, width, out);
            return;
        }
#endif
        switch (job_.kind) {
        case StreamKind::Trim: out.append(tallow::trim(s)); break;
        case StreamKind::Proper: out.append(tallow::proper(s)); break;
        case StreamKind::Reverse: out.append(tallow::reverse(s)); break;
        case StreamKind::LJust: out.append(tallow::ljustify(s, width, job_.text)); break;
        case StreamKind::RJust: out.append(tallow::rjustify(s, width, job_.text)); break;
        case StreamKind::CJust: out.append(tallow::cjustify(s, width, job_.text)); break;
        case StreamKind::StripOut:
        case StreamKind::LeaveOnly: out.commit(filter_->apply(s, out.room(s.size()))); break;
        case StreamKind::Translate: out.commit(translation_->apply(s, out.room(s.size()))); break;
        default: break;
        }
    }

private:
#ifdef TALLOW_CLI_CHARACTERS
    void apply_chars(std::string_view s, int width, OutBytes &out) const {
        namespace u = tallow::utf8;
        switch (job_.kind) {
        case StreamKind::Trim: out.append(u::trim(s)); break;
        case StreamKind::Proper: out.append(u::proper(s)); break;
        case StreamKind::Reverse: out.append(u::reverse(s)); break;
        case StreamKind::LJust: out.append(u::ljustify(s, width, job_.text)); break;
        case StreamKind::RJust: out.append(u::rjustify(s, width, job_.text)); break;
        case StreamKind::CJust: out.append(u::cjustify(s, width, job_.text)); break;
        case StreamKind::StripOut: out.append(u::strip_out(s, job_.text)); break;
        case StreamKind::LeaveOnly: out.append(u::leave_only(s, job_.text)); break;
        case StreamKind::Translate: out.append(u::translate(s, job_.text, job_.to)); break;
        default: break;
        }
    }
#endif

    StreamJob job_;
    std::optional<tallow::CharFilter> filter_;
    std::optional<tallow::Translation> translation_;
};

class WholeText final : public LineOp {
public:
    explicit WholeText(const StreamJob &job) : work_(job) {}
    bool apply(std::string_view line, OutBytes &out) override {
        work_.apply(line, out);
        return true;
    }

private:
    TextWork work_;
};

// An operation that maps each byte to at most one byte with a prepared set or table, made
// to take runs of lines: the same work with '\n' kept as it is. No line holds a '\n', so
// a line's result does not depend on what the set says of it. Translation (and the
// replacement of a one-byte delimiter by one byte, which is the translation of that byte),
// strip-out and leave-only.
class ByteWork final : public LineOp {
public:
    ByteWork(const StreamJob &job, std::string from, std::string to) : kind_(job.kind) {
        auto drop_newlines = [](std::string &set, std::string *paired) {
            for (std::size_t i = set.size(); i-- > 0;)
                if (set[i] == '\n') {
                    set.erase(i, 1);
                    if (paired != nullptr) paired->erase(i, 1);
                }
        };
        if (kind_ == StreamKind::StripOut) {
            drop_newlines(from, nullptr);
            filter_.emplace(from, tallow::CharFilter::Mode::StripOut);
        } else if (kind_ == StreamKind::LeaveOnly) {
            filter_.emplace(from + '\n', tallow::CharFilter::Mode::LeaveOnly);
        } else {
            drop_newlines(from, &to);
            translation_.emplace(from, to);
        }
    }
    bool apply(std::string_view line, OutBytes &out) override {
        apply_run(line, out);
        return true;
    }
    bool takes_runs() const noexcept override { return true; }
    void apply_run(std::string_view run, OutBytes &out) override {
        char *at = out.room(run.size());
        out.commit(filter_ ? filter_->apply(run, at) : translation_->apply(run, at));
    }

private:
    StreamKind kind_;
    std::optional<tallow::CharFilter> filter_;
    std::optional<tallow::Translation> translation_;
};

// Proper case on runs of lines: a '\n' ends a word, so each line of a run starts a word as
// a line on its own does.
class ProperRuns final : public LineOp {
public:
    bool apply(std::string_view line, OutBytes &out) override {
        apply_run(line, out);
        return true;
    }
    bool takes_runs() const noexcept override { return true; }
    void apply_run(std::string_view run, OutBytes &out) override { out.append(tallow::proper(run)); }
};

// field get of one field by a one-byte delimiter, on runs of lines: the field of every
// line found in one pass over the run, where a call per line would cost more than the
// finding on short lines.
class GetOfLines final : public LineOp {
public:
    explicit GetOfLines(const StreamJob &job) : delimiter_(job.delimiter[0]), field_(job.fields.single()) {}
    bool apply(std::string_view line, OutBytes &out) override {
        out.append(tallow::field(line, std::string_view(&delimiter_, 1), field_));
        return true;
    }
    bool takes_runs() const noexcept override { return true; }
    void apply_run(std::string_view run, OutBytes &out) override {
        char *at = out.room(run.size() + tallow::fields::kLineFieldsSlack);
        out.commit(tallow::fields::line_fields(run, delimiter_, field_, at));
    }

private:
    char delimiter_;
    int field_;
};

// A text command on the selected columns; the other fields and every delimiter are kept.
// With an empty delimiter the line is one field.
class Columns final : public LineOp {
public:
    explicit Columns(const StreamJob &job) : job_(job), work_(job) {}

    bool apply(std::string_view line, OutBytes &out) override {
        const std::string_view d = job_.delimiter;
        if (d.empty()) {
            job_.fields.select(1, spans_);
            if (spans_.empty()) out.append(line);
            else work_.apply(line, out);
            return true;
        }
        job_.fields.select(job_.fields.counts_from_end() ? tallow::count_fields(line, d) : 0, spans_);
        std::size_t start = 0, span = 0;
        for (int k = 1;; ++k) {
            while (span < spans_.size() && spans_[span].last < k) ++span;
            if (span == spans_.size()) {  // nothing more to change
                out.append(line.substr(start));
                return true;
            }
            std::size_t end = occurrence_from(line, d, start, 1);
            std::string_view field = line.substr(start, end == kNone ? kNone : end - start);
            if (spans_[span].first <= k) work_.apply(field, out);
            else out.append(field);
            if (end == kNone) return true;
            out.append(d);
            start = end + d.size();
        }
    }

private:
    StreamJob job_;
    TextWork work_;
    std::vector<FieldSpan> spans_;
};

// field get: the selected fields joined by the output delimiter. A run of fields joined
// by the input delimiter is the bytes of the line from the first's start to the last's end.
class Get final : public LineOp {
public:
    explicit Get(const StreamJob &job)
        : job_(job), join_(job.output_delimiter.value_or(job.delimiter)), as_is_(join_ == job.delimiter) {}

    bool apply(std::string_view line, OutBytes &out) override {
        const std::string_view d = job_.delimiter;
        if (int n = job_.fields.single(); n != 0) {
            out.append(tallow::field(line, d, n));
            return true;
        }
        if (d.empty()) return true;  // the one field is empty as DS_GETFIELD gives it
        job_.fields.select(job_.fields.counts_from_end() ? tallow::count_fields(line, d) : 0, spans_);
        std::size_t start = 0;  // where field k begins
        int k = 1;
        bool first = true;
        for (const FieldSpan &s : spans_) {
            if (s.first > k) {
                std::size_t p = occurrence_from(line, d, start, s.first - k);
                if (p == kNone) return true;
                start = p + d.size();
                k = s.first;
            }
            if (as_is_) {
                std::size_t end = s.last >= kMostFields ? kNone : occurrence_from(line, d, start, s.last - k + 1);
                if (!first) out.append(d);
                first = false;
                out.append(line.substr(start, end == kNone ? kNone : end - start));
                if (end == kNone) return true;
                start = end + d.size();
                k = s.last + 1;
                continue;
            }
            for (; k <= s.last; ++k) {
                std::size_t end = occurrence_from(line, d, start, 1);
                if (!first) out.append(join_);
                first = false;
                out.append(line.substr(start, end == kNone ? kNone : end - start));
                if (end == kNone) return true;
                start = end + d.size();
            }
        }
        return true;
    }

private:
    StreamJob job_;
    std::string join_;
    bool as_is_;
    std::vector<FieldSpan> spans_;
};

// The other field commands, one C++ interface call each.
class FieldWork final : public LineOp {
public:
    explicit FieldWork(const StreamJob &job) : job_(job) {}

    bool apply(std::string_view line, OutBytes &out) override {
        const std::string_view d = job_.delimiter;
        const int n = static_cast<int>(job_.number);
        try {
            switch (job_.kind) {
            case StreamKind::Count: out.append_number(tallow::count_fields(line, d)); break;
            case StreamKind::Dlms: out.append_number(tallow::count_delimiters(line, d)); break;
#ifdef TALLOW_CLI_CHARACTERS
            case StreamKind::FindDlm:
                out.append_number(job_.utf8 ? tallow::utf8::find_delimiter(line, d, n) : tallow::find_delimiter(line, d, n));
                break;
            case StreamKind::Tell:
                out.append_number(job_.utf8 ? tallow::utf8::tell_field(line, d, job_.number)
                                            : tallow::tell_field(line, d, job_.number));
                break;
#else
            case StreamKind::FindDlm: out.append_number(tallow::find_delimiter(line, d, n)); break;
            case StreamKind::Tell: out.append_number(tallow::tell_field(line, d, job_.number)); break;
#endif
            case StreamKind::Find: out.append_number(tallow::find_field(line, d, n, job_.text, job_.mode)); break;
            case StreamKind::Put: out.append(tallow::put_field(line, d, n, job_.text)); break;
            case StreamKind::Insert: out.append(tallow::insert_field(line, d, n, job_.text)); break;
            case StreamKind::Remove: out.append(tallow::remove_field(line, d, n)); break;
            case StreamKind::Replace: out.append(tallow::replace_delimiters(line, d, job_.text)); break;
            default: break;
            }
        } catch (const std::length_error &) {
            return false;  // the line itself fits, so the result does not
        }
        return true;
    }

private:
    StreamJob job_;
};

#ifdef TALLOW_CLI_CHARACTERS
// An operation on UTF-8 characters (-u): each line is checked first; one that is not valid
// UTF-8 is written unchanged and the offset of its first bad byte kept for the report,
// any other goes to the operation within. A result longer than 65535 bytes (a field of
// wide characters, a case mapping that lengthens) writes nothing, as for the byte forms.
class Utf8Lines final : public LineOp {
public:
    explicit Utf8Lines(std::unique_ptr<LineOp> inner) : inner_(std::move(inner)) {}
    bool apply(std::string_view line, OutBytes &out) override {
        bad_ = tallow::utf8::find_invalid(line);
        if (bad_ != std::string_view::npos) {
            out.append(line);
            return true;
        }
        const std::size_t at = out.size();
        try {
            return inner_->apply(line, out);
        } catch (const std::length_error &) {
            out.truncate(at);
            return false;
        }
    }
    std::size_t not_utf8() const noexcept override { return bad_; }

private:
    std::unique_ptr<LineOp> inner_;
    std::size_t bad_ = std::string_view::npos;
};
#endif

}  // namespace

std::unique_ptr<LineOp> make_fast_op(const StreamJob &job) {
#ifdef TALLOW_CLI_CHARACTERS
    if (job.utf8) {
        if (job.columns) return std::make_unique<Utf8Lines>(std::make_unique<Columns>(job));
        if (is_text(job.kind)) return std::make_unique<Utf8Lines>(std::make_unique<WholeText>(job));
        return std::make_unique<Utf8Lines>(std::make_unique<FieldWork>(job));
    }
#endif
    if (job.kind == StreamKind::Get) {
        if (job.fields.single() > 0 && job.delimiter.size() == 1 && job.delimiter != "\n" && !job.csv)
            return std::make_unique<GetOfLines>(job);
        return std::make_unique<Get>(job);
    }
    if (is_text(job.kind)) {
        if (job.columns) return std::make_unique<Columns>(job);
        if (job.kind == StreamKind::StripOut || job.kind == StreamKind::LeaveOnly || job.kind == StreamKind::Translate)
            return std::make_unique<ByteWork>(job, job.text, job.to);
        if (job.kind == StreamKind::Proper) return std::make_unique<ProperRuns>();
        return std::make_unique<WholeText>(job);
    }
    if (job.kind == StreamKind::Replace && job.delimiter.size() == 1 && job.text.size() == 1 && job.delimiter != "\n")
        return std::make_unique<ByteWork>(job, job.delimiter, job.text);
    return std::make_unique<FieldWork>(job);
}

}  // namespace tallow::cli
