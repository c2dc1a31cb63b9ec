// Drives the argument reading of `tallow call` with arbitrary words: an export named from
// the table (in any case) or made up, and arguments of any bytes, with or without escapes.
// Reading either refuses the words with a usage error or binds them, and the call then
// runs: no crash, nothing read or written outside what the tool handed in (a numeric
// value's variable is exactly as wide as the value, so that a value of another width than
// its item's would show under the address sanitizer), and no string left alive.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/call/call_arguments.h"
#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "frame/export_table.h"
#include "fuzz_support.h"

namespace {

using namespace tallow::cli;

// An argument word: often of the shape its kind takes (a type code and a value, x and
// hex, a number), so that inputs reach the calls, else any bytes.
std::string word_for(FuzzedDataProvider &in) {
    static const char *const kStarts[] = {"%", "&", "!", "#", "@", "$", "x", "-", "1", ""};
    std::string start = kStarts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kStarts) - 1)];
    return start + in.ConsumeRandomLengthString(48);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    tallow::fuzz::FreshStore store;
    FuzzedDataProvider in(data, size);
    std::span<const tallow::frame::ExportEntry> table = tallow::frame::export_table();
    std::vector<std::string> words;
    if (in.ConsumeBool()) {
        words.push_back(in.ConsumeRandomLengthString(20));
    } else {
        std::string name = table[in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)].name;
        if (in.ConsumeBool())
            for (char &c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        words.push_back(name);
    }
    std::size_t args = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < args; ++i) words.push_back(word_for(in));
    bool escapes = in.ConsumeBool();
    try {
        PreparedCall call(words, escapes);
        Output out(devnull);
        call.invoke(out);
    } catch (const Failure &f) {
        tallow::fuzz::require(f.status == kExitUsage && !f.message.empty());
    }
    return 0;
}
