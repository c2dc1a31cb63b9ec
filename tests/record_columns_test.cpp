// Streams of records as columns: unpack_columns against unpack record by record over
// generated streams (every item type, records that end early, zero bytes in strings, the
// 65535-byte limits, damaged records and streams), and pack_columns back to the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using namespace std::string_literals;

// Value r of column c, as unpack gives it.
Value column_value(const RecordColumn &c, std::size_t r) {
    switch (c.type) {
    case '%': return c.int16s.at(r);
    case '&': return c.int32s.at(r);
    case '!': return c.floats.at(r);
    case '#': return c.doubles.at(r);
    case '@': return Currency{c.currency.at(r)};
    default:
        return std::string(c.bytes.data() + c.offsets.at(r), static_cast<std::size_t>(c.offsets.at(r + 1) - c.offsets.at(r)));
    }
}

// Reals compared by their bytes, so that NaNs and signed zeros compare too.
bool same(const Value &a, const Value &b) {
    if (a.index() != b.index()) return false;
    if (const auto *x = std::get_if<float>(&a)) return std::memcmp(x, &std::get<float>(b), sizeof *x) == 0;
    if (const auto *x = std::get_if<double>(&a)) return std::memcmp(x, &std::get<double>(b), sizeof *x) == 0;
    return a == b;
}

std::string with_length(std::string_view record) {
    std::string out;
    out += static_cast<char>(record.size() & 0xFF);
    out += static_cast<char>(record.size() >> 8);
    out += record;
    return out;
}

// What unpack_columns should give for the records, from unpack one record at a time:
// the values, or the first record's error code and offset.
struct Expected {
    std::vector<std::vector<Value>> rows;
    std::optional<int> code;
    std::size_t offset = 0;
};

Expected unpack_each(const Template &t, const std::vector<std::string> &records) {
    Expected e;
    std::size_t at = 0;
    for (const std::string &r : records) {
        try {
            e.rows.push_back(unpack(t, r));
        } catch (const RecordError &err) {
            e.code = err.code();
            e.offset = at;
            return e;
        }
        at += 2 + r.size();
    }
    return e;
}

// Checks unpack_columns of the stream of `records` against unpack of each; `reached`,
// when given, the number of leading values that each record reaches.
void expect_columns_match(const Template &t, const std::vector<std::string> &records,
                          const std::vector<std::size_t> *reached, const std::string &label) {
    std::string stream;
    for (const std::string &r : records) stream += with_length(r);
    Expected e = unpack_each(t, records);
    if (e.code) {
        try {
            unpack_columns(t, stream);
            ADD_FAILURE() << label << ": no RecordError(" << *e.code << ")";
        } catch (const RecordError &err) {
            EXPECT_EQ(err.code(), *e.code) << label;
            EXPECT_EQ(err.offset(), e.offset) << label;
        }
        return;
    }
    RecordColumns cols = unpack_columns(t, stream);
    ASSERT_EQ(cols.records, records.size()) << label;
    for (std::size_t r = 0; r < records.size(); ++r) {
        ASSERT_EQ(cols.columns.size(), e.rows[r].size()) << label;
        for (std::size_t k = 0; k < cols.columns.size(); ++k) {
            const RecordColumn &c = cols.columns[k];
            EXPECT_TRUE(same(column_value(c, r), e.rows[r][k])) << label << ": record " << r << " column " << k;
            if (reached) {
                bool valid = c.valid.empty() || c.valid.at(r) != 0;
                EXPECT_EQ(valid, k < (*reached)[r]) << label << ": record " << r << " column " << k;
            }
        }
    }
}

// Random values for the items of a template, one per value that unpack gives, with
// strings that hold zero bytes; fixed strings fit their width and end in no space.
class Values {
public:
    explicit Values(unsigned seed) : rng_(seed) {}

