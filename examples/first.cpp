/*
 * Reads and edits delimited text, then packs a record and reads it back.
 */
#include <iostream>
#include <tallow11/tallow11.hpp>

int main() {
    std::cout << tallow::field("Jupiter,95,yes", ",", 2) << '\n';
    // The missing field 4 is added empty: a,b,c,,X.
    std::cout << tallow::put_field("a,b,c", ",", 5, "X") << '\n';
    tallow::Template tmpl("$%");
    std::string record = tallow::pack(tmpl, {std::string("Io"), std::int16_t{42}});
    // A 2-byte length, Io and a 2-byte integer make 6 bytes.
    std::cout << record.size() << " bytes, item 2 is " << std::get<std::int16_t>(tallow::get_item(tmpl, record, 2))
              << '\n';
}
