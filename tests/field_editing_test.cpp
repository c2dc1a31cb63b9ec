// Editing delimited fields: DS_PUTFIELD, DS_INSERTFIELD and DS_REMOVEFIELD, their
// filling of fields beyond the last, results too long for a host string, and host failures.
#include <functional>
#include <string>

#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using FieldEditing = test::LeakCheck;

// One row of the edit tables, filled by position, so the order of the members matters. The strings
// are std::string so that a row can hold zero bytes through the s suffix; a plain literal would
// end at the first one.
struct EditCase {
    std::string source, delim;
    int16_t field;
    std::string value, expected;  // expected empty: the null handle
};

// The bytes of an edit's result, after checking that an empty one is the null handle.
std::string result_of(HostString r) {
    // Length 0 could also come from a real handle to an empty string, and comparing text alone
    // would not tell the two apart, so the handle itself is checked before the bytes are taken.
    if (tallow_str_len(r) == 0) {
        EXPECT_EQ(r, 0u) << "an empty result is the null handle";
    }
    return take(r);
}

// Runs each case through `edit` and checks the result and that the arguments stay as they were.
void check_edits(const std::function<HostString(HostString, HostString, const int16_t *, HostString)> &edit,
                 std::initializer_list<EditCase> cases) {
    for (const EditCase &c : cases) {
        Var s(c.source), d(c.delim), v(c.value);
        // The edits take the field number by pointer, so each gets a local copy, which is compared
        // with the row afterwards to show that the number was only read.
        int16_t field = c.field;
        EXPECT_EQ(result_of(edit(s, d, &field, v)), c.expected)
            << "«" << c.source << "» / «" << c.delim << "» #" << c.field << " «" << c.value << "»";
        EXPECT_EQ(s.text(), c.source);
        EXPECT_EQ(d.text(), c.delim);
        EXPECT_EQ(v.text(), c.value);
        EXPECT_EQ(field, c.field);
    }
}

// Gives DS_REMOVEFIELD the four-argument shape that check_edits calls; the value is ignored, which
// is why the rows for removal leave it empty.
HostString remove_field(HostString s, HostString d, const int16_t *f, HostString) { return DS_REMOVEFIELD(s, d, f); }

TEST_F(FieldEditing, PutFieldReplacesFillsAndDropsEmptyNeighbours) {
    // A source of k fields needs n - k more delimiters to reach field n: "a,b,c" has 3, so field 6
    // adds three commas before X. "a," already counts as two fields, so field 3 adds one. A number
    // below 1, or an empty delimiter, replaces the whole source. An empty first or last field next
    // to the one replaced goes away with its delimiter (",b,c" at 2 gives "X,c"), while an empty
    // field in the middle stays.
    check_edits(DS_PUTFIELD, {
        // fields before, at and beyond the end, and numbers below 1
        {"a,b,c", ",", 1, "X", "X,b,c"},   {"a,b,c", ",", 2, "X", "a,X,c"},     {"a,b,c", ",", 3, "X", "a,b,X"},
        {"a,b,c", ",", 4, "X", "a,b,c,X"}, {"a,b,c", ",", 6, "X", "a,b,c,,,X"}, {"a,b,c", ",", 0, "X", "X"},
        {"a,b,c", ",", -1, "X", "X"},      {"a,b,c", ",", -32768, "X", "X"},
        // filling from short sources
        {"", ",", 1, "X", "X"},            {"", ",", 3, "X", ",,X"},            {"a", ",", 2, "X", "a,X"},
        {"a,", ",", 3, "X", "a,,X"},       {"a,", ",", 4, "X", "a,,,X"},        {"a", "::", 3, "X", "a::::X"},
        // an empty delimiter separates nothing
        {"abc", "", 1, "X", "X"},          {"abc", "", 7, "X", "X"},            {"abc", "", -2, "X", "X"},
        // empty fields at either end
        {",b,c", ",", 1, "X", "X,b,c"},    {",b,c", ",", 2, "X", "X,c"},        {"a,b,", ",", 2, "X", "a,X"},
        {"a,b,", ",", 3, "X", "a,b,X"},    {"a,", ",", 1, "X", "X"},            {",", ",", 1, "X", "X"},
        {",", ",", 2, "X", "X"},           {"a,,c", ",", 2, "X", "a,X,c"},
        // empty values
        {"a,b,c", ",", 2, "", "a,,c"},     {"a,b", ",", 1, "", ",b"},           {"a,b", ",", 2, "", "a,"},
        {"a,b,c", ",", 0, "", ""},         {"", ",", 1, "", ""},                {"", ",", 2, "", ","},
        // values holding the delimiter, multi-byte and overlapping delimiters, zero bytes
        {"a,b,c", ",", 2, "Y,Z", "a,Y,Z,c"}, {"a:::b", "::", 2, "X", "a::X"},   {"a:::b", "::", 1, "X", "X:::b"},
        {"a::b::c", "::", 2, "", "a::::c"},  {"xaaaay", "aa", 2, "X", "xaaXaay"},  {"a\0b\0c"s, "\0"s, 2, "X", "a\0X\0c"s},
        {"a\0,b"s, ",", 1, "\0"s, "\0,b"s},  {"ab", "abc", 2, "X", "ababcX"},
    });
}

