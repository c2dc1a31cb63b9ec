// The limits that every delimited-field kernel keeps: the longest string a host can hold,
// and the offset that stands for "not found".
#pragma once

#include <cstddef>
#include <string_view>

namespace tallow::fields {

// The longest host string, in bytes. A result longer than this does not fit.
inline constexpr std::size_t kLongestString = 65535;

// The offset that the scans give when there is no occurrence.
inline constexpr std::size_t npos = std::string_view::npos;

}  // namespace tallow::fields
