// Drives the field readers with arbitrary bytes and numbers and checks how their answers
// fit together: counts, delimiter positions, the fields joined back into the source, the
// field a position lies in, and that no string is left behind. The C++ interface must
// give what the exports give: the same bytes (the empty string for the null handle) and
// the same numbers, which the exports narrow to 16 bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tallow11/tallow11.h"
#include "tallow11/tallow11.hpp"

namespace {

using tallow::fuzz::require;
using tallow::fuzz::text_of;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    std::string delim = in.ConsumeRandomLengthString(8);
    auto field_no = in.ConsumeIntegral<int16_t>();
    auto position = in.ConsumeIntegral<int32_t>();
    std::string source = in.ConsumeRemainingBytesAsString();
    if (source.size() > 65535) source.resize(65535);

    size_t before = tallow_str_count();
    HostString s = tallow_str_new(source.data(), source.size());
    HostString d = tallow_str_new(delim.data(), delim.size());

    int16_t dlms = DS_COUNTDLMS(s, d);
    int16_t fields = DS_COUNTFIELDS(s, d);
    bool splits = !source.empty() && !delim.empty();
    require(static_cast<uint16_t>(fields) == static_cast<uint16_t>((splits ? static_cast<uint16_t>(dlms) : 0) + 1));

    // Every delimiter position holds the delimiter, and the fields between them joined
    // with the delimiter give the source back. Each field is found from the start, so
    // the walk is quadratic: sources of many fields are checked by their counts alone.
    unsigned count = splits ? static_cast<uint16_t>(dlms) : 0;
    bool walk = count <= 1024;
    std::string joined;
    int32_t field_start = 1;
    for (unsigned k = 1; walk && k <= count + 1; ++k) {
        auto n = static_cast<int16_t>(k);
        HostString field = DS_GETFIELD(s, d, &n);
        std::string bytes = text_of(field);
        tallow_str_free(field);
        if (splits) require(bytes == source.substr(static_cast<size_t>(field_start - 1), bytes.size()));
        joined += bytes;
        if (k <= count) {
            int32_t at = DS_FINDDLM(s, d, &n);
            require(at >= field_start && static_cast<size_t>(at) + delim.size() - 1 <= source.size());
            require(std::memcmp(source.data() + at - 1, delim.data(), delim.size()) == 0);
            require(at == field_start + static_cast<int32_t>(bytes.size()));
            // Positions inside the field tell k, positions on the delimiter tell -k.
            int32_t inside = field_start, on_delim = at;
            if (bytes.size() > 0) require(DS_TELLFIELD(s, d, &inside) == n);
            require(DS_TELLFIELD(s, d, &on_delim) == -n);
            // In short sources, every position of the field and of its delimiter.
            for (int32_t p = field_start; source.size() <= 2048 && p < at + static_cast<int32_t>(delim.size()); ++p)
                require(DS_TELLFIELD(s, d, &p) == (p < at ? n : -n));
            joined += delim;
            field_start = at + static_cast<int32_t>(delim.size());
        }
    }
    if (splits && walk) require(joined == source);
    // The positions of the last field tell its number.
    for (int32_t p = field_start; splits && walk && source.size() <= 2048 && p <= static_cast<int32_t>(source.size()); ++p)
        require(DS_TELLFIELD(s, d, &p) == static_cast<int16_t>(count + 1));

    // One field number and one position of the fuzzer's choosing.
    HostString field = DS_GETFIELD(s, d, &field_no);
    if (field_no < 1 || !splits) require(field == 0);
    tallow_str_free(field);
    int16_t told = DS_TELLFIELD(s, d, &position);
    if (position < 1 || position > static_cast<int32_t>(source.size())) require(told == 0);
    else require(told != 0);
    int32_t found = DS_FINDDLM(s, d, &field_no);
    require(found >= 0 && found <= static_cast<int32_t>(source.size()));

    // The C++ interface against the exports, on the same arguments.
    require(tallow::count_delimiters(source, delim) >= 0);
    require(static_cast<int16_t>(tallow::count_delimiters(source, delim)) == dlms);
    require(static_cast<int16_t>(tallow::count_fields(source, delim)) == fields);
    require(tallow::count_fields(source, delim) == (splits ? tallow::count_delimiters(source, delim) : 0) + 1);
    field = DS_GETFIELD(s, d, &field_no);
    require(tallow::field(source, delim, field_no) == text_of(field));
    tallow_str_free(field);
    require(tallow::find_delimiter(source, delim, field_no) == found);
    require(static_cast<int16_t>(tallow::tell_field(source, delim, position)) == told);

    tallow_str_free(s);
    tallow_str_free(d);
    require(tallow_str_count() == before);
    return 0;
}
