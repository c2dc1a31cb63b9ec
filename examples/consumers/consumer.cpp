// A C++ program built against an installed TALLOW11, through the CMake package or
// pkg-config, as any program outside this repository would. It uses the C++ interface
// on its own strings (fields, text, a record string packed, read and changed, a result
// code thrown) and tallow::String over the C interface. Exits 0 and prints "all checks
// passed" when every answer is the expected one.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
    check(tallow::field("Jupiter,95,yes", ",", 2) == "95", "field 2");
    check(tallow::put_field("a,b,c", ",", 5, "X") == "a,b,c,,X", "a field beyond the last");
    check(tallow::find_field("Mercury,Venus,Earth", ",", 1, "EARTH", 1 + 4) == 3, "find ignoring case");
    check(tallow::cjustify("ab", 5, "*") == "*ab**", "centre");

    const tallow::Template tmpl("$%");
    std::string record = tallow::pack(tmpl, {std::string("Io"), std::int16_t{42}});
    check(record == std::string("\x02\x00Io\x2a\x00", 6), "pack a name and a number");
    tallow::set_item(tmpl, record, 1, std::string("Europa"));
    check(std::get<std::string>(tallow::get_item(tmpl, record, 1)) == "Europa", "a longer string item");
    check(std::get<std::int16_t>(tallow::get_item(tmpl, record, 2)) == 42, "the item behind it moved along");
    try {
        tallow::set_item(tmpl, record, 2, 1.5);
        check(false, "a double for a 16-bit item is refused");
    } catch (const tallow::RecordError &e) {
        check(e.code() == TALLOW_WRONG_TYPE, "the wrong type's result code");
    }

    const std::size_t alive = tallow_str_count();
    {
        const tallow::String text("  a   b  ");
        const tallow::String trimmed(US_TRIM(text.get()));
        check(trimmed.view() == "a b", "trim through the C interface");
    }
    check(tallow_str_count() == alive, "every host string is ended");
    check(std::string_view(tallow_version()) == TALLOW11_VERSION_STRING, "the library's version is the header's");

    if (failures == 0) std::printf("c++ consumer (TALLOW11 %s): all checks passed\n", tallow_version());
    return failures == 0 ? 0 : 1;
}
