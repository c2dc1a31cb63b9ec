#include "cli/output/removal_on_signal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tallow::cli {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathRoom = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A path the handler removes while `live` is set. The path is written before `live` is
// set and not touched again until it is cleared, so the handler never reads a half-made one.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> live{false};
    char path[kPathRoom];
};

Slot g_slots[kSlots];
std::once_flag g_installed;

// Removes every registered file, then raises the signal again with its default action
// (SA_RESETHAND restored it on entry), which ends the process as the signal would have.
extern "C" void remove_and_raise(int signal_number) {
    int saved = errno;
    for (Slot &s : g_slots)
        if (s.live.load(std::memory_order_acquire)) ::unlink(s.path);
    errno = saved;
    ::raise(signal_number);
}

// Installs the handler for each signal the process does not ignore.
void install_handlers() {
    for (int signal_number : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_raise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

RemovalOnSignal::RemovalOnSignal(const std::string &path) {
    if (path.size() >= kPathRoom) return;
    std::call_once(g_installed, install_handlers);
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!g_slots[i].taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].live.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovalOnSignal::Held::Held() noexcept {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kSignals) sigaddset(&held, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

// A signal that arrived meanwhile is delivered here, to the handler now installed.
RemovalOnSignal::Held::~Held() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void RemovalOnSignal::release() noexcept {
    if (slot_ < 0) return;
    g_slots[slot_].live.store(false, std::memory_order_release);
    g_slots[slot_].taken.store(false, std::memory_order_release);
    slot_ = -1;
}

}  // namespace tallow::cli
