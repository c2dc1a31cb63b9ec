/*
 * Each wrapper asks fails() whether this is the call that fail() arranged to go wrong: if so it
 * returns -1 with the chosen errno, otherwise it passes its arguments on. An arranged failure
 * skips the real call, except in close(), which still releases the descriptor.
 */
#include "cli/output/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tallow::cli::sys {
namespace {

struct Arrangement {
    unsigned countdown = 0;  // calls until the failing one; 0 when disarmed
    int error = 0;
};

// Indexed by Call, so Count must stay the last enumerator; being per thread, it needs no lock.
thread_local Arrangement arranged[static_cast<std::size_t>(Call::Count)];

// True when this call of `call` is the one arranged to fail; errno is then set.
bool fails(Call call) {
    Arrangement &a = arranged[static_cast<std::size_t>(call)];
    // From 2, the first call lowers it to 1 and goes through, the second reaches 0 and fails; at 0
    // it stays disarmed.
    if (a.countdown == 0 || --a.countdown != 0) return false;
    errno = a.error;
    return true;
}

}  // namespace

int open(const char *path, int flags, mode_t mode) { return fails(Call::Open) ? -1 : ::open(path, flags, mode); }

ssize_t read(int fd, void *bytes, std::size_t len) { return fails(Call::Read) ? -1 : ::read(fd, bytes, len); }

ssize_t write(int fd, const void *bytes, std::size_t len) { return fails(Call::Write) ? -1 : ::write(fd, bytes, len); }

int close(int fd) {
    if (fails(Call::Close)) {
        ::close(fd);  // the descriptor is gone whatever close reports
        // The real close may have overwritten errno; the slot keeps its error after the countdown
        // ends.
        errno = arranged[static_cast<std::size_t>(Call::Close)].error;
        return -1;
    }
    return ::close(fd);
}

int fsync(int fd) { return fails(Call::Fsync) ? -1 : ::fsync(fd); }

int rename(const char *from, const char *to) { return fails(Call::Rename) ? -1 : std::rename(from, to); }

int fchmod(int fd, mode_t mode) { return fails(Call::Fchmod) ? -1 : ::fchmod(fd, mode); }

int mkostemp(char *pattern, int flags) { return fails(Call::Mkstemp) ? -1 : ::mkostemp(pattern, flags); }

void fail(Call call, unsigned nth, int error) { arranged[static_cast<std::size_t>(call)] = Arrangement{nth, error}; }

void clear_failures() {
    for (Arrangement &a : arranged) a = Arrangement{};
}

}  // namespace tallow::cli::sys
