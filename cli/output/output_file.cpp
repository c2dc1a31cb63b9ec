#include "cli/output/output_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

constexpr int kMaxLinks = 40;  // as many symbolic links as the kernel follows in one path

// True when the directory `dir` is on the process file system, whose links (as
// /proc/self/fd/1) name open files rather than paths.
bool on_process_files(const std::string &dir) {
    struct statfs fs {};
    return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Where following the symbolic links of a path ends: the file reached (or the path at
// which following stopped); `descriptor_link` when that is a link of the process file
// system; `error` ELOOP when the links form a loop or a chain longer than kMaxLinks.
struct Followed {
    std::string path;
    bool descriptor_link = false;
    int error = 0;
};

// Follows symbolic links one after the other, each relative link read from the
// directory that holds it.
Followed follow_links(std::string path) {
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path};
        if (on_process_files(directory_of(path))) return {path, true};
        if (links == kMaxLinks) return {path, false, ELOOP};
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t len = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (len <= 0 || static_cast<std::size_t>(len) >= buffer.size()) return {path};
        std::string link(buffer.data(), static_cast<std::size_t>(len));
        path = link.front() == '/' ? link : directory_of(path) + "/" + link;
    }
}

// A descriptor that writes into the open file a process-file-system link names: for one
// of our own descriptors (/proc/self/fd/N, /dev/stdout) a duplicate of it, so that the
// bytes go where that descriptor writes them (behind what is there when it appends);
// otherwise the file opened to append to. -1 with errno set when neither can be had.
int open_descriptor_link(const std::string &link) {
    std::string name = link.substr(link.find_last_of('/') + 1);
    if (!name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos) {
        int n = std::stoi(name);
        struct stat mine {}, named {};
        int flags = ::fcntl(n, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(n, &mine) == 0 &&
            ::stat(link.c_str(), &named) == 0 && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            return ::fcntl(n, F_DUPFD_CLOEXEC, 0);
    }
    return sys::open(link.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

// Gives the new file `fd` the owner and group of the file `old` it replaces, or at least
// its group, as far as the user may; what the user may not change stays their own.
void keep_owner(int fd, const struct stat &old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    [[maybe_unused]] int group_only = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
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
    Followed followed = follow_links(path);
    if (followed.error != 0)
        usage_error("cannot write " + path + ": symbolic links that loop, or a chain of more than " +
                    std::to_string(kMaxLinks) + " (" + std::strerror(followed.error) + ")");
    if (followed.descriptor_link) {  // an open file, written as it is: never replaced
        fd_ = open_descriptor_link(followed.path);
        if (fd_ < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
        out_ = std::make_unique<Output>(fd_);
        return;
    }
    target_ = followed.path;
    struct stat old {};
    bool exists = ::stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) usage_error("cannot write " + path + ": " + std::strerror(errno));
    if (exists && !S_ISREG(old.st_mode)) {  // a device or a pipe, which a rename would replace
        fd_ = sys::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) usage_error("cannot write " + path + ": " + std::strerror(errno));
        out_ = std::make_unique<Output>(fd_);
        return;
    }
    // what > could not write is not replaced either
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        usage_error("cannot write " + path + ": " + std::strerror(errno));
    // a file with other names is written through at the end, so that every name sees it
    in_place_ = exists && old.st_nlink > 1;
    mode_t mode = 0666;  // the mode of the file replaced, or the usual mode for a new file
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    std::string pattern = target_ + ".tallow-XXXXXX";
    RemovalOnSignal::Held held;  // until the new file is registered for removal
    fd_ = sys::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS)
            usage_error("cannot write " + path + ": no new file may be made in the folder " + directory_of(target_) +
                        " (" + std::strerror(error) + ")");
        usage_error("cannot write " + path + ": " + std::strerror(error));
    }
    temp_ = pattern;
    removal_ = std::make_unique<RemovalOnSignal>(temp_);
    if (in_place_) {
        out_ = std::make_unique<Output>(fd_);
        return;
    }
    if (exists) keep_owner(fd_, old);
    if (sys::fchmod(fd_, mode) != 0) fail("mode", errno);
    out_ = std::make_unique<Output>(fd_);
}

OutputFile::~OutputFile() {
    if (out_ && temp_.empty()) out_->flush();  // standard output or a device: what was written stays
    out_.reset();
    if (fd_ >= 0) sys::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
    removal_.reset();
}

void OutputFile::fail(const char *step, int error) {
    std::string what = temp_.empty() || target_touched_ ? "; the output may be incomplete" : "; the file is unchanged";
    // let go of the new file here: a failure inside the constructor runs no destructor
    out_.reset();
    if (fd_ >= 0) sys::close(std::exchange(fd_, -1));
    if (!temp_.empty()) ::unlink(std::exchange(temp_, std::string()).c_str());
    removal_.reset();
    usage_error("cannot write " + (is_standard_stream(path_) ? std::string("standard output") : path_) + " (" + step +
                "): " + std::strerror(error) + what);
}

void OutputFile::copy_into_target() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) fail("read back", errno);
    int to = sys::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0) fail("open", errno);
    target_touched_ = true;
    auto give_up = [&](const char *step) {
        int error = errno;
        sys::close(to);
        fail(step, error);
    };
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    off_t total = 0;
    for (;;) {
        ssize_t got = sys::read(fd_, buffer.get(), 1 << 16);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) give_up("read back");
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = sys::write(to, buffer.get() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) give_up("write");
            done += put;
        }
        total += got;
    }
    if (::ftruncate(to, total) != 0) give_up("truncate");
    if (sys::fsync(to) != 0) give_up("sync");
    if (sys::close(to) != 0) fail("close", errno);
    sys::close(std::exchange(fd_, -1));
    ::unlink(std::exchange(temp_, std::string()).c_str());
    removal_.reset();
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
    if (in_place_) return copy_into_target();
    if (sys::fsync(fd_) != 0) fail("sync", errno);
    int fd = std::exchange(fd_, -1);
    if (sys::close(fd) != 0) fail("close", errno);
    if (sys::rename(temp_.c_str(), target_.c_str()) != 0) fail("rename", errno);
    temp_.clear();
    removal_.reset();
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
