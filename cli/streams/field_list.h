// Field lists as -n takes them: "3", "1,3", "2-4", "3-", "-2", fields counted from the
// end ("L" the last, "L2" the one before it, "L3-L" the last three), any mix. A line's
// selection is in increasing order without repeats, whatever order the list names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallow::cli {

// The most fields a line of 65535 bytes can hold.
inline constexpr int kMostFields = 65536;

// One end of a range: field n counted from the start, or from the end (1 = the last).
struct FieldRef {
    int n = 1;
    bool from_end = false;
};

// Fields first to last, both included.
struct FieldSpan {
    int first = 1, last = 1;
};

class FieldList {
public:
    // The list written in `text`; a usage error naming `what` (the option) when it is not
    // a field list: an empty item, a number below 1, a decreasing range such as "4-2".
    static FieldList parse(std::string_view text, std::string_view what);
    // The same where fields also have names (a header's, field 1 first): an item, or
    // either end of a range, that is not a field number is a name. A usage error naming
    // `where` (the header's input) and listing the names for a name that is not there.
    static FieldList parse(std::string_view text, std::string_view what, const std::vector<std::string> &names,
                           std::string_view where);

    // True when some end counts from the end, so a line's fields must be counted first.
    bool counts_from_end() const noexcept { return from_end_; }
    // The highest field a line may need scanning to; kMostFields for an open range or a
    // field counted from the end.
    int highest() const noexcept { return highest_; }
    // The field, when the list names exactly one field counted from the start; else 0.
    int single() const noexcept { return single_; }

    // The fields selected in a line of `count` fields (count 0 when it is not known and
    // the list does not count from the end): increasing spans that neither overlap nor
    // touch, none beyond `count` when it is known. `spans` is cleared first.
    void select(int count, std::vector<FieldSpan> &spans) const;

    // The spans of a list that counts only from the start, merged once.
    const std::vector<FieldSpan> &fixed_spans() const noexcept { return fixed_; }

private:
    struct Item {
        FieldRef first, last;
    };
    std::vector<Item> items_;
    std::vector<FieldSpan> fixed_;
    bool from_end_ = false;
    int highest_ = 0;
    int single_ = 0;
};

}  // namespace tallow::cli
