// The machine's floor for a stream command: standard input read in 128 KiB blocks and
// every line's end found with memchr, nothing written. Prints the lines counted.
//   bench/read_memchr_pass < FILE
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

int main() {
    constexpr std::size_t kBlock = std::size_t{128} << 10;
    std::unique_ptr<char[]> buffer(new char[kBlock]);
    unsigned long long lines = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer.get(), kBlock);
        if (got <= 0) break;
        const char *p = buffer.get(), *end = p + got;
        while (const void *nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char *>(nl) + 1;
        }
    }
    std::printf("%llu\n", lines);
    return 0;
}
