// A temporary file that must not outlive the run: when SIGINT, SIGTERM, SIGHUP or SIGPIPE
// ends the tool while one is registered, a handler removes it (with unlink, which is safe
// in a signal handler) and then lets the signal end the process as it would have.
#pragma once

#include <signal.h>

#include <string>

namespace tallow::cli {

class RemovalOnSignal {
public:
    // Registers `path` for removal should one of the signals arrive. A signal the process
    // ignores stays ignored. Registers nothing when every slot is taken or the path is
    // longer than a slot holds (the file is then only removed by the normal paths).
    explicit RemovalOnSignal(const std::string &path);
    // Releases the registration (the file itself is not touched).
    ~RemovalOnSignal() { release(); }
    RemovalOnSignal(const RemovalOnSignal &) = delete;
    RemovalOnSignal &operator=(const RemovalOnSignal &) = delete;

    // Forgets the path: call once the file is renamed into place or removed.
    void release() noexcept;

    // Holds the signals back on this thread for its scope: made around creating the file
    // and registering it, so that no signal can end the tool between the two.
    class Held {
    public:
        Held() noexcept;
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        sigset_t before_;
    };

private:
    int slot_ = -1;
};

}  // namespace tallow::cli
