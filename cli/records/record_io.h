// Record strings in and out: one read whole from a file or standard input, one written to
// standard output or to a file.
#pragma once

#include <string>
#include <string_view>

namespace tallow::cli {

// The bytes of the file at `path`, or of standard input when `path` is empty or "-". A
// usage error when it cannot be read or holds more than 65535 bytes, more than a host
// string holds.
std::string read_record(const std::string &path);

// Writes `bytes` to standard output when `path` is empty or "-", else to the file at
// `path`, replaced only once all bytes are written (see OutputFile).
void write_record(const std::string &path, std::string_view bytes);

}  // namespace tallow::cli