TEST_F(FieldEditing, InsertFieldPlacesTheValueBeforeTheFieldOrAppends) {
    // Numbers below 1 append here, where a put replaces everything. An empty field at the very end
    // is filled rather than pushed along: "a,b," at 3 gives "a,b,X" with no comma after it. An
    // empty first field is dropped when inserting at 2, but kept when inserting at 1, where ",b,c"
    // becomes "X,,b,c".
    check_edits(DS_INSERTFIELD, {
        {"a,b,c", ",", 1, "X", "X,a,b,c"}, {"a,b,c", ",", 2, "X", "a,X,b,c"},   {"a,b,c", ",", 3, "X", "a,b,X,c"},
        {"a,b,c", ",", 4, "X", "a,b,c,X"}, {"a,b,c", ",", 6, "X", "a,b,c,,,X"}, {"a,b,c", ",", 0, "X", "a,b,c,X"},
        {"a,b,c", ",", -1, "X", "a,b,c,X"}, {"a,b,c", ",", -32768, "X", "a,b,c,X"},
        {"", ",", 0, "X", "X"},            {"", ",", 1, "X", "X"},              {"", ",", 3, "X", ",,X"},
        {"abc", "", 1, "X", "X"},          {"abc", "", 0, "X", "X"},            {"", "", 2, "X", "X"},
        {",b,c", ",", 1, "X", "X,,b,c"},   {",b,c", ",", 2, "X", "X,b,c"},      {"a,b,", ",", 2, "X", "a,X,b,"},
        {"a,b,", ",", 3, "X", "a,b,X"},    {"a,", ",", 1, "X", "X,a,"},         {"a,,c", ",", 2, "X", "a,X,,c"},
        {"a:::b", "::", 2, "X", "a::X:::b"}, {"a", "::", 3, "X", "a::::X"},
        {"a,b,c", ",", 2, "", "a,,b,c"},   {"a,b", ",", 1, "", ",a,b"},         {"a,b", ",", 3, "", "a,b,"},
        {"a,b", ",", 0, "", "a,b,"},       {"", ",", 1, "", ""},
        {"a,b", ",", 2, "Y,Z", "a,Y,Z,b"}, {"a\0b"s, "\0"s, 2, "X", "a\0X\0b"s},
    });
}

TEST_F(FieldEditing, RemoveFieldTakesOneDelimiterWithIt) {
    // A field number outside the source gives the null handle, not an unchanged copy. Removing
    // next to an empty first or last field drops that one too, so ",b,c" without field 2 is "c".
    // Delimiters match from the left: "a:::b" splits into "a" and ":b".
    check_edits(remove_field, {
        {"a,b,c", ",", 1, "", "b,c"},      {"a,b,c", ",", 2, "", "a,c"},        {"a,b,c", ",", 3, "", "a,b"},
        {"a,b,c", ",", 4, "", ""},         {"a,b,c", ",", 0, "", ""},           {"a,b,c", ",", -1, "", ""},
        {"", ",", 1, "", ""},              {"abc", "", 1, "", ""},              {"abc", ",", 1, "", ""},
        {"a,", ",", 1, "", ""},            {",", ",", 1, "", ""},               {",", ",", 2, "", ""},
        {",b,c", ",", 1, "", "b,c"},       {",b,c", ",", 2, "", "c"},           {"a,b,", ",", 2, "", "a"},
        {"a,b,", ",", 3, "", "a,b"},       {"a,,c", ",", 2, "", "a,c"},         {"a::b::c", "::", 2, "", "a::c"},
        {"a:::b", "::", 1, "", ":b"},      {"a:::b", "::", 2, "", "a"},         {"a\0b\0c"s, "\0"s, 2, "", "a\0c"s},
        {"a,b,c", ",", 32767, "", ""},
    });
}

