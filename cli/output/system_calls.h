// The system calls through which the tool reads and writes files, each a thin wrapper
// of the call of the same name. Tests arrange for the nth call of one of them to fail
// with an error number of their choice, so that every "cannot read" and "cannot write"
// path of the tool can be reached; nothing is arranged in normal runs, and a wrapper
// then costs one test of a thread-local counter.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tallow::cli::sys {

enum class Call { Open, Read, Write, Close, Fsync, Rename, Fchmod, Mkstemp, Count };

int open(const char *path, int flags, mode_t mode = 0);
ssize_t read(int fd, void *bytes, std::size_t len);
ssize_t write(int fd, const void *bytes, std::size_t len);
int close(int fd);
int fsync(int fd);
int rename(const char *from, const char *to);
int fchmod(int fd, mode_t mode);
int mkostemp(char *pattern, int flags);

// For tests: the nth call of `call` from now (1 = the next) on this thread fails with
// errno set to `error`, doing nothing; 0 disarms it.
void fail(Call call, unsigned nth, int error);
// Disarms every arrangement on this thread.
void clear_failures();

}  // namespace tallow::cli::sys
