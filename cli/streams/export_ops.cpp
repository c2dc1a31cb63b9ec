// The stream commands over the exports, one host string call per line and nothing
// prepared: the line-by-line path that the stream engine is held to byte for byte. Field
// lists and columns are built from DS_COUNTFIELDS and DS_GETFIELD; a result that does not
// fit in a host string is told from an empty one by the edit's length worked out from
// DS_FINDDLM and DS_COUNTDLMS.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/call/bound_call.h"
#include "cli/failure.h"
#include "cli/streams/line_op.h"

namespace tallow::cli {
namespace {

constexpr std::size_t kLongest = 65535;

// One host string variable for the lines, made at the longest line's size so that
// assigning a line never has to grow it.
class LineVariable {
public:
    LineVariable() : var_(tallow_str_new(nullptr, kLongest)) {
        if (var_.get() == 0 || tallow_str_assign(var_.get(), "", 0) != 0) usage_error("out of memory for host strings");
    }
    HostString get() const noexcept { return var_.get(); }
    void assign(std::string_view bytes) {
        if (tallow_str_assign(var_.get(), bytes.data(), bytes.size()) != 0) usage_error("out of memory for host strings");
    }

private:
    OwnedString var_;
};

// An export bound to every argument but its input, which is the handle `input` given.
class Export {
public:
    Export(const char *name, std::size_t input_arg, HostString input) : call_(require_export(name)) {
        call_.bind_handle(input_arg, input);
    }
    BoundCall &call() noexcept { return call_; }
    std::int64_t number() const { return call_.invoke(); }
    // The export's string result, appended to `out`.
    std::size_t append(OutBytes &out) const {
        OwnedString s(static_cast<HostString>(call_.invoke()));
        out.append(s.bytes());
        return s.bytes().size();
    }

private:
    BoundCall call_;
};

// The true count of fields from DS_COUNTFIELDS, whose 16-bit result wraps: a line holds
// 1 to 65536 fields, so 0 stands for 65536 and negative results for 32768 and more.
long unwrap_count(std::int64_t r) { return r == 0 ? 65536 : static_cast<std::uint16_t>(r); }

// A whole-line export: the line is its input, its result the line's result.
class WholeLine final : public LineOp {
public:
    explicit WholeLine(const StreamJob &job) : job_(job), main_(name_of(job.kind), 0, line_.get()) {
        BoundCall &c = main_.call();
        switch (job.kind) {
        case StreamKind::Put:
        case StreamKind::Insert:
            c.bind_string(1, job.delimiter);
            c.bind_int16(2, static_cast<std::int16_t>(job.number));
            c.bind_string(3, job.text);
            break;
        case StreamKind::Remove:
        case StreamKind::FindDlm:
            c.bind_string(1, job.delimiter);
            c.bind_int16(2, static_cast<std::int16_t>(job.number));
            break;
        case StreamKind::Count:
        case StreamKind::Dlms: c.bind_string(1, job.delimiter); break;
        case StreamKind::Tell:
            c.bind_string(1, job.delimiter);
            c.bind_int32(2, static_cast<std::int32_t>(job.number));
            break;
        case StreamKind::Find:
            c.bind_string(1, job.delimiter);
            c.bind_int16(2, static_cast<std::int16_t>(job.number));
            c.bind_string(3, job.text);
            c.bind_int16(4, static_cast<std::int16_t>(job.mode));
            break;
        case StreamKind::Replace:
            c.bind_string(1, job.delimiter);
            c.bind_string(2, job.text);
            break;
        case StreamKind::LJust:
        case StreamKind::RJust:
        case StreamKind::CJust:
            c.bind_int16(1, static_cast<std::int16_t>(job.number));
            c.bind_string(2, job.text);
            break;
        case StreamKind::StripOut:
        case StreamKind::LeaveOnly: c.bind_string(1, job.text); break;
        case StreamKind::Translate:
            c.bind_string(1, job.text);
            c.bind_string(2, job.to);
            break;
        default: break;
        }
        if (job.kind == StreamKind::Put || job.kind == StreamKind::Insert || job.kind == StreamKind::Replace) {
            finddlm_.emplace(require_export("DS_FINDDLM"));
            finddlm_->bind_handle(0, line_.get());
            finddlm_->bind_string(1, job.delimiter);
            dlms_.emplace(require_export("DS_COUNTDLMS"));
            dlms_->bind_handle(0, line_.get());
            dlms_->bind_string(1, job.delimiter);
        }
    }