// An argument that names no string reads as empty, even when the result, made later,
// takes that very handle: the pieces keep the lengths read when they were chosen.
TEST_F(FieldEditing, AnArgumentThatBecomesTheResultStillCountsAsEmpty) {
    using Edit = std::function<HostString(HostString source, HostString delim, HostString value)>;
    const int16_t zero = 0, one = 1, three = 3, four = 4;
    struct Case {
        const char *what;
        Edit edit;
        int which;  // the argument given the next handle: 0 source, 1 delimiter, 2 value
        std::string expected;
    } cases[] = {
        {"put value", [&](HostString s, HostString d, HostString v) { return DS_PUTFIELD(s, d, &one, v); }, 2, ",b"},
        {"put value far", [&](HostString s, HostString d, HostString v) { return DS_PUTFIELD(s, d, &three, v); }, 2, "a,b,"},
        {"insert value", [&](HostString s, HostString d, HostString v) { return DS_INSERTFIELD(s, d, &one, v); }, 2, ",a,b"},
        {"put delimiter", [&](HostString s, HostString d, HostString v) { return DS_PUTFIELD(s, d, &three, v); }, 1, "X"},
        {"insert delimiter", [&](HostString s, HostString d, HostString v) { return DS_INSERTFIELD(s, d, &one, v); }, 1, "X"},
        {"put source", [&](HostString s, HostString d, HostString v) { return DS_PUTFIELD(s, d, &three, v); }, 0, ",,X"},
        {"insert source", [&](HostString s, HostString d, HostString v) { return DS_INSERTFIELD(s, d, &three, v); }, 0, ",,X"},
        {"insert value far", [&](HostString s, HostString d, HostString v) { return DS_INSERTFIELD(s, d, &four, v); }, 2, "a,b,,"},
        {"insert delimiter appending", [&](HostString s, HostString d, HostString v) { return DS_INSERTFIELD(s, d, &zero, v); }, 1, "X"},
        {"replace with", [&](HostString s, HostString d, HostString v) { return DS_REPLACEDLMS(s, d, v); }, 2, "ab"},
    };
    for (const Case &c : cases) {
        // The probe has to be made last: the next handle is worked out from its own, and any
        // string made between it and the edit would take that handle instead.
        Var source("a,b"), delim(","), value("X"), probe("p");
        HostString next = probe.h() + 2;  // the handle the store issues next
        HostString args[] = {source.h(), delim.h(), value.h()};
        // At this point the handle names no string yet, so the chosen argument has to read as
        // empty.
        args[c.which] = next;
        HostString r = c.edit(args[0], args[1], args[2]);
        // Without this check a wrong guess of the handle would go unnoticed, and the case would no
        // longer cover an argument that shares its handle with the result.
        EXPECT_EQ(r, next) << c.what << ": the result took the next handle";
        EXPECT_EQ(take(r), c.expected) << c.what;
    }
}

TEST_F(FieldEditing, AValueMayBeTheSourceItself) {
    Var s("a,b"), d(",");
    int16_t two = 2, one = 1;
    EXPECT_EQ(take(DS_PUTFIELD(s, d, &two, s)), "a,a,b");
    EXPECT_EQ(take(DS_INSERTFIELD(s, d, &one, s)), "a,b,a,b");
    // With "a,b" as both source and delimiter there are two empty fields; putting "," into the
    // second drops the empty first one and its delimiter, which leaves just ",".
    EXPECT_EQ(take(DS_PUTFIELD(s, s, &two, d)), ",") << "the source as its own delimiter";
    EXPECT_EQ(s.text(), "a,b");
}

TEST_F(FieldEditing, FillingToTheHighestFieldNumberGivesThatField) {
    Var s("a,b,c"), d(","), v("X");
    int16_t last = 32767;
    HostString r = DS_PUTFIELD(s, d, &last, v);
    // The 5 source bytes hold 3 fields, so 32767 - 3 = 32764 commas are added before the one byte
    // of X.
    EXPECT_EQ(tallow_str_len(r), 5 + 32764 + 1);
    EXPECT_EQ(DS_COUNTFIELDS(r, d), 32767);
    EXPECT_EQ(take(DS_GETFIELD(r, d, &last)), "X");
    tallow_str_free(r);
    r = DS_INSERTFIELD(s, d, &last, v);
    EXPECT_EQ(DS_COUNTFIELDS(r, d), 32767);
    tallow_str_free(r);
}

