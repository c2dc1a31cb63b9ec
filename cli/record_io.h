// Record strings in and out: read whole from a file or standard input, written raw to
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
// `path`, which is replaced only once all bytes are written (a new file is written beside
// it and renamed over it), so that a failed write never leaves a half-written file. A link
// is followed to the file it names; a device or a pipe is written into directly.
void write_record(const std::string &path, std::string_view bytes);

}  // namespace tallow::cli
