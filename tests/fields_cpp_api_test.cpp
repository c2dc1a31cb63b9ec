// The delimited-field part of the C++ interface: its own rules beside the exports' (true
// counts and field numbers where the exports wrap at 16 bits, numbers taken at full
// width, std::length_error over 65535 bytes, the empty string for a null result) and
// that it needs no string of the store.
#include <climits>
#include <functional>
#include <string>

#include "support.h"
#include "tallow11/tallow11.hpp"

namespace tallow {
namespace {

using test::take;
using test::Var;

using FieldsCppApi = test::LeakCheck;

// The exports narrow to 16 bits, so 65535 delimiters read as -1 and 65536 fields as 0, while the
// C++ functions return the numbers themselves.
TEST_F(FieldsCppApi, CountsAndFieldNumbersAreTrueWhereTheExportsWrap) {
    const std::string commas(65535, ',');
    Var s(commas), d(",");
    EXPECT_EQ(DS_COUNTDLMS(s, d), -1);
    EXPECT_EQ(count_delimiters(commas, ","), 65535);
    EXPECT_EQ(DS_COUNTFIELDS(s, d), 0);
    EXPECT_EQ(count_fields(commas, ","), 65536);

    // 40000 fields, the last one "x": the export cannot number it.
    const std::string many = std::string(39999, ',') + "x";
    Var m(many), x("x");
    int32_t last = 40000;
    int16_t one = 1, whole = 1;
    // Position 40000 is the x in field 40000, which the export returns as 40000 - 65536 = -25536.
    // A negative result normally means a delimiter, so beyond field 32767 the sign from the export
    // no longer tells the two apart.
    EXPECT_EQ(DS_TELLFIELD(m, d, &last), static_cast<int16_t>(40000));
    EXPECT_EQ(tell_field(many, ",", 40000), 40000);
    EXPECT_EQ(tell_field(many, ",", 39999), -39999);
    EXPECT_EQ(DS_FINDFIELD(m, d, &one, x, &whole), 0);
    EXPECT_EQ(find_field(many, ",", 1, "x", 1), 40000);
    // An empty prefix matches any field that exists, so this shows that a start of 40000 is
    // accepted and reached.
    EXPECT_EQ(find_field(many, ",", 40000, "", 2), 40000);
    EXPECT_EQ(find_delimiter(many, ",", 39999), 39999);
    EXPECT_EQ(field(many, ",", 40000), "x");
    EXPECT_EQ(field(many, ",", 40001), "");
}

TEST_F(FieldsCppApi, FieldNumbersBeyond16BitsReachTheirField) {
    // Putting a field beyond the last one adds the missing delimiters: "a", then 39999 commas,
    // then "X". If the number were cut to 16 bits it would be negative and could not name this
    // field.
    const std::string put = put_field("a", ",", 40000, "X");
    EXPECT_EQ(put.size(), 1 + 39999 + 1u);
    EXPECT_EQ(count_fields(put, ","), 40000);
    EXPECT_EQ(field(put, ",", 40000), "X");
    // Inserting places Y and a delimiter before the old field 40000, which moves X to 40001.
    // Removing field 40000 again must restore the earlier string exactly.
    const std::string inserted = insert_field(put, ",", 40000, "Y");
    EXPECT_EQ(field(inserted, ",", 40000), "Y");
    EXPECT_EQ(field(inserted, ",", 40001), "X");
    EXPECT_EQ(remove_field(inserted, ",", 40000), put);
    EXPECT_EQ(remove_field(put, ",", 40000), put.substr(0, put.size() - 2)) << "the last field and its delimiter";
}

// An empty result has several causes that the caller cannot tell apart: an empty field, a field
// number that does not exist, or an edit that leaves nothing. Removing field 3 of "a,b" gives an
// empty string, not the unchanged source.
TEST_F(FieldsCppApi, NullResultsAreEmptyStrings) {
    EXPECT_EQ(field("a,,c", ",", 2), "");
    EXPECT_EQ(field("a,b", ",", 0), "");
    EXPECT_EQ(field("abc", "", 1), "");
    EXPECT_EQ(put_field("a,b,c", ",", 0, ""), "");
    EXPECT_EQ(insert_field("", ",", 1, ""), "");
    EXPECT_EQ(remove_field("a,", ",", 1), "");
    EXPECT_EQ(remove_field("a,b", ",", 3), "");
    EXPECT_EQ(replace_delimiters(",,", ",", ""), "");
    EXPECT_EQ(replace_delimiters("", ",", ";"), "");
}

TEST_F(FieldsCppApi, AFieldIsAViewIntoTheSource) {
    const std::string source = "alpha::beta::gamma";
    std::string_view beta = field(source, "::", 2);
    EXPECT_EQ(beta, "beta");
    // Field 2 starts after "alpha" and "::", 5 + 2 = 7 bytes in. The view points into the caller's
    // buffer, so it is valid just as long as that buffer is alive and unchanged.
    EXPECT_EQ(beta.data(), source.data() + 7);
}

// Each entry passes the long string as one argument and keeps the others short, so a throw can be
// put down to that argument. The delimiter is checked too, even where it is far longer than the
// source and could not occur in it.
TEST_F(FieldsCppApi, InputsLongerThanAHostStringThrowLengthError) {
    const std::string over(65536, 'a'), longest(65535, 'a');
    const struct {
        const char *what;
        std::function<void(std::string_view)> call;
    } calls[] = {
        {"field source", [](std::string_view s) { (void)field(s, ",", 1); }},
        {"field delimiter", [](std::string_view s) { (void)field("a", s, 1); }},
        {"count_fields", [](std::string_view s) { (void)count_fields(s, ","); }},
        {"count_delimiters", [](std::string_view s) { (void)count_delimiters(",", s); }},
        {"find_delimiter", [](std::string_view s) { (void)find_delimiter(s, ",", 1); }},
        {"tell_field", [](std::string_view s) { (void)tell_field(s, ",", 1); }},
        {"find_field search text", [](std::string_view s) { (void)find_field("a", ",", 1, s, 1); }},
        {"put_field value", [](std::string_view s) { (void)put_field("", ",", 1, s); }},
        {"insert_field source", [](std::string_view s) { (void)insert_field(s, "", 0, ""); }},
        {"remove_field delimiter", [](std::string_view s) { (void)remove_field("a", s, 1); }},
        {"replace_delimiters new delimiter", [](std::string_view s) { (void)replace_delimiters("a", ",", s); }},
    };
    // The same call is made with 65536 and with 65535 bytes, which pins the limit from both sides.
    // The other arguments keep the results of the editing calls within the limit, so the longest
    // input must go through.
    for (const auto &c : calls) {
        EXPECT_THROW(c.call(over), std::length_error) << c.what;
        EXPECT_NO_THROW(c.call(longest)) << c.what;
    }
}

// Here the inputs are within the limit and the result is not. Field 32767 needs 32766 delimiters
// of two bytes, 65532 in all, and "wxyz" brings that to 65536. Inserting X and a comma into the
// longest source gives 65537. INT_MAX would need over two billion delimiters, so its length must
// be rejected, not wrapped.
TEST_F(FieldsCppApi, ResultsLongerThanAHostStringThrowLengthError) {
    const std::string longest(65535, 'b'), commas(65535, ',');
    const struct {
        const char *what;
        std::function<std::string()> call;
    } calls[] = {
        {"filling one byte over", [] { return put_field("", "ab", 32767, "wxyz"); }},
        {"filling to the largest field number", [] { return put_field("a", ",", INT_MAX, "X"); }},
        {"inserting far with a long delimiter", [&] { return insert_field("a", longest, 3, ""); }},
        {"inserting before the longest source", [&] { return insert_field(longest, ",", 1, "X"); }},
        {"appending to the longest source", [&] { return insert_field(longest, ",", -1, "X"); }},
        {"growing every delimiter", [&] { return replace_delimiters(commas, ",", ";;"); }},
    };
    for (const auto &c : calls) EXPECT_THROW(c.call(), std::length_error) << c.what;
    // One byte less than the failing case, 65532 + 3, just fits.
    EXPECT_EQ(put_field("", "ab", 32767, "xyz").size(), 65535u);
    EXPECT_EQ(replace_delimiters(commas, ",", ";"), std::string(65535, ';'));
    // A source without the delimiter is one field, so putting field 1 replaces it whole; the
    // length of the result counts, not that of the source it came from.
    EXPECT_EQ(put_field(longest, ",", 1, "X"), "X");
}

// The C++ interface works on the caller's bytes: it makes and keeps no host string.
TEST_F(FieldsCppApi, MakesNoHostString) {
    // The count is taken before and after, so a string that one of the calls made and left in the
    // store would show.
    std::size_t before = tallow_str_count();
    (void)put_field("a,b,c", ",", 2, "X");
    (void)replace_delimiters("a,b,c", ",", ";");
    (void)field("a,b,c", ",", 2);
    EXPECT_EQ(tallow_str_count(), before);
    // A string made and released within a call would leave the count unchanged, so a failure of
    // the host's temporary strings is armed as well: a call that asked for one would not return
    // the right text.
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    EXPECT_EQ(put_field("a,b,c", ",", 2, "X"), "a,X,c") << "host failures do not reach it";
    EXPECT_EQ(remove_field("a,b,c", ",", 2), "a,c");
}

}  // namespace
}  // namespace tallow