// Edits whose exact length is more than 65535 bytes give the null handle and make no
// string: a STR_TEMP failure arranged beforehand is still waiting for the next call.
TEST_F(FieldEditing, ResultsLongerThanAHostStringGiveTheNullHandle) {
    Var a("a"), colons(":::"), x("X"), empty;
    Var big(std::string(65535, 'b')), comma(","), ab("ab");
    Var longest_delim(std::string(65535, ';'));
    Var xyz("xyz"), wxyz("wxyz");
    // The lengths are chosen to go wrong in narrow arithmetic. Field 30000 after "a" needs 1 +
    // 29999 * 3 + 1 = 89999 bytes. Field 32767 with the longest delimiter and value needs 32767 *
    // 65535 bytes, whose low 16 bits are 32769 and would pass for a valid length. The
    // one-byte-over case needs 32766 * 2 + 4 = 65536, which is 0 in 16 bits.
    int16_t f30000 = 30000, f32767 = 32767, one = 1, two = 2, none = 0;
    const struct {
        const char *what;
        std::function<HostString()> edit;
    } cases[] = {
        {"put field 30000 with a 3-byte delimiter", [&] { return DS_PUTFIELD(a, colons, &f30000, x); }},
        {"insert field 30000 with a 3-byte delimiter", [&] { return DS_INSERTFIELD(a, colons, &f30000, x); }},
        {"put field 32767 with a 65535-byte delimiter", [&] { return DS_PUTFIELD(empty, longest_delim, &f32767, big); }},
        {"insert field 32767 with a 65535-byte delimiter", [&] { return DS_INSERTFIELD(a, longest_delim, &f32767, big); }},
        {"put a long value beside a field", [&] { return DS_PUTFIELD(ab, comma, &two, big); }},
        {"insert before the longest source", [&] { return DS_INSERTFIELD(big, comma, &one, x); }},
        {"append to the longest source", [&] { return DS_INSERTFIELD(big, comma, &none, x); }},
        {"one byte over", [&] { return DS_PUTFIELD(empty, ab, &f32767, wxyz); }},
    };
    for (const auto &c : cases) {
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
        EXPECT_EQ(c.edit(), 0u) << c.what;
        // Field 1 of "ab" is "ab", so a null handle here means that the arranged failure was still
        // unused. Had the edit tried to make a string, it would have used the failure up and this
        // call would succeed.
        EXPECT_EQ(DS_GETFIELD(ab, comma, &one), 0u) << c.what << ": made a string";
        // Disarms a failure that may still be pending, so that no case affects the next.
        tallow_fail_clear();
    }
    // The longest result that fits: 32766 two-byte delimiters and a three-byte value make exactly
    // 65535 bytes.
    std::string longest = take(DS_PUTFIELD(empty, ab, &f32767, xyz));
    EXPECT_EQ(longest.size(), 65535u);
    EXPECT_EQ(longest.substr(0, 4), "abab");
    EXPECT_EQ(longest.substr(65530), "abxyz");
    // The limit applies to the result, not to source and value added together: big is a single
    // field, so all of it is replaced.
    EXPECT_EQ(take(DS_PUTFIELD(big, comma, &one, x)), "X") << "replacing the whole longest source";
}

TEST_F(FieldEditing, HostFailuresGiveTheNullHandleAndLeakNothing) {
    Var s("a,b,c"), d(","), v("X");
    int16_t two = 2, nine = 9;
    // Field 2 lies inside the source and field 9 beyond it, so both the plain and the filling
    // edits meet the failure.
    const std::function<HostString()> edits[] = {
        [&] { return DS_PUTFIELD(s, d, &two, v); },    [&] { return DS_PUTFIELD(s, d, &nine, v); },
        [&] { return DS_INSERTFIELD(s, d, &two, v); }, [&] { return DS_INSERTFIELD(s, d, &nine, v); },
        [&] { return DS_REMOVEFIELD(s, d, &two); },
    };
    for (const auto &edit : edits) {
        tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
        EXPECT_EQ(edit(), 0u);
        // The failure was arranged for one call only, so the same edit with the same arguments now
        // has to give a non-empty result.
        EXPECT_NE(take(edit()), "") << "the next call succeeds";
    }
    EXPECT_EQ(s.text(), "a,b,c");
}

}  // namespace
}  // namespace tallow
