// The record driver: each input's records read by RecordInput, the header taken first
// when there is one, each other record answered by the command's record operation.
#include "cli/streams/csv_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/failure.h"
#include "cli/streams/csv_edit.h"
#include "cli/streams/csv_input.h"
#include "cli/streams/csv_threads.h"
#include "cli/streams/file_map.h"
#include "cli/streams/line_op.h"
#include "tallow11/tallow11.hpp"
#include "text/csv.h"

namespace tallow::cli {
namespace {

using Fields = std::vector<std::string_view>;

// The output gathered before it is written.
constexpr std::size_t kFlushAt = std::size_t{128} << 10;

// A text command's work on one value, with its set or table built once: exactly what the
// C++ interface gives for the value (a value may hold LF and CR).
class ValueWork {
public:
    explicit ValueWork(const StreamJob &job) : job_(job) {
        if (job.kind == StreamKind::StripOut || job.kind == StreamKind::LeaveOnly)
            filter_.emplace(job.text, job.kind == StreamKind::StripOut ? tallow::CharFilter::Mode::StripOut
                                                                         : tallow::CharFilter::Mode::LeaveOnly);
        if (job.kind == StreamKind::Translate) translation_.emplace(job.text, job.to);
    }

    std::string apply(std::string_view s) const {
        const int width = static_cast<int>(job_.number);
        if (job_.utf8) return apply_chars(s, width);
        switch (job_.kind) {
        case StreamKind::Trim: return tallow::trim(s);
        case StreamKind::Proper: return tallow::proper(s);
        case StreamKind::Reverse: return tallow::reverse(s);
        case StreamKind::LJust: return tallow::ljustify(s, width, job_.text);
        case StreamKind::RJust: return tallow::rjustify(s, width, job_.text);
        case StreamKind::CJust: return tallow::cjustify(s, width, job_.text);
        case StreamKind::StripOut:
        case StreamKind::LeaveOnly: return filter_->apply(s);
        case StreamKind::Translate: return translation_->apply(s);
        default: return std::string(s);
        }
    }

private:
    // The same on UTF-8 characters (-u); `s` is valid UTF-8.
    std::string apply_chars(std::string_view s, int width) const {
        namespace u = tallow::utf8;
        switch (job_.kind) {
        case StreamKind::Trim: return u::trim(s);
        case StreamKind::Proper: return u::proper(s);
        case StreamKind::Reverse: return u::reverse(s);
        case StreamKind::LJust: return u::ljustify(s, width, job_.text);
        case StreamKind::RJust: return u::rjustify(s, width, job_.text);
        case StreamKind::CJust: return u::cjustify(s, width, job_.text);
        case StreamKind::StripOut: return u::strip_out(s, job_.text);
        case StreamKind::LeaveOnly: return u::leave_only(s, job_.text);
        case StreamKind::Translate: return u::translate(s, job_.text, job_.to);
        default: return std::string(s);
        }
    }

    StreamJob job_;
    std::optional<tallow::CharFilter> filter_;
    std::optional<tallow::Translation> translation_;
};

// One command's work on CSV records.
class CsvOp final : public CsvRecordOp {
public:
    explicit CsvOp(const StreamJob &job) : job_(job), d_(job.delimiter[0]), work_(job) {
        join_ = job.output_delimiter ? (*job.output_delimiter)[0] : d_;
    }

    // The header's names as the records' fields will stand.
    void header(const Fields &names, OutBytes &out) {
        switch (job_.kind) {
        case StreamKind::Get: select(names, out); break;
        case StreamKind::Insert:
        case StreamKind::Remove: edit(names, "", out); break;
        default: text::write_csv_record(out, names, join_); break;
        }
    }

    // With -u, why the last record was written unchanged: a field that is not valid UTF-8,
    // or a result longer than a string holds; empty when it was answered.
    const std::string &fault() const noexcept { return fault_; }
    bool fault_is_length() const noexcept { return fault_length_; }

    void apply(const Fields &fields, OutBytes &out) override {
        if (job_.utf8) {
            apply_chars(fields, out);
            return;
        }
        switch (job_.kind) {
        case StreamKind::Get: select(fields, out); break;
        case StreamKind::Count: out.append_number(static_cast<long>(fields.size())); break;
        case StreamKind::Put:
        case StreamKind::Insert:
        case StreamKind::Remove: edit(fields, job_.text, out); break;
        default: text_work(fields, out); break;
        }
    }

private:
    // A text command on UTF-8 characters: a record with a field that is not valid UTF-8,
    // or whose result would be too long, is written as it was read.
    void apply_chars(const Fields &fields, OutBytes &out) {
        fault_.clear();
        fault_length_ = false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::size_t bad = tallow::utf8::find_invalid(fields[i]);
            if (bad == std::string_view::npos) continue;
            fault_ = "field " + std::to_string(i + 1) + " is not valid UTF-8 at byte offset " + std::to_string(bad);
            text::write_csv_record(out, fields, d_);
            return;
        }
        const std::size_t at = out.size();
        try {
            text_work(fields, out);
        } catch (const std::length_error &) {
            out.truncate(at);
            fault_ = "a result is longer than 65535 bytes, more than a host string holds";
            fault_length_ = true;
            text::write_csv_record(out, fields, d_);
        }
    }

