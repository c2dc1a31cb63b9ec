// A C++ program built against an installed TALLOW11, through the CMake package or
// pkg-config, as any program outside this repository would. It uses the C++ header:
// tallow::String owns each host string, so nothing is freed by hand. Exits 0 and prints
// "all checks passed" when every answer is the expected one.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <tallow11/tallow11.hpp>

namespace {

int failures = 0;

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    const std::size_t alive = tallow_str_count();
    {
        const tallow::String row("Mercury,Venus,Earth,Mars");
        const tallow::String comma(",");
        const tallow::String search("EARTH");
        const std::int16_t three = 3, whole_ignoring_case = 1 + 4;
        const std::int16_t one = 1;

        const tallow::String field(DS_GETFIELD(row.get(), comma.get(), &three));
        check(field.view() == "Earth", "field 3");
        check(DS_FINDFIELD(row.get(), comma.get(), &one, search.get(), &whole_ignoring_case) == 3,
              "find a field whatever its case");
        const tallow::String reversed(US_REVERSE(field.get()));
        check(reversed.view() == "htraE", "reverse a field");

        const tallow::String proper(US_PROPER(search.get()));
        check(proper.view() == "Earth", "proper case");
        check(std::string_view(tallow_version()) == TALLOW11_VERSION_STRING,
              "the library's version is the header's");
    }
    check(tallow_str_count() == alive, "every string is ended");

    if (failures == 0) std::printf("c++ consumer (TALLOW11 %s): all checks passed\n", tallow_version());
    return failures == 0 ? 0 : 1;
}
