#include "fields/kernels/field_reading.h"

#include "fields/kernels/occurrence_scan.h"

namespace tallow::fields {

std::string_view get_field(std::string_view source, std::string_view delimiter, long field_no) noexcept {
    if (source.empty() || delimiter.empty()) return {};
    return nth_field(source, delimiter, field_no);
}

std::size_t count_delimiters(std::string_view source, std::string_view delimiter) noexcept {
    return count_occurrences(source, delimiter);
}

std::size_t count_fields(std::string_view source, std::string_view delimiter) noexcept {
    return count_occurrences(source, delimiter) + 1;
}

std::size_t find_delimiter(std::string_view source, std::string_view delimiter, long occurrence_no) noexcept {
    if (source.empty() || delimiter.empty()) return 0;
    std::size_t at = nth_occurrence(source, delimiter, occurrence_no);
    return at == npos ? 0 : at + 1;
}

long tell_field(std::string_view source, std::string_view delimiter, long long position) noexcept {
    if (position < 1 || static_cast<unsigned long long>(position) > source.size()) return 0;
    if (delimiter.empty()) return 1;
    // The c occurrences that end before the byte asked about close fields 1 to c; the
    // byte lies in field c + 1, or in the occurrence that ends it when that one begins at
    // or before the byte.
    auto t = static_cast<std::size_t>(position - 1);
    std::size_t c = count_occurrences(source.substr(0, t), delimiter);
    std::size_t after = c == 0 ? 0 : nth_occurrence(source, delimiter, static_cast<long>(c)) + delimiter.size();
    std::size_t next = next_occurrence(source, delimiter, after);
    long k = static_cast<long>(c) + 1;
    return next != npos && next <= t ? -k : k;
}

}  // namespace tallow::fields