    // The selected fields as one record.
    void select(const Fields &fields, OutBytes &out) {
        picked_.clear();
        if (const int k = job_.fields.single(); k != 0) {  // one field, the most common
            picked_.push_back(static_cast<std::size_t>(k) <= fields.size() ? fields[static_cast<std::size_t>(k) - 1]
                                                                           : std::string_view());
            text::write_csv_record(out, picked_, join_);
            return;
        }
        job_.fields.select(static_cast<int>(fields.size()), spans_);
        for (const FieldSpan &s : spans_)
            for (int k = s.first; k <= s.last; ++k) picked_.push_back(fields[static_cast<std::size_t>(k) - 1]);
        if (picked_.empty()) picked_.emplace_back();  // no field selected: one empty field
        text::write_csv_record(out, picked_, join_);
    }

    void edit(const Fields &fields, std::string_view value, OutBytes &out) {
        edit_fields(job_.kind, fields, job_.number, value, picked_);
        text::write_csv_record(out, picked_, join_);
    }

    // The text command on the selected fields (every field without -n); the others as
    // they are.
    void text_work(const Fields &fields, OutBytes &out) {
        if (job_.columns) job_.fields.select(static_cast<int>(fields.size()), spans_);
        changed_.clear();
        changed_.reserve(fields.size());  // never moves: the views below stay valid
        picked_.assign(fields.begin(), fields.end());
        std::size_t span = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            if (job_.columns) {
                while (span < spans_.size() && spans_[span].last < k) ++span;
                if (span == spans_.size()) break;
                if (spans_[span].first > k) continue;
            }
            picked_[i] = changed_.emplace_back(work_.apply(fields[i]));
        }
        text::write_csv_record(out, picked_, d_);
    }

    StreamJob job_;
    char d_, join_;
    ValueWork work_;
    std::string fault_;
    bool fault_length_ = false;
    std::vector<FieldSpan> spans_;
    Fields picked_;
    std::vector<std::string> changed_;
};

// The names of a header record: its CSV fields, or its line split by the delimiter (a
// '\r' that ends the line is not part of the last name).
std::vector<std::string> names_of(const RecordInput &in, const StreamJob &job) {
    std::vector<std::string> names;
    if (job.csv) {
        for (std::string_view f : in.fields()) names.emplace_back(f);
        return names;
    }
    std::string_view line = in.bytes();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view d = job.delimiter;
    if (d.empty()) return {std::string(line)};
    for (;;) {
        std::size_t at = line.find(d);
        names.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos) return names;
        line.remove_prefix(at + d.size());
    }
}

// An open input of a run: a file, standard input, or the --text bytes.
struct OpenInput {
    OpenInput(const StreamInput &input, const std::string *text, const StreamJob &job, StreamReport &report) {
        const char d = job.csv ? job.delimiter[0] : '\n';
        if (text != nullptr) {
            // the text is one record at least, as a line is: an empty one holds one empty field
            reader.emplace(text->empty() ? std::string_view("\n") : std::string_view(*text), "--text", job.csv, d);
            return;
        }
        if (input.path != "-") {
            fd = ::open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                report.unreadable = true;
                report.say("cannot read " + input.name() + ": " + std::strerror(errno));
                return;
            }
        }
        const int from = fd < 0 ? STDIN_FILENO : fd;
        struct stat st {};
        if (job.csv && ::fstat(from, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            // a regular file read in place, where the threads can share it
            off_t at = ::lseek(from, 0, SEEK_CUR);
            if (at >= 0 && at <= st.st_size) {
                map.emplace(from, static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(st.st_size - at),
                            input.name());
                if (map->ok()) {
                    reader.emplace(std::string_view(map->data(), map->size()), input.name(), true, d);
                    ::lseek(from, st.st_size, SEEK_SET);  // read through, as reading it would leave it
                    return;
                }
                map.reset();
            }
        }
        reader.emplace(from, input.name(), job.csv, d);
    }
    ~OpenInput() {
        if (fd >= 0) ::close(fd);
    }
    OpenInput(const OpenInput &) = delete;
    OpenInput &operator=(const OpenInput &) = delete;

    int fd = -1;
    std::optional<FileMap> map;  // a regular file's bytes, for CSV
    std::optional<RecordInput> reader;
};

// The next record; false at the end. A failure ends the run after what came before is
// written: a malformed CSV record with exit status 1, the others as usage errors.
bool next_record(RecordInput &in, OutBytes &results, Output &out) {
    RecordInput::Status status = in.next();
    if (status == RecordInput::Status::Record) return true;
    if (status == RecordInput::Status::End) return false;
    out.write(results.view());
    results.clear();
    out.flush();
    if (status == RecordInput::Status::Malformed) throw Failure{kExitRecord, in.message()};
    usage_error(in.message());
}