    static const char *name_of(StreamKind k) {
        switch (k) {
        case StreamKind::Get: return "DS_GETFIELD";
        case StreamKind::Put: return "DS_PUTFIELD";
        case StreamKind::Insert: return "DS_INSERTFIELD";
        case StreamKind::Remove: return "DS_REMOVEFIELD";
        case StreamKind::Count: return "DS_COUNTFIELDS";
        case StreamKind::Dlms: return "DS_COUNTDLMS";
        case StreamKind::FindDlm: return "DS_FINDDLM";
        case StreamKind::Tell: return "DS_TELLFIELD";
        case StreamKind::Find: return "DS_FINDFIELD";
        case StreamKind::Replace: return "DS_REPLACEDLMS";
        case StreamKind::Trim: return "US_TRIM";
        case StreamKind::Proper: return "US_PROPER";
        case StreamKind::Reverse: return "US_REVERSE";
        case StreamKind::LJust: return "US_LJUSTIFY";
        case StreamKind::RJust: return "US_RJUSTIFY";
        case StreamKind::CJust: return "US_CJUSTIFY";
        case StreamKind::StripOut: return "US_STRIPOUT";
        case StreamKind::LeaveOnly: return "US_LEAVEONLY";
        case StreamKind::Translate: return "US_TRANSLATE";
        }
        return "";
    }

    bool apply(std::string_view line, OutBytes &out) override {
        line_.assign(line);
        switch (job_.kind) {
        case StreamKind::Count: out.append_number(unwrap_count(main_.number())); return true;
        case StreamKind::Dlms: out.append_number(static_cast<std::uint16_t>(main_.number())); return true;
        case StreamKind::FindDlm:
        case StreamKind::Tell:
        case StreamKind::Find: out.append_number(static_cast<long>(main_.number())); return true;
        default: break;
        }
        std::size_t at = out.size();
        if (main_.append(out) != 0 || !too_long(line.size())) return true;
        out.truncate(at);
        return false;
    }

private:
    // For an empty result of an edit: whether the edit's true length is over 65535
    // bytes, the edit's pieces found as DS_PUTFIELD and DS_INSERTFIELD choose them.
    bool too_long(std::size_t line_len) {
        const std::size_t L = line_len, D = job_.delimiter.size(), V = job_.text.size();
        if (job_.kind == StreamKind::Replace) {
            auto m = static_cast<std::uint16_t>(dlms_->invoke());
            return L - m * D + m * V > kLongest;
        }
        if (job_.kind != StreamKind::Put && job_.kind != StreamKind::Insert) return false;
        const long F = job_.number;
        const bool insert = job_.kind == StreamKind::Insert;
        if (D == 0 || (!insert && F < 1)) return false;  // the new value alone
        std::size_t head = 0, fill = 0, tail = 0;
        auto occurrence = [&](long n) -> std::size_t {  // its offset + 1; 0 when there is none
            finddlm_->bind_int16(2, static_cast<std::int16_t>(n));
            return static_cast<std::size_t>(finddlm_->invoke());
        };
        auto tail_after = [&](long n) {  // everything after occurrence n
            std::size_t q = occurrence(n);
            return q == 0 ? 0 : L - (q - 1 + D);
        };
        if (insert && F < 1) {
            head = L;
        } else if (F == 1) {
            tail = insert ? L : tail_after(1);
        } else if (std::size_t p = occurrence(F - 1); p != 0) {
            head = p - 1;
            tail = insert ? L - head - D : tail_after(F);
        } else {
            head = L;
            fill = static_cast<std::size_t>(L == 0 ? F - 1 : F - static_cast<std::uint16_t>(dlms_->invoke()) - 2);
        }
        std::size_t joins = (head != 0 ? 1u : 0u) + (tail != 0 ? 1u : 0u);
        return head + (fill + joins) * D + V + tail > kLongest;
    }

