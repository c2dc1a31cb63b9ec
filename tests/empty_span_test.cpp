// Every kernel that writes into a caller's buffer, given nothing to write: an empty
// string may have no bytes to point at and an empty result no room, so the kernels must
// never hand a null pointer to memcpy or memmove even with a zero length (undefined
// behaviour that the sanitizer build stops on).
#include <gtest/gtest.h>

#include <string_view>

#include "fields/kernels/field_editing.h"
#include "fields/kernels/replace_delimiters.h"
#include "strutil/kernels/filter.h"
#include "strutil/kernels/justify.h"
#include "strutil/kernels/proper.h"
#include "strutil/kernels/reverse.h"
#include "strutil/kernels/translate.h"

namespace tallow {
namespace {

constexpr std::string_view kNothing{};  // data() is nullptr
constexpr char kLine[] = ",x";
constexpr std::string_view kEmptyField(kLine, 0);  // an empty field of a line: bytes, none of them taken

TEST(EmptySpans, StringKernelsWriteNothingThroughNullPointers) {
    char *none = nullptr;
    for (std::string_view s : {kNothing, kEmptyField}) {
        strutil::translate_bytes(s, strutil::make_byte_map("a", "a"), none);  // no byte changes
        strutil::translate_bytes(s, strutil::make_byte_map("a", "b"), none);
        strutil::reverse_bytes(s, none);
        strutil::proper_case(s, none);
        EXPECT_EQ(strutil::filter(s, "ab", true, none), 0u);
        EXPECT_EQ(strutil::filter(s, kNothing, false, none), 0u);
        for (auto place : {strutil::Placement::Left, strutil::Placement::Right, strutil::Placement::Centre})
            strutil::justify(s, 0, ' ', place, none);
    }
}

TEST(EmptySpans, FieldKernelsWriteNothingThroughNullPointers) {
    char *none = nullptr;
    for (std::string_view s : {kNothing, kEmptyField}) {
        for (std::string_view old_delimiter : {kNothing, std::string_view(",")}) {
            auto r = fields::plan_replace(s, old_delimiter, 0);
            ASSERT_EQ(r.size, 0u);
            fields::write_replaced(s, old_delimiter, kEmptyField, none);
        }
        for (long field_no : {-1L, 0L, 1L, 2L}) {
            fields::EditPlan remove = fields::plan_remove(s, ",", field_no);
            ASSERT_EQ(remove.size(), 0u);
            fields::write_edit(remove, s, ",", kEmptyField, none);
            fields::EditPlan put = fields::plan_put(s, kNothing, field_no, 0);
            ASSERT_EQ(put.size(), 0u);
            fields::write_edit(put, s, kNothing, kEmptyField, none);
        }
    }
}

}  // namespace
}  // namespace tallow
