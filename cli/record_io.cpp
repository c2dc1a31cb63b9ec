#include "cli/record_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/failure.h"
#include "cli/line_io.h"

namespace tallow::cli {
namespace {

constexpr std::size_t kMaxRecord = 65535;

bool is_standard(const std::string &path) { return path.empty() || path == "-"; }

std::string name_of(const std::string &path) { return is_standard(path) ? "standard input" : path; }

// Reads everything from `fd` up to one byte more than a host string holds.
std::string read_all(int fd, const std::string &path) {
    std::string bytes(kMaxRecord + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        if (n < 0) {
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
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string read_record(const std::string &path) {
    if (is_standard(path)) return read_all(STDIN_FILENO, path);
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) usage_error("cannot read " + path + ": " + std::strerror(errno));
    return read_all(file.fd, path);
}

void write_record(const std::string &path, std::string_view bytes) {
    if (is_standard(path)) {
        Output out(STDOUT_FILENO);
        out.write(bytes);
        if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
        return;
    }
    // a file of the same mode as the one replaced, or of the usual mode for a new file
    mode_t mode = 0666;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    std::vector<char> temp(path.begin(), path.end());
    for (char c : std::string_view(".tallow-XXXXXX")) temp.push_back(c);
    temp.push_back('\0');
    auto fail = [&](const char *step) {
        int error = errno;
        ::unlink(temp.data());
        usage_error("cannot write " + path + " (" + step + "): " + std::strerror(error) + "; the file is unchanged");
    };
    Descriptor file{::mkostemp(temp.data(), O_CLOEXEC)};
    if (file.fd < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
    if (::fchmod(file.fd, mode) != 0) fail("mode");
    for (std::size_t put = 0; put < bytes.size();) {
        ssize_t n = ::write(file.fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("write");
        put += static_cast<std::size_t>(n);
    }
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) fail("close");
    if (::rename(temp.data(), path.c_str()) != 0) fail("rename");
}

}  // namespace tallow::cli
