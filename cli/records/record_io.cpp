/*
 * Reads one record string whole into memory, or writes one out. read_record picks the descriptor,
 * holding an opened file in a Descriptor so that it is closed even when read_all fails, and
 * read_all enforces the size limit; write_record hands the path to OutputFile.
 */
#include "cli/records/record_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/output/output_file.h"
#include "cli/output/system_calls.h"

namespace tallow::cli {
namespace {

constexpr std::size_t kMaxRecord = 65535;

std::string name_of(const std::string &path) { return is_standard_stream(path) ? "standard input" : path; }

// Reads everything from `fd` up to one byte more than a host string holds.
std::string read_all(int fd, const std::string &path) {
    // The spare byte tells a full record from one too long: 65535 bytes pass, while a 65536th puts
    // `got` over the limit without reading the rest.
    std::string bytes(kMaxRecord + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = sys::read(fd, bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal is tried again with `got` unchanged.
            if (errno == EINTR) continue;
            usage_error("cannot read " + name_of(path) + ": " + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxRecord) usage_error(name_of(path) + " holds more than 65535 bytes, more than a record string can");
    bytes.resize(got);
    return bytes;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) sys::close(fd);
    }
};

}  // namespace

std::string read_record(const std::string &path) {
    if (is_standard_stream(path)) return read_all(STDIN_FILENO, path);
    Descriptor file{sys::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) usage_error("cannot read " + path + ": " + std::strerror(errno));
    return read_all(file.fd, path);
}

void write_record(const std::string &path, std::string_view bytes) {
    OutputFile file(path);
    file.out().write(bytes);
    file.commit();
}

}  // namespace tallow::cli
