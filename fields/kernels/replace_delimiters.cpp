/*
 * Sizes a delimiter replacement, then writes it through the scan table in use; both steps need the
 * same strings, or the output buffer's size will not match.
 */
#include "fields/kernels/replace_delimiters.h"

#include <cstring>

#include "fields/kernels/occurrence_scan.h"
#include "fields/kernels/scan_dispatch.h"

namespace tallow::fields {

// Replacing "," by "--" in "a,b,c" gives 5 - 2 * 1 + 2 * 2 = 7 bytes.
Replacement plan_replace(std::string_view source, std::string_view old_delimiter, std::size_t new_len) noexcept {
    Replacement r;
    r.occurrences = count_occurrences(source, old_delimiter);
    // The occurrences take at most the source's bytes; the new ones are counted wide.
    r.size = source.size() - r.occurrences * old_delimiter.size() + r.occurrences * new_len;
    return r;
}

void write_replaced(std::string_view source, std::string_view old_delimiter, std::string_view new_delimiter,
                    char *out) noexcept {
    // The table's entries need a pattern of at least one byte.
    if (old_delimiter.empty()) {
        if (!source.empty()) std::memcpy(out, source.data(), source.size());
        return;
    }
    scan().replace(source.data(), source.size(), old_delimiter.data(), old_delimiter.size(),
                          new_delimiter.data(), new_delimiter.size(), out);
}

}  // namespace tallow::fields