    StreamJob job_;
    LineVariable line_;
    Export main_;
    std::optional<BoundCall> finddlm_, dlms_;
};

// The fields of a line as DS_GETFIELD gives them, counted with DS_COUNTFIELDS.
class Fields {
public:
    Fields(const std::string &delimiter, HostString line) : get_(require_export("DS_GETFIELD")), count_(require_export("DS_COUNTFIELDS")) {
        get_.bind_handle(0, line);
        get_.bind_string(1, delimiter);
        count_.bind_handle(0, line);
        count_.bind_string(1, delimiter);
    }
    long count() const { return unwrap_count(count_.invoke()); }
    // Field k (from 1, at most 32767) appended to `out`.
    void append(long k, OutBytes &out) {
        get_.bind_int16(2, static_cast<std::int16_t>(k));
        OwnedString s(static_cast<HostString>(get_.invoke()));
        out.append(s.bytes());
    }

private:
    BoundCall get_, count_;
};

// field get with a list: each selected field as DS_GETFIELD gives it, joined.
class GetList final : public LineOp {
public:
    explicit GetList(const StreamJob &job)
        : job_(job), fields_(job.delimiter, line_.get()), join_(job.output_delimiter.value_or(job.delimiter)) {}

    bool apply(std::string_view line, OutBytes &out) override {
        line_.assign(line);
        job_.fields.select(static_cast<int>(fields_.count()), spans_);
        bool first = true;
        for (const FieldSpan &s : spans_)
            for (int k = s.first; k <= s.last; ++k) {
                if (!first) out.append(join_);
                first = false;
                fields_.append(k, out);
            }
        return true;
    }

private:
    StreamJob job_;
    LineVariable line_;
    Fields fields_;
    std::string join_;
    std::vector<FieldSpan> spans_;
};

// A text command on columns: the selected fields each through the export, the others as
// they are, joined by the delimiter again. With an empty delimiter the line is one field.
class Columns final : public LineOp {
public:
    explicit Columns(const StreamJob &job) : job_(job), fields_(job.delimiter, line_.get()) {
        StreamJob whole = job;
        whole.columns = false;
        text_ = std::make_unique<WholeLine>(whole);
    }

    bool apply(std::string_view line, OutBytes &out) override {
        line_.assign(line);
        long count = job_.delimiter.empty() ? 1 : fields_.count();
        job_.fields.select(static_cast<int>(count), spans_);
        std::size_t next = 0;
        for (long k = 1; k <= count; ++k) {
            if (k > 1) out.append(job_.delimiter);
            OutBytes field;
            if (job_.delimiter.empty()) field.append(line);
            else fields_.append(k, field);
            while (next < spans_.size() && spans_[next].last < k) ++next;
            if (next < spans_.size() && spans_[next].first <= k) {
                text_->apply(field.view(), out);
            } else {
                out.append(field.view());
            }
        }
        return true;
    }

private:
    StreamJob job_;
    LineVariable line_;
    Fields fields_;
    std::unique_ptr<WholeLine> text_;
    std::vector<FieldSpan> spans_;
};

}  // namespace

std::unique_ptr<LineOp> make_export_op(const StreamJob &job) {
    if (job.kind == StreamKind::Get) return std::make_unique<GetList>(job);
    if (is_text(job.kind) && job.columns) return std::make_unique<Columns>(job);
    return std::make_unique<WholeLine>(job);
}

}  // namespace tallow::cli
