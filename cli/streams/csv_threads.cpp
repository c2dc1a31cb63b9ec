#include "cli/streams/csv_threads.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "cli/failure.h"
#include "fields/kernels/occurrence_scan.h"
#include "text/csv.h"

namespace tallow::cli {
namespace {

// The quotes in bytes [from, to), odd or even.
bool odd_quotes(std::string_view bytes, std::size_t from, std::size_t to) {
    return (fields::count_occurrences(bytes.substr(from, to - from), "\"") & 1) != 0;
}

// Where the parts begin: `from`, then for each step of `chunk` bytes the first place
// after a LF that an even number of quotes (counted from `from`) precedes.
std::vector<std::size_t> part_starts(std::string_view bytes, std::size_t from, std::size_t chunk) {
    std::vector<std::size_t> starts{from};
    bool odd = false;  // the quotes before `at`, counted from `from`
    std::size_t at = from;
    while (bytes.size() - at > chunk) {
        std::size_t x = at + chunk;
        odd ^= odd_quotes(bytes, at, x);
        for (;;) {
            const void *lf = std::memchr(bytes.data() + x, '\n', bytes.size() - x);
            if (lf == nullptr) return starts;
            const std::size_t e = static_cast<std::size_t>(static_cast<const char *>(lf) - bytes.data());
            odd ^= odd_quotes(bytes, x, e);
            x = e + 1;
            if (!odd) break;
        }
        if (x >= bytes.size()) return starts;
        starts.push_back(x);
        at = x;
    }
    return starts;
}

// One part and what answering it gave.
struct Part {
    std::size_t begin = 0, end = 0;  // the predicted bounds
    OutBytes out;
    std::uint64_t records = 0;
    std::size_t stop = 0;            // where its records ended
    bool malformed = false, too_long = false;
    text::CsvFault fault;            // for malformed, the offset counted from `begin`
    std::exception_ptr failure;
    bool done = false;
};

// Answers a part: its records from its start while they begin before its predicted end,
// read from a view that reaches one longest record past that end.
void answer_part(std::string_view bytes, char delimiter, CsvRecordOp &op, Part &part, const std::atomic<bool> &abandon) {
    const std::size_t reach = std::min(bytes.size(), part.end + kMaxLine + 2);
    text::CsvReader reader(bytes.substr(part.begin, reach - part.begin), reach == bytes.size(), delimiter);
    text::CsvRecord record;
    const std::size_t len = part.end - part.begin;
    while (reader.pos() < len && !abandon) {
        const text::CsvReader::Status s = reader.next(record, part.fault);
        if (s == text::CsvReader::Status::Malformed) {
            part.malformed = true;
            break;
        }
        if (s != text::CsvReader::Status::Record) break;  // End, or a record past the reach
        if (record.end - record.begin > kMaxLine) {
            part.too_long = true;
            break;
        }
        op.apply(record.fields, part.out);
        part.out.put('\n');
        ++part.records;
    }
    part.stop = part.begin + reader.pos();
}

}  // namespace

CsvPartsDone answer_csv_parts(std::string_view bytes, std::size_t from, char delimiter,
                              const std::function<std::unique_ptr<CsvRecordOp>()> &make_op, unsigned threads,
                              std::size_t chunk, const std::string &name, std::uint64_t records_before, Output &out) {
    std::vector<std::size_t> starts = part_starts(bytes, from, chunk);
    std::vector<Part> parts(starts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].begin = starts[k];
        parts[k].end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
    }
    std::mutex mutex;
    std::condition_variable wake, answered;
    std::size_t next = 0, written = 0;
    const std::size_t window = 2 * static_cast<std::size_t>(threads);  // parts in flight
    std::atomic<bool> abandon{false};
    auto work = [&] {
        std::unique_ptr<CsvRecordOp> op;
        std::exception_ptr made;
        try {
            op = make_op();
        } catch (...) {
            made = std::current_exception();
        }
        for (;;) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return abandon || next == parts.size() || next < written + window; });
                if (abandon || next == parts.size()) return;
                k = next++;
            }
            Part &part = parts[k];
            try {
                if (made) std::rethrow_exception(made);
                answer_part(bytes, delimiter, *op, part, abandon);
            } catch (...) {
                part.failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                part.done = true;
            }
            answered.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // The threads are stopped and joined on every way out, a failure thrown included.
    struct Joiner {
        std::vector<std::thread> &workers;
        std::mutex &mutex;
        std::condition_variable &wake;
        std::atomic<bool> &abandon;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                abandon = true;
            }
            wake.notify_all();
            for (std::thread &t : workers) t.join();
        }
    } joiner{workers, mutex, wake, abandon};
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);

    CsvPartsDone done{from, 0};
    for (Part &part : parts) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            answered.wait(lock, [&] { return part.done; });
        }
        if (part.failure) std::rethrow_exception(part.failure);
        if (part.begin != done.stop) break;  // the start was mispredicted: read on from done.stop
        if (part.malformed || part.too_long) {
            out.write(part.out.view());
            out.flush();
            const std::uint64_t number = records_before + done.records + part.records + 1;
            const std::string where = name + ": record " + std::to_string(number);
            if (part.too_long) usage_error(where + " is longer than 65535 bytes, more than a host string holds");
            throw Failure{kExitRecord, where + " at byte " + std::to_string(part.begin + part.fault.offset) + ": " +
                                           part.fault.reason};
        }
        out.write(part.out.view());
        { OutBytes gone(std::move(part.out)); }  // its memory back
        done.records += part.records;
        done.stop = part.stop;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++written;
        }
        wake.notify_all();
    }
    return done;
}

}  // namespace tallow::cli
