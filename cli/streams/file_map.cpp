#include "cli/streams/file_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "cli/failure.h"
#include "cli/output/line_io.h"

namespace tallow::cli {
namespace {

// The message for a mapped file cut short, made before it can be needed: the signal
// handler may only write it.
char g_message[1024];
std::size_t g_message_len = 0;

std::atomic<bool> g_reported{false};

// Every thread that reads the lost bytes faults: the first one ends the process, once the
// output under way has ended on whole lines; the others wait for it.
void on_bus_error(int) {
    if (g_reported.exchange(true)) {
        for (;;) ::pause();
    }
    hold_writes_for_exit();
    [[maybe_unused]] ssize_t put = ::write(STDERR_FILENO, g_message, g_message_len);
    ::_exit(2);
}

void prepare_message(const std::string &name) {
    std::string text = "tallow: " + printable(name + " became shorter while it was read") + "\n";
    g_message_len = std::min(text.size(), sizeof g_message);
    std::memcpy(g_message, text.data(), g_message_len);
    struct sigaction action {};
    action.sa_handler = on_bus_error;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

FileMap::FileMap(int fd, std::uint64_t start, std::uint64_t size, const std::string &name) {
    if (size == 0 || size > SIZE_MAX / 2) return;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t aligned = start - start % page;
    mapped_ = static_cast<std::size_t>(size + (start - aligned));
    prepare_message(name);
    base_ = ::mmap(nullptr, mapped_, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(aligned));
    if (base_ == MAP_FAILED) {
        base_ = nullptr;
        return;
    }
    ::madvise(base_, mapped_, MADV_WILLNEED);
    data_ = static_cast<const char *>(base_) + (start - aligned);
    size_ = static_cast<std::size_t>(size);
}

FileMap::~FileMap() {
    if (base_ != nullptr) ::munmap(base_, mapped_);
}

}  // namespace tallow::cli
