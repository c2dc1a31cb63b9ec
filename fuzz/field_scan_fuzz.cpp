// Checks every occurrence scan this processor runs (portable, SSE2, AVX2) against a
// plain left-to-right loop: the first occurrence, the count, the k-th and the text with
// every occurrence replaced and the span of a field, for the text
// placed at every alignment from 0 to 31 and cut to every length up to 96 bytes and to
// its whole length. Each text lies in a buffer of exactly its bytes, so that a read past
// its end is caught by the address sanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "fields/kernels/limits.h"
#include "fields/kernels/occurrence_scan.h"
#include "fields/kernels/scan_variants.h"
#include "fuzz/fuzz_support.h"

namespace {

using tallow::fuzz::require;
namespace fields = tallow::fields;

// The occurrences of `p` in the n bytes of `t`, from the left without overlap, by the plain loop.
std::vector<std::size_t> occurrences(const char *t, std::size_t n, const std::string &p) {
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + p.size() <= n;) {
        if (std::memcmp(t + at, p.data(), p.size()) == 0) {
            found.push_back(at);
            at += p.size();
        } else {
            ++at;
        }
    }
    return found;
}

// The text with every occurrence replaced by `with`, by the plain loop.
std::string replaced(const char *t, std::size_t n, const std::string &p, const std::vector<std::size_t> &found,
                     const std::string &with) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at : found) {
        out.append(t + from, at - from).append(with);
        from = at + p.size();
    }
    return out.append(t + from, n - from);
}

// One variant on one placed text against the plain loop.
// The pattern and the replacement lie in buffers of exactly their bytes too.
void check(const fields::ScanVariant &scan, const char *t, std::size_t n, const std::string &p, std::size_t k,
           const std::string &with) {
    std::vector<std::size_t> found = occurrences(t, n, p);
    std::string expected = replaced(t, n, p, found, with);
    auto pat = std::make_unique<char[]>(p.size()), by = std::make_unique<char[]>(with.size());
    std::memcpy(pat.get(), p.data(), p.size());
    if (!with.empty()) std::memcpy(by.get(), with.data(), with.size());
    auto out = std::make_unique<char[]>(expected.size());  // exactly the result's size
    scan.replace(t, n, pat.get(), p.size(), by.get(), with.size(), out.get());
    require(std::string(out.get(), expected.size()) == expected);
    require(scan.find(t, n, pat.get(), p.size()) == (found.empty() ? fields::npos : found[0]));
    require(scan.count(t, n, pat.get(), p.size()) == found.size());
    for (std::size_t kth : {std::size_t{1}, std::size_t{2}, found.size(), found.size() + 1, k}) {
        if (kth == 0) continue;
        require(scan.nth(t, n, pat.get(), p.size(), kth) == (kth <= found.size() ? found[kth - 1] : fields::npos));
    }
    // Field kth runs from the end of occurrence kth - 1 to the start of the next one.
    for (std::size_t kth : {std::size_t{1}, std::size_t{2}, std::size_t{3}, found.size(), found.size() + 1,
                            found.size() + 2, k}) {
        if (kth == 0) continue;
        fields::FieldSpan f = scan.field(t, n, pat.get(), p.size(), kth);
        if (kth - 1 > found.size()) {
            require(f.start == fields::npos);
            continue;
        }
        require(f.start == (kth == 1 ? 0 : found[kth - 2] + p.size()));
        require(f.stop == (kth - 1 < found.size() ? found[kth - 1] : n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Texts of few distinct bytes make occurrences, and overlapping ones, frequent.
    auto alphabet = in.ConsumeIntegralInRange<unsigned>(1, 255);
    std::string pattern = in.ConsumeRandomLengthString(20);
    std::string with = in.ConsumeRandomLengthString(4);
    auto k = in.ConsumeIntegralInRange<std::size_t>(1, 64);
    std::string text = in.ConsumeRemainingBytesAsString();
    if (text.size() > 4096) text.resize(4096);
    for (char &c : text) c = static_cast<char>(static_cast<unsigned char>(c) % (alphabet + 1));
    for (char &c : pattern) c = static_cast<char>(static_cast<unsigned char>(c) % (alphabet + 1));
    if (pattern.empty()) pattern = "\0"s;

    std::vector<const fields::ScanVariant *> variants = {&fields::portable_scan(), fields::sse2_scan(),
                                                         fields::avx2_scan(), &fields::chosen_scan()};
    for (const fields::ScanVariant *scan : variants) {
        if (scan == nullptr) continue;
        for (std::size_t align = 0; align < 32; ++align) {
            for (std::size_t len = 0; len <= text.size(); len = len < 96 ? len + 1 : (len == text.size() ? len + 1 : text.size())) {
                auto buffer = std::make_unique<char[]>(align + len);
                if (len != 0) std::memcpy(buffer.get() + align, text.data(), len);
                check(*scan, buffer.get() + align, len, pattern, k, with);
            }
        }
    }

    // The scan over views: the next occurrence from every offset is the first of the
    // plain loop's that begins there or later when the loop starts at that offset.
    for (std::size_t from = 0; from <= text.size() && from < 128; ++from) {
        std::vector<std::size_t> found = occurrences(text.data() + from, text.size() - from, pattern);
        require(fields::next_occurrence(text, pattern, from) == (found.empty() ? fields::npos : from + found[0]));
    }
    return 0;
}