// The -n of a job with a header, read now that the names are known: a LIST (field get,
// text columns) or one field (put, insert, remove).
void resolve_names(StreamJob &job, const std::vector<std::string> &names, const std::string &where) {
    if (job.list.empty()) return;
    FieldList list = FieldList::parse(job.list, "-n", names, where);
    if (job.kind == StreamKind::Get || job.columns) {
        job.fields = std::move(list);
    } else {
        if (list.single() == 0) usage_error("-n " + job.list + ": name one field");
        job.number = list.single();
    }
}

// The header's line of output: the names as the records' fields will stand (the
// selected ones for field get, one removed or an empty one inserted for remove and
// insert, as they are for the others); none for field count.
void write_header(const StreamJob &job, CsvOp *csv_op, const RecordInput &in, OutBytes &results) {
    if (job.kind == StreamKind::Count) return;
    if (csv_op != nullptr) {
        csv_op->header(in.fields(), results);
    } else if (job.kind == StreamKind::Get || job.kind == StreamKind::Insert || job.kind == StreamKind::Remove) {
        StreamJob as_names = job;
        as_names.text.clear();
        make_fast_op(as_names)->apply(in.bytes(), results);
    } else {
        results.append(in.bytes());
    }
    results.put('\n');
}

}  // namespace

char csv_delimiter(std::string_view delimiter, std::string_view what) {
    if (delimiter.size() != 1 || delimiter[0] == '"' || delimiter[0] == '\r' || delimiter[0] == '\n')
        usage_error(std::string(what) + ": a CSV delimiter is one byte, not a quote, CR or LF");
    return delimiter[0];
}

void run_records(StreamJob job, const std::vector<StreamInput> &inputs, const std::string *text, Output &out,
                 StreamReport &report, unsigned threads) {
    std::unique_ptr<CsvOp> csv_op;
    std::unique_ptr<LineOp> line_op;
    OutBytes results;
    auto prepare = [&] {
        if (job.csv) csv_op = std::make_unique<CsvOp>(job);
        else line_op = make_fast_op(job);
    };
    if (!job.header) prepare();
    bool have_header = false;
    for (const StreamInput &input : inputs) {
        OpenInput open(input, text, job, report);
        if (!open.reader) continue;
        RecordInput &in = *open.reader;
        if (job.header) {
            if (!next_record(in, results, out)) continue;  // an empty input has no header
            if (!have_header) {
                resolve_names(job, names_of(in, job), in.name());
                prepare();
                write_header(job, csv_op.get(), in, results);
                have_header = true;
            }
        }
        if (open.map && csv_op && !job.utf8) {  // -u reports records by number: one thread
            const std::size_t size = open.map->size();
            const unsigned n = threads != 0 ? threads : default_threads(size);
            if (n > 1) {
                out.write(results.view());
                results.clear();
                const std::size_t chunk = std::clamp<std::size_t>(size / (4 * n), std::size_t{1} << 20, std::size_t{8} << 20);
                CsvPartsDone done = answer_csv_parts(
                    std::string_view(open.map->data(), size), static_cast<std::size_t>(in.offset()), job.delimiter[0],
                    [&job] { return std::make_unique<CsvOp>(job); }, n, chunk, in.name(), in.number(), out);
                in.skip_to(done.stop, in.number() + done.records);  // on one thread from where they stopped
            }
        }
        while (next_record(in, results, out)) {
            if (csv_op) {
                csv_op->apply(in.fields(), results);
                if (!csv_op->fault().empty()) {
                    ++(csv_op->fault_is_length() ? report.too_long : report.not_utf8);
                    report.say(in.name() + ": record " + std::to_string(in.number()) + ": " + csv_op->fault() +
                               "; the record is written unchanged");
                }
            } else if (!line_op->apply(in.bytes(), results)) {
                ++report.too_long;
                report.say(in.name() + ": line " + std::to_string(in.number()) +
                           ": the result is longer than 65535 bytes, more than a host string holds; an empty line "
                           "is written for it");
            } else if (std::size_t bad = line_op->not_utf8(); bad != std::string_view::npos) {
                ++report.not_utf8;
                report.say(in.name() + ": line " + std::to_string(in.number()) + ": not valid UTF-8 at byte offset " +
                           std::to_string(bad) + "; the line is written unchanged");
            }
            results.put('\n');
            if (results.size() >= kFlushAt) {
                out.write(results.view());
                results.clear();
            }
        }
    }
    out.write(results.view());
}

void print_names(const StreamJob &job, const std::vector<StreamInput> &inputs, Output &out, StreamReport &report) {
    OutBytes results;
    for (const StreamInput &input : inputs) {
        OpenInput open(input, nullptr, job, report);
        if (!open.reader || !next_record(*open.reader, results, out)) continue;
        long k = 0;
        for (const std::string &name : names_of(*open.reader, job)) {
            results.append_number(++k);
            results.put('\t');
            results.append(name);
            results.put('\n');
        }
    }
    out.write(results.view());
}

}  // namespace tallow::cli
