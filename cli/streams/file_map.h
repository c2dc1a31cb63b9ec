// A regular file's bytes mapped into memory for reading, so that the stream engine reads
// them in place, with no copy and from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallow::cli {

class FileMap {
public:
    // Maps `size` bytes of the file open as `fd`, from offset `start`. ok() is false when
    // the system refuses (the caller reads the file instead). While any map is alive, a
    // file cut short by another program (which makes the mapped bytes unreadable) ends
    // the tool with status 2 and a message naming `name`, not with a crash.
    FileMap(int fd, std::uint64_t start, std::uint64_t size, const std::string &name);
    ~FileMap();
    FileMap(const FileMap &) = delete;
    FileMap &operator=(const FileMap &) = delete;

    bool ok() const noexcept { return data_ != nullptr; }
    const char *data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

private:
    void *base_ = nullptr;
    std::size_t mapped_ = 0;
    const char *data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tallow::cli
