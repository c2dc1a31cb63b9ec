#include "cli/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/failure.h"
#include "cli/output/system_calls.h"

namespace tallow::cli {
namespace {

// The directory part of `path` ("." when it has none), with no trailing slash.
std::string directory_of(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` finally names: symbolic links followed one after the other, each
// relative link read from the directory that holds it. At most 40 links, as the kernel
// allows; a longer chain is left as it stands and fails when it is opened.
std::string final_target(std::string path) {
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t len = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (len < 0 || static_cast<std::size_t>(len) >= buffer.size()) return path;
        std::string link(buffer.data(), static_cast<std::size_t>(len));
        path = link.front() == '/' ? link : directory_of(path) + "/" + link;
    }
    return path;
}

}  // namespace

void refuse_binary_to_terminal(const std::string &path, bool force) {
    if (force || !is_standard_stream(path) || ::isatty(STDOUT_FILENO) == 0) return;
    usage_error("will not write a binary record string to a terminal; give -o FILE, or --force to write it anyway");
}

OutputFile::OutputFile(const std::string &path) : path_(path) {
    if (is_standard_stream(path)) {
        out_ = std::make_unique<Output>(STDOUT_FILENO);
        return;
    }
    target_ = final_target(path);
    mode_t mode = 0666;  // the mode of the file replaced, or the usual mode for a new file
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {  // a device or a pipe, which a rename would replace
            fd_ = sys::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
            out_ = std::make_unique<Output>(fd_);
            return;
        }
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    std::string pattern = target_ + ".tallow-XXXXXX";
    fd_ = sys::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
    temp_ = pattern;
    if (sys::fchmod(fd_, mode) != 0) fail("mode", errno);
    out_ = std::make_unique<Output>(fd_);
}

OutputFile::~OutputFile() {
    if (out_ && temp_.empty()) out_->flush();  // standard output or a device: what was written stays
    out_.reset();
    if (fd_ >= 0) sys::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::fail(const char *step, int error) {
    std::string what = temp_.empty() ? "; the output may be incomplete" : "; the file is unchanged";
    // let go of the new file here: a failure inside the constructor runs no destructor
    out_.reset();
    if (fd_ >= 0) sys::close(std::exchange(fd_, -1));
    if (!temp_.empty()) ::unlink(std::exchange(temp_, std::string()).c_str());
    usage_error("cannot write " + (is_standard_stream(path_) ? std::string("standard output") : path_) + " (" + step +
                "): " + std::strerror(error) + what);
}

void OutputFile::commit() {
    if (!out_->flush()) fail("write", out_->error());
    if (temp_.empty()) {
        if (fd_ >= 0) {
            int fd = std::exchange(fd_, -1);
            if (sys::close(fd) != 0) fail("close", errno);
        }
        return;
    }
    if (sys::fsync(fd_) != 0) fail("sync", errno);
    int fd = std::exchange(fd_, -1);
    if (sys::close(fd) != 0) fail("close", errno);
    if (sys::rename(temp_.c_str(), target_.c_str()) != 0) fail("rename", errno);
    temp_.clear();
    // the rename itself survives a crash only once the directory that records it is synced
    int dir = sys::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) usage_error("cannot sync the directory of " + path_ + ": " + std::strerror(errno) + "; the file is written");
    int synced = sys::fsync(dir);
    int error = errno;
    sys::close(dir);
    // a file system that cannot sync a directory (EINVAL) keeps its renames as it can
    if (synced != 0 && error != EINVAL)
        usage_error("cannot sync the directory of " + path_ + ": " + std::strerror(error) + "; the file is written");
}

}  // namespace tallow::cli
