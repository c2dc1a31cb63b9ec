// The template language: the shared reader and the sizing of a template's empty record.
#include <string>
#include <vector>

#include "record/kernels/result_codes.h"
#include "record/kernels/template_reader.h"
#include "support.h"

namespace tallow::record {
namespace {

using namespace std::string_literals;

// One template with its expected outcome. The size and item count are kept as int and compared
// only for templates expected to succeed, so the zeros in failing rows are fillers.
struct SizeCase {
    std::string tmpl;
    int status;
    int size;   // checked when status is 0
    int items;
};

TEST(TemplateRecordSize, SizesAndFaults) {
    // "R3A2%" gives 3 * 2 = 6 items of 2 bytes, hence 12. A zero or missing number counts as one,
    // and R65537 wraps to 1, but R256A256 wraps to 0 and is refused. A template without entries,
    // such as " ,R3", also fails. The s suffix keeps the embedded NUL; without it the string would
    // stop at "%", which succeeds.
    const SizeCase cases[] = {
        {"%&!#@$$*10", 0, 30, 7},  {"R3A2%", 0, 12, 6},   {"A2R3%", 0, 12, 6},   {"r3a2%", 0, 12, 6},
        {"R0%", 0, 2, 1},          {"A0%", 0, 2, 1},      {"R%", 0, 2, 1},       {"A%", 0, 2, 1},
        {"R256A256%", -1, 0, 0},   {"X12%", 0, 2, 1},     {"%x", 0, 2, 1},       {"R2X5%", 0, 4, 2},
        {"R2 %", -1, 0, 0},        {"A3,%", -1, 0, 0},    {"R %", 0, 2, 1},      {"% , %", 0, 4, 2},
        {"%R5", 0, 2, 1},          {"%5", -1, 0, 0},      {"%*", -1, 0, 0},      {"%\t%", -1, 0, 0},
        {"$*", 0, 2, 1},           {"$ *5", -1, 0, 0},    {"", -1, 0, 0},        {" ,R3", -1, 0, 0},
        {"%\0%"s, -1, 0, 0},       {"%\x80", -1, 0, 0},   {"R2R5%", 0, 10, 5},   {"R2A0%", 0, 4, 2},
        {"X %", 0, 2, 1},          {"R2X %", -1, 0, 0},   {"R65537%", 0, 2, 1},  {"$*65536$", 0, 4, 2},
        {"r1a1&R2#", 0, 20, 3},    {"Q", -1, 0, 0},       {"R32768%R32768%", -1, 0, 0},
    };
    for (const SizeCase &c : cases) {
        // Neither marker equals an expected value, so a write on a failing path shows up.
        std::uint16_t size = 0xBEEF, items = 0xBEEF;
        auto *bytes = reinterpret_cast<const std::uint8_t *>(c.tmpl.data());
        // The length is passed separately, so a NUL byte inside the template reaches the parser.
        int status = template_record_size(bytes, static_cast<std::uint16_t>(c.tmpl.size()), &size, &items);
        EXPECT_EQ(status, c.status) << '"' << c.tmpl << '"';
        if (c.status == 0) {
            EXPECT_EQ(size, c.size) << '"' << c.tmpl << '"';
            EXPECT_EQ(items, c.items) << '"' << c.tmpl << '"';
        } else {
            EXPECT_EQ(size, 0xBEEF) << "nothing written on failure";
            EXPECT_EQ(items, 0xBEEF);
        }
    }
}

// The entries a template reads as, as "code:R:A:width" strings, with "!" for a fault.
std::vector<std::string> entries_of(const std::string &tmpl) {
    std::vector<std::string> out;
    TemplateReader reader(reinterpret_cast<const std::uint8_t *>(tmpl.data()), tmpl.size());
    // End closes the loop without adding anything, so a template with only trailing prefixes adds
    // no text for them.
    for (Step s; (s = reader.next_entry()) != Step::End;) {
        if (s == Step::Fault) {
            out.push_back("!");
            // The reader stays at a fault, so going on could add "!" without end.
            break;
        }
        const Entry &e = reader.entry();
        // A fixed code gets "*" after it, and the count follows "=": "$*12" becomes "$*:0:0:12=1".
        out.push_back(std::string(1, static_cast<char>(e.code)) + (e.fixed ? "*" : "") + ":" +
                      std::to_string(e.repeat) + ":" + std::to_string(e.array) + ":" + std::to_string(e.width) +
                      "=" + std::to_string(e.count()));
    }
    return out;
}

TEST(TemplateReader, EntriesCountsAndWidths) {
    using V = std::vector<std::string>;
    // Prefixes apply to one entry only: "&" is back to 0:0, which counts as 1.
    EXPECT_EQ(entries_of("R3A2%&"), (V{"%:3:2:0=6", "&:0:0:0=1"}));
    EXPECT_EQ(entries_of("A3$R2%"), (V{"$:0:3:0=3", "%:2:0:0=2"}));
    EXPECT_EQ(entries_of("$*12$*$"), (V{"$*:0:0:12=1", "$*:0:0:0=1", "$:0:0:0=1"}));
    EXPECT_EQ(entries_of("R256A256%"), (V{"%:256:256:0=0"})) << "the count wraps to 0";
    EXPECT_EQ(entries_of("R2R5A3A1%"), (V{"%:5:1:0=5"})) << "a later prefix replaces an earlier one";
    EXPECT_EQ(entries_of("R65535%"), (V{"%:65535:0:0=65535"}));
    // 65535 * 65535 = 4294836225, which leaves 1 modulo 65536.
    EXPECT_EQ(entries_of("R65535A65535%"), (V{"%:65535:65535:0=1"})) << "the product is taken modulo 65536";
    EXPECT_EQ(entries_of("R99999%"), (V{"%:34463:0:0=34463"})) << "numbers are read modulo 65536";
    EXPECT_EQ(entries_of("%%Q%"), (V{"%:0:0:0=1", "%:0:0:0=1", "!"}));
    // The space ends the "$" entry, so the "*" stands alone and faults.
    EXPECT_EQ(entries_of("$ *5"), (V{"$:0:0:0=1", "!"}));
    EXPECT_EQ(entries_of("%R5"), (V{"%:0:0:0=1"})) << "trailing prefixes make no entry";
    EXPECT_EQ(entries_of("a2,%"), (V{"!"}));
}

TEST(TemplateReader, StepsOneCharacterWithItsDigits) {
    std::string tmpl = "R12 X9,";
    TemplateReader reader(reinterpret_cast<const std::uint8_t *>(tmpl.data()), tmpl.size());
    // One step takes the letter and both digits.
    EXPECT_EQ(reader.step(), Step::Prefix);  // R12
    EXPECT_TRUE(reader.pending());
    EXPECT_EQ(reader.step(), Step::Fault);   // a space while 12 is pending
    EXPECT_EQ(reader.step(), Step::Fault) << "the reader stays at the fault";
}

TEST(ResultCodes, EveryCodeHasItsMeaning) {
    // This checks only that a text exists; the wording is compared for two codes below.
    for (int code : {0, -1, -2, -3, 456, 502, 503, 504, 3034}) EXPECT_NE(result_code_text(code), nullptr) << code;
    EXPECT_STREQ(result_code_text(-3), "out of memory");
    EXPECT_STREQ(result_code_text(3034), "nowhere to put the record string");
    // An unknown code yields a null pointer, so callers must check before printing.
    EXPECT_EQ(result_code_text(1), nullptr);
}

}  // namespace
}  // namespace tallow::record