    std::vector<Value> row(const Template &t) {
        std::vector<Value> out;
        for (const LayoutEntry &e : t.layout().entries) {
            std::size_t n = e.type == '$' && !e.fixed ? e.fields * static_cast<std::size_t>(e.per_field)
                                                      : static_cast<std::size_t>(e.items);
            for (std::size_t k = 0; k < n; ++k) out.push_back(one(e));
        }
        return out;
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string text(std::size_t max) {
        std::string s(below(max + 1), '\0');
        for (char &ch : s) ch = "ab\0 ,z\xff"[below(7)];
        return s;
    }

private:
    Value one(const LayoutEntry &e) {
        auto bits = [this] { return std::uniform_int_distribution<std::uint64_t>()(rng_); };
        switch (e.type) {
        case '%': return static_cast<std::int16_t>(bits());
        case '&': return static_cast<std::int32_t>(bits());
        case '!': {
            float f = static_cast<float>(static_cast<std::int32_t>(bits())) / 7.0f;
            return f;
        }
        case '#': {
            std::uint64_t b = bits();
            double d;
            std::memcpy(&d, &b, sizeof d);  // any bit pattern: NaNs and infinities too
            return d;
        }
        case '@': return Currency{static_cast<std::int64_t>(bits())};
        default: {
            std::string s = text(e.fixed ? static_cast<std::size_t>(e.width) : 12);
            if (e.fixed) {
                if (s.size() > static_cast<std::size_t>(e.width)) s.resize(static_cast<std::size_t>(e.width));
                while (!s.empty() && s.back() == ' ') s.back() = '_';
            }
            return s;
        }
        }
    }

    std::mt19937_64 rng_;
};

// The bytes a record takes for each entry's values, to cut records at entry boundaries.
std::vector<std::pair<std::size_t, std::size_t>> entry_bounds(const Template &t, const std::vector<Value> &row) {
    std::vector<std::pair<std::size_t, std::size_t>> bounds;  // (bytes, values) after each entry
    std::size_t bytes = 0, v = 0;
    for (const LayoutEntry &e : t.layout().entries) {
        std::size_t n = e.type == '$' && !e.fixed ? e.fields * static_cast<std::size_t>(e.per_field)
                                                  : static_cast<std::size_t>(e.items);
        for (std::size_t k = 0; k < n; ++k, ++v) {
            if (const auto *s = std::get_if<std::string>(&row[v])) bytes += 2 + s->size();
            else bytes += e.type == '%' ? 2 : e.type == '&' || e.type == '!' ? 4 : 8;
        }
        bounds.emplace_back(bytes, v);
    }
    return bounds;
}

const std::string kTemplates[] = {
    "%&!#@$$*10", "R3A2%", "A3$R2%", "$*0", "R2$*5&", "X12%", "%R5", "r2a2$ , @", "R256A256%$", "#\0%!"s,
    "%Q", "$R2 %", "A3,$",        // a fault after the first entry
    "R8191#$*6",                    // a fixed field that ends just below the block's last byte
    "R8191#$*7",                    // ... and one that does not: a record reaching it fails
    "R9000#$",                      // a host record larger than any block
    "A09009#$9#$!",                 // ... and a fault behind it
};

TEST(RecordColumns, MatchUnpackRecordByRecordIncludingRecordsThatEndEarly) {
    Values gen(11);
    for (const std::string &tt : kTemplates) {
        Template t(tt);
        std::vector<std::string> records;
        std::vector<std::size_t> reached;
        for (int i = 0; i < 60; ++i) {
            std::vector<Value> row = gen.row(t);
            std::string record;
            try {
                record = pack(t, row);
            } catch (const RecordError &) {
                break;  // a template that pack refuses: the records below test it
            } catch (const std::length_error &) {
                continue;  // a row too long for one record
            }
            auto bounds = entry_bounds(t, row);
            std::size_t cut = gen.below(bounds.size() + 2);  // often whole, else after entry `cut`
            if (cut < bounds.size()) {
                record.resize(bounds[cut].first);
                reached.push_back(bounds[cut].second);
            } else {
                reached.push_back(row.size());
            }
            records.push_back(record);
        }
        expect_columns_match(t, records, &reached, "template \"" + tt + "\"");
    }
}

TEST(RecordColumns, GiveAColumnForEveryValueThatUnpackGives) {
    // also for the entries that no record with bytes can reach: after a fault, or past the
    // largest host block
    for (const std::string &tt : kTemplates) {
        Template t(tt);
        if (tt.empty()) continue;
        std::vector<Value> values = unpack(t, "");
        RecordColumns cols = unpack_columns(t, with_length("") + with_length(""));
        ASSERT_EQ(cols.columns.size(), values.size()) << tt;
        for (std::size_t k = 0; k < values.size(); ++k) {
            EXPECT_TRUE(same(column_value(cols.columns[k], 1), values[k])) << tt << " column " << k;
            EXPECT_EQ(cols.columns[k].valid, (std::vector<std::uint8_t>{0, 0})) << tt << " column " << k;
        }
    }
}

TEST(RecordColumns, FailOnTheSameRecordWithTheSameCodeAsUnpack) {
    // records of random bytes, most of them damaged in some way, each stream ending at the
    // first that unpack refuses
    Values gen(7);
    for (const std::string &tt : kTemplates) {
        Template t(tt);
        for (int stream = 0; stream < 40; ++stream) {
            std::vector<std::string> records;
            for (int i = 0; i < 6; ++i) records.push_back(gen.text(30));
            expect_columns_match(t, records, nullptr, "template \"" + tt + "\", stream " + std::to_string(stream));
        }
    }
}

TEST(RecordColumns, ADamagedStreamIsARecordErrorAtTheRecordsOffset) {
    Template t("%$");
    std::string good = with_length(pack(t, {std::int16_t{1}, "ab"s}));  // 8 bytes
    struct Case {
        std::string stream;
        std::size_t offset;
    };
    const Case cases[] = {
        {good + good + "\x05", 16},                 // a length word cut short
        {good + "\x09\x00" "abc", 8},              // a record longer than the stream
        {"\xff\xff"s + std::string(65534, 'x'), 0},  // 65535 bytes said, 65534 there
    };
    for (const Case &c : cases) {
        try {
            unpack_columns(t, c.stream);
            ADD_FAILURE() << "no error at " << c.offset;
        } catch (const RecordError &e) {
            EXPECT_EQ(e.code(), TALLOW_RECORD_SHORT);
            EXPECT_EQ(e.offset(), c.offset);
            EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(c.offset)), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(unpack_columns(Template(""), ""), RecordError);  // an empty template: refused at once
    EXPECT_EQ(RecordError(TALLOW_WRONG_TYPE).offset(), std::nullopt);
}

TEST(RecordColumns, HoldRecordsAndStringsAtTheirLimits) {
    // a record of 65535 bytes: one string of 65533 bytes with zero bytes in it
    std::string big(65533, 'q');
    big[0] = big[65532] = '\0';
    std::vector<std::string> records = {pack(Template("$"), {big}), pack(Template("$"), {""s}), ""};
    ASSERT_EQ(records[0].size(), 65535u);
    expect_columns_match(Template("$"), records, nullptr, "a 65535-byte record");
    RecordColumns cols = unpack_columns(Template("$"), with_length(records[0]) + with_length(records[1]) + with_length(""));
    ASSERT_EQ(cols.columns[0].offsets, (std::vector<std::int32_t>{0, 65533, 65533, 65533}));
    EXPECT_EQ(cols.columns[0].valid, (std::vector<std::uint8_t>{1, 1, 0}));
    // the widest fixed field that a block holds, and its text at full width
    Template fixed("$*65533");
    expect_columns_match(fixed, {pack(fixed, {big}), pack(fixed, {"x"s})}, nullptr, "$*65533");
    EXPECT_EQ(unpack_columns(fixed, with_length(pack(fixed, {"x"s}))).columns[0].bytes, "x" + std::string(65532, ' '));
}

TEST(RecordColumns, ManyRecordsGrowTheColumnsPastTheirFirstGuess) {
    // records much shorter than the template's whole record: the guess is passed many times
    Template t("%&$*3@");
    std::vector<std::string> records;
    std::vector<std::size_t> reached;
    for (int i = 0; i < 5000; ++i) {
        std::string r = pack(t, {std::int16_t(i), std::int32_t(-i), "ab"s, Currency{i * 10000LL}});
        std::size_t cut[] = {0, 2, 6, 10, 18};
        std::size_t at = static_cast<std::size_t>(i % 5);
        r.resize(cut[at]);
        records.push_back(r);
        reached.push_back(at == 4 ? 4 : at);
    }
    expect_columns_match(t, records, &reached, "short records");
}

TEST(RecordColumns, PackColumnsGivesBackTheStreamOfPackedRecords) {
    Values gen(3);
    for (const std::string &tt : kTemplates) {
        Template t(tt);
        std::string stream;
        bool refused = false;
        for (int i = 0; i < 40 && !refused; ++i) {
            std::vector<Value> row = gen.row(t);
            try {
                std::string record = pack(t, row);
                auto bounds = entry_bounds(t, row);
                std::size_t cut = gen.below(bounds.size() + 2);
                if (cut < bounds.size()) record.resize(bounds[cut].first);
                stream += with_length(record);
            } catch (const RecordError &) {
                refused = true;
            } catch (const std::length_error &) {
                // a row too long for one record
            }
        }
        if (refused) {
            RecordColumns none;
            EXPECT_THROW(pack_columns(t, none), RecordError) << tt;
            continue;
        }
        RecordColumns cols;
        try {
            cols = unpack_columns(t, stream);
        } catch (const RecordError &) {
            continue;  // the fixed field past the block: its records never unpack
        }
        EXPECT_EQ(pack_columns(t, cols), stream) << tt;
    }
}

TEST(RecordColumns, PackColumnsRefusesColumnsThatMakeNoRecords) {
    Template t("%$*2$");
    RecordColumns good = unpack_columns(t, with_length(pack(t, {std::int16_t{5}, "ab"s, "xyz"s})));
    ASSERT_EQ(pack_columns(t, good), with_length(pack(t, {std::int16_t{5}, "ab"s, "xyz"s})));

    auto refused = [&](auto change, const char *label) {
        RecordColumns c = good;
        change(c);
        EXPECT_ANY_THROW(pack_columns(t, c)) << label;
    };
    refused([](RecordColumns &c) { c.columns.pop_back(); }, "a column missing");
    refused([](RecordColumns &c) { c.records = 2; }, "arrays shorter than the records");
    refused([](RecordColumns &c) { c.columns[0].type = '&'; }, "a column of another type");
    refused([](RecordColumns &c) { c.columns[1].fixed = false; }, "a fixed column that is not");
    refused([](RecordColumns &c) { c.columns[1].bytes = "abc"; c.columns[1].offsets = {0, 3}; }, "too long for $*2");
    refused([](RecordColumns &c) { c.columns[2].offsets = {2, 1}; }, "offsets out of order");
    refused([](RecordColumns &c) { c.columns[2].offsets = {0, 9}; }, "offsets past the bytes");
    refused([](RecordColumns &c) { c.columns[1].valid = {0}; }, "an item reached after one that is not");
    refused([](RecordColumns &c) { c.columns[2].bytes.assign(65536, 'x'); c.columns[2].offsets = {0, 65536}; },
            "a string of 65536 bytes");
    refused([](RecordColumns &c) {
        c.columns[2].bytes.assign(65534, 'x');
        c.columns[2].offsets = {0, 65534};
    }, "a record of more than 65535 bytes");

    Template slot("A2$%");
    RecordColumns two = unpack_columns(slot, with_length(pack(slot, {"a"s, "b"s, std::int16_t{1}})));
    two.columns[1].valid = {0};
    EXPECT_THROW(pack_columns(slot, two), std::invalid_argument) << "half a slot reached";
    two.columns[0].valid = {0};
    two.columns[2].valid = {0};
    EXPECT_EQ(pack_columns(slot, two), with_length("")) << "a record that reaches nothing";
    EXPECT_THROW(pack_columns(Template("%Q"), RecordColumns{}), RecordError);
}

}  // namespace
}  // namespace tallow
