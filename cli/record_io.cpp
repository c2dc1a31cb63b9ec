#include "cli/record_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Writes `bytes` into the existing file at `path` that is not a regular file (a device or a
// pipe), which renaming a new file over it would replace rather than write.
void write_into(const std::string &path, std::string_view bytes) {
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CLOEXEC)};
    if (file.fd < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
    Output out(file.fd);
    out.write(bytes);
    if (!out.flush()) usage_error("cannot write " + path + ": " + std::strerror(out.error()) + "; the output may be incomplete");
}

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
    std::string target = path;  // a link is followed: the file it names is replaced, the link stays
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return write_into(path, bytes);
        mode = old.st_mode & 07777;
        if (char *real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    std::vector<char> temp(target.begin(), target.end());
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
    if (::rename(temp.data(), target.c_str()) != 0) fail("rename");
}

}  // namespace tallow::cli
