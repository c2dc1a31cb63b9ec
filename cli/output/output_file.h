// Room output/: where the tool's bytes go and come from: buffered input by lines and
// buffered output on file descriptors, the file of -o replaced safely, and the seam of
// system calls through which tests make reads and writes fail. It uses nothing of the
// tool but its messages (failure.h).
//
// Where a command's output goes: standard output, or the file of -o, which is replaced
// only once everything is written and synced, so that neither a failed run nor a crash
// leaves a half-written file in its place.
#pragma once

#include <memory>
#include <string>

#include "cli/output/line_io.h"
#include "cli/output/removal_on_signal.h"

namespace tallow::cli {

// True when `path` names standard output: empty or "-".
inline bool is_standard_stream(const std::string &path) { return path.empty() || path == "-"; }

// A usage error when binary output for `path` would go to a terminal: standard output is
// a terminal and --force was not given.
void refuse_binary_to_terminal(const std::string &path, bool force);

class OutputFile {
public:
    // Output to standard output when `path` is empty or "-". Otherwise to a new file beside
    // the regular file that `path` names (a symbolic link is followed, through a chain of
    // up to 40 links, to the file it names, which is created when it does not exist); the
    // new file takes the old one's mode and, where the user may, its owner and group. A
    // device, a pipe or a link of /proc naming an open file (/dev/stdout) is written into
    // as it is; a file with several names is written through them at commit(). A usage
    // error when the file cannot be made, for links that loop, and for a file that the
    // user may not write. Until commit() a signal that ends the tool removes the new file.
    explicit OutputFile(const std::string &path);
    // Without commit(), a new file is removed and the old one stays as it was.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    Output &out() noexcept { return *out_; }

    // Writes out what is collected. For a new file: syncs it, renames it over the target
    // and syncs the directory, so that the target holds either the old bytes or all the
    // new ones. A usage error, naming the step, when any of this fails.
    void commit();

private:
    // Removes the new file, closes what is open, and ends the command naming `step`.
    [[noreturn]] void fail(const char *step, int error);
    // Writes the new file's bytes over the target's, for a target with several names.
    void copy_into_target();

    std::string path_;    // as given, for messages
    std::string target_;  // the file replaced
    std::string temp_;    // the new file; empty when writing into standard output or a device
    int fd_ = -1;         // a descriptor of our own, closed when done
    bool in_place_ = false;        // the target has other names: its bytes are replaced, not its name
    bool target_touched_ = false;  // copy_into_target() has begun writing the target
    std::unique_ptr<RemovalOnSignal> removal_;  // removes temp_ should a signal end the tool
    std::unique_ptr<Output> out_;
};

}  // namespace tallow::cli
