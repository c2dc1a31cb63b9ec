/*
 * Turns a comma-separated field list into ranges, then gives the spans it selects in a line.
 * Parsing reads each item into two ends, refuses bad ones through usage_error, and settles the
 * spans at once when they don't depend on a line's field count. Otherwise the items are kept and
 * select resolves them against the count it is given. Both paths go through merge, so callers can
 * walk the spans once from left to right.
 */
#include "cli/streams/field_list.h"

#include <algorithm>
#include <string>

#include "cli/failure.h"

namespace tallow::cli {
namespace {

[[noreturn]] void bad_list(std::string_view text, std::string_view what, std::string_view why) {
    usage_error("bad field list '" + std::string(text) + "' for " + std::string(what) + ": " + std::string(why));
}

// One end of a range: digits, "L" or "L" and digits. False when `word` is not one.
bool parse_ref(std::string_view word, FieldRef &ref) {
    // A bare "L" becomes n = 1 from the end, while an empty word fails. `ref` is written even on
    // failure, so it holds a result only after true.
    ref.from_end = !word.empty() && word.front() == 'L';
    if (ref.from_end) word.remove_prefix(1);
    if (word.empty()) {
        ref.n = 1;
        return ref.from_end;
    }
    // Six digits keep std::stoi within int. 0 and 999999 still pass here and are refused by the
    // range checks in parse.
    if (word.size() > 6 || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
    ref.n = std::stoi(std::string(word));
    return true;
}

// Sorts spans and merges those that overlap or touch.
void merge(std::vector<FieldSpan> &spans) {
    std::sort(spans.begin(), spans.end(), [](FieldSpan a, FieldSpan b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const FieldSpan &s : spans) {
        // The + 1 joins neighbours: 1-2 and 3-4 become 1-4. The max keeps 1-9 whole when 2-3
        // follows it.
        if (kept > 0 && s.first <= spans[kept - 1].last + 1) {
            spans[kept - 1].last = std::max(spans[kept - 1].last, s.last);
        } else {
            // `kept` never passes the index being read, so writing in place overwrites no unread
            // span.
            spans[kept++] = s;
        }
    }
    spans.resize(kept);
}

}  // namespace

FieldList FieldList::parse(std::string_view text, std::string_view what) {
    return parse(text, what, {}, "");
}

FieldList FieldList::parse(std::string_view text, std::string_view what, const std::vector<std::string> &names,
                           std::string_view where) {
    // A field number, else a name when there are names; false when it is neither.
    auto ref_of = [&](std::string_view word, FieldRef &ref) {
        // Numbers win over names: a header field called "2" or "L" can't be selected by that name.
        if (parse_ref(word, ref)) return true;
        if (names.empty() || word.empty()) return false;
        auto found = std::find(names.begin(), names.end(), word);
        if (found == names.end()) {
            std::string listed;
            for (const std::string &n : names) listed += (listed.empty() ? "" : ", ") + std::string("'") + n + "'";
            usage_error("no field is named '" + std::string(word) + "' in the header of " + std::string(where) +
                        " (for " + std::string(what) + "); its names: " + listed);
        }
        // With duplicate names the leftmost field is taken.
        ref = FieldRef{static_cast<int>(found - names.begin()) + 1, false};
        return true;
    };
    auto is_name = [&](std::string_view word) {
        FieldRef ignored;
        return !parse_ref(word, ignored) && std::find(names.begin(), names.end(), word) != names.end();
    };
    const std::string_view syntax = "write fields as 3, 1,3, 2-4, 3-, -2, L (the last), L2 (the one before it)";
    FieldList list;
    std::string_view rest = text;
    do {
        std::size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // Without this check "1," would pass as "1", since an empty `rest` ends the loop.
        if (comma != std::string_view::npos && rest.empty()) bad_list(text, what, "it ends with a comma");
        if (word.empty()) bad_list(text, what, syntax);
        Item item;
        // A whole name containing a dash is matched before the item is split as a range.
        std::size_t dash = is_name(word) ? std::string_view::npos : word.find('-');
        bool ok = true;
        if (dash == std::string_view::npos) {
            ok = ref_of(word, item.first);
            item.last = item.first;
        } else {
            std::string_view a = word.substr(0, dash), b = word.substr(dash + 1);
            if (a.empty() && b.empty()) bad_list(text, what, syntax);
            // An empty left end keeps the default of field 1, so "-2" means 1-2.
            ok = (a.empty() || ref_of(a, item.first)) && (b.empty() || ref_of(b, item.last));
            if (b.empty()) item.last = FieldRef{1, true};  // "3-": to the last field
        }
        if (!ok) bad_list(text, what, syntax);
        if (item.first.n < 1 || item.last.n < 1) bad_list(text, what, "fields are numbered from 1");
        if (item.first.n > kMostFields || item.last.n > kMostFields)
            bad_list(text, what, "a line holds at most " + std::to_string(kMostFields) + " fields");
        // From the end, a larger n lies further left, so L3-L is accepted and L-L3 refused. A
        // mixed range such as 3-L2 can only be judged per line, in select.
        if (item.first.from_end == item.last.from_end &&
            (item.first.from_end ? item.first.n < item.last.n : item.first.n > item.last.n))
            bad_list(text, what, "the range '" + std::string(word) + "' decreases");
        list.items_.push_back(item);
    } while (!rest.empty());

    // "3-" and "2-L" end at the last field but need no count: they run to the end of the line.
    for (const Item &item : list.items_)
        if (item.first.from_end || (item.last.from_end && item.last.n != 1)) list.from_end_ = true;
    if (!list.from_end_) {
        for (const Item &item : list.items_)
            list.fixed_.push_back({item.first.n, item.last.from_end ? kMostFields : item.last.n});
        merge(list.fixed_);
        list.highest_ = list.fixed_.back().last;
        // Tested after merging, so "3,3" also counts as a single field.
        if (list.fixed_.size() == 1 && list.fixed_[0].first == list.fixed_[0].last) list.single_ = list.fixed_[0].first;
    } else {
        list.highest_ = kMostFields;
    }
    return list;
}

void FieldList::select(int count, std::vector<FieldSpan> &spans) const {
    spans.clear();
    if (!from_end_) {
        for (const FieldSpan &s : fixed_) {
            // The spans are sorted, so none after this one can fit either.
            if (count > 0 && s.first > count) break;
            spans.push_back({s.first, count > 0 ? std::min(s.last, count) : s.last});
        }
        return;
    }
    auto at = [count](FieldRef r) { return r.from_end ? count - r.n + 1 : r.n; };
    for (const Item &item : items_) {
        // With 2 fields, L3-L gives 0 to 2, clamped to 1-2, while L3 alone gives 1 to 0 and is
        // dropped.
        int first = std::max(at(item.first), 1), last = std::min(at(item.last), count);
        if (first <= last) spans.push_back({first, last});
    }
    // Resolved items can be out of order or coincide: with 5 fields, "L,1" gives 5 then 1, and
    // "L2,4" gives 4 twice.
    merge(spans);
}

}  // namespace tallow::cli
