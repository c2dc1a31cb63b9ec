/*
 * Builds an edited record as a list of views without copying bytes, so the result is usable only
 * while the buffers behind the fields and the value last. Each edit passes the ranges around field
 * n to piece and places the value between them; put and insert beyond the last field go to fill_to
 * instead.
 */
#include "cli/streams/csv_edit.h"

namespace tallow::cli {
namespace {

using Fields = std::vector<std::string_view>;

// Appends fields [from, to) unless they hold no bytes: none, or one empty field.
void piece(const Fields &fields, std::size_t from, std::size_t to, Fields &out) {
    if (to <= from || (to - from == 1 && fields[from].empty())) return;
    out.insert(out.end(), fields.begin() + static_cast<long>(from), fields.begin() + static_cast<long>(to));
}

// The whole record followed by empty fields, then the value as field n (beyond the last).
void fill_to(const Fields &fields, std::size_t n, std::string_view value, Fields &out) {
    // Callers pass n greater than the field count, so n - 1 cannot wrap: a,b with n = 5 becomes a,
    // b, two empty fields, then the value.
    const bool empty = fields.size() == 1 && fields[0].empty();
    if (!empty) out = fields;
    while (out.size() < n - 1) out.emplace_back();
    out.push_back(value);
}

}  // namespace

void edit_fields(StreamKind kind, const Fields &fields, long n, std::string_view value, Fields &out) {
    // Cleared before fields is read, so out must be a different vector.
    out.clear();
    const std::size_t count = fields.size();
    const auto k = static_cast<std::size_t>(n < 1 ? 0 : n);  // field k, from 1
    switch (kind) {
    case StreamKind::Put:
        if (n < 1) {
            out.push_back(value);
        } else if (k <= count) {
            piece(fields, 0, k - 1, out);
            out.push_back(value);
            piece(fields, k, count, out);
        } else {
            fill_to(fields, k, value, out);
        }
        break;
    case StreamKind::Insert:
        if (n < 1) {
            piece(fields, 0, count, out);
            out.push_back(value);
        } else if (k <= count) {
            piece(fields, 0, k - 1, out);
            out.push_back(value);
            // Starts at k - 1, so the old field k is kept after the value; Put starts at k and
            // drops it.
            piece(fields, k - 1, count, out);
        } else {
            fill_to(fields, k, value, out);
        }
        break;
    case StreamKind::Remove:
        if (n >= 1 && k <= count && !(count == 1 && fields[0].empty())) {
            piece(fields, 0, k - 1, out);
            piece(fields, k, count, out);
        }
        break;
    default: break;
    }
    // Removing the only field leaves nothing, but a record has at least one field.
    if (out.empty()) out.emplace_back();
}

}  // namespace tallow::cli
