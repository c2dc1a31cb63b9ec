// Drives unpack_columns with arbitrary templates and streams of records. Checks that it
// gives, column by column, what unpack gives record by record, or the same result code at
// the same record's offset; that a damaged stream is refused at the record it damages;
// and that pack_columns of the columns unpacks to the same columns again.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"
#include "fuzz/fuzz_support.h"

using tallow::fuzz::require;

namespace {

// Value r of column c, as unpack gives it.
tallow::Value column_value(const tallow::RecordColumn &c, std::size_t r) {
    switch (c.type) {
    case '%': return c.int16s[r];
    case '&': return c.int32s[r];
    case '!': return c.floats[r];
    case '#': return c.doubles[r];
    case '@': return tallow::Currency{c.currency[r]};
    default:
        return std::string(c.bytes.data() + c.offsets[r], static_cast<std::size_t>(c.offsets[r + 1] - c.offsets[r]));
    }
}

// Equal values, reals compared by their bytes.
bool same(const tallow::Value &a, const tallow::Value &b) {
    if (a.index() != b.index()) return false;
    if (const auto *x = std::get_if<float>(&a)) return std::memcmp(x, &std::get<float>(b), sizeof *x) == 0;
    if (const auto *x = std::get_if<double>(&a)) return std::memcmp(x, &std::get<double>(b), sizeof *x) == 0;
    return a == b;
}

bool same_columns(const tallow::RecordColumns &a, const tallow::RecordColumns &b) {
    if (a.records != b.records || a.columns.size() != b.columns.size()) return false;
    for (std::size_t k = 0; k < a.columns.size(); ++k) {
        bool marks = (a.columns[k].valid.empty() ? std::vector<std::uint8_t>(a.records, 1) : a.columns[k].valid) ==
                     (b.columns[k].valid.empty() ? std::vector<std::uint8_t>(b.records, 1) : b.columns[k].valid);
        if (!marks) return false;
        for (std::size_t r = 0; r < a.records; ++r)
            if (!same(column_value(a.columns[k], r), column_value(b.columns[k], r))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    tallow::Template tmpl(in.ConsumeRandomLengthString(40));
    std::string stream = in.ConsumeRemainingBytesAsString();

    // every value of every record is held at once: no more than a few hundred MiB. A slot
    // of an array entry stands for A strings, so the values are the runs' fields times the
    // values behind each, which may be far more than the items counted.
    std::size_t values = 0;
    for (const tallow::LayoutEntry &e : tmpl.layout().entries)
        values += e.fields * static_cast<std::size_t>(std::max(e.per_field, 1));
    std::size_t per_record = tmpl.layout().host_record_size + 64 * values;
    if (per_record * (stream.size() / 2 + 1) > (std::size_t{1} << 28)) return 0;

    // the records one by one, as unpack reads them, up to the first failure
    std::vector<std::vector<tallow::Value>> rows;
    int code = 0;
    std::size_t at = 0, failed_at = 0;
    bool intake = false;
    try {
        (void)tallow::unpack(tmpl, "");
    } catch (const tallow::RecordError &) {
        intake = true;  // a template refused whatever the record
    }
    while (!intake && at < stream.size() && code == 0) {
        std::size_t left = stream.size() - at;
        std::size_t length = left < 2 ? 0
                                      : static_cast<std::size_t>(static_cast<unsigned char>(stream[at])) |
                                            static_cast<std::size_t>(static_cast<unsigned char>(stream[at + 1])) << 8;
        if (left < 2 || length > left - 2) {
            code = TALLOW_RECORD_SHORT;
            failed_at = at;
            break;
        }
        try {
            rows.push_back(tallow::unpack(tmpl, std::string_view(stream).substr(at + 2, length)));
        } catch (const tallow::RecordError &e) {
            code = e.code();
            failed_at = at;
        } catch (const std::bad_alloc &) {
            return 0;  // a template of millions of values
        }
        at += 2 + length;
    }

    tallow::RecordColumns columns;
    try {
        columns = tallow::unpack_columns(tmpl, stream);
    } catch (const tallow::RecordError &e) {
        require(intake ? !e.offset().has_value() : code == e.code() && e.offset() == failed_at);  // unpack_columns fails as unpack does, at the same record
        return 0;
    } catch (const std::bad_alloc &) {
        return 0;
    } catch (const std::length_error &) {
        return 0;  // a column of 2 GiB
    }
    require(!intake && code == 0);  // unpack_columns accepts only what unpack accepts
    require(columns.records == rows.size());  // one row a record
    for (std::size_t r = 0; r < rows.size(); ++r) {
        require(rows[r].size() == columns.columns.size());  // one column a value
        for (std::size_t k = 0; k < rows[r].size(); ++k)
            require(same(column_value(columns.columns[k], r), rows[r][k]));  // column values are unpack's values
    }

    // the columns packed again read back as the same columns
    std::string packed;
    try {
        packed = tallow::pack_columns(tmpl, columns);
    } catch (const tallow::RecordError &) {
        return 0;  // a template that pack refuses
    } catch (const std::length_error &) {
        return 0;
    }
    require(same_columns(tallow::unpack_columns(tmpl, packed), columns));  // pack_columns round trip
    return 0;
}
