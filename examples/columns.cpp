// A stream of records as columns and back: unpack_columns and pack_columns.
#include <iostream>
#include <string>
#include <tallow11/tallow11.hpp>

int main() {
    tallow::Template tmpl("%$");
    std::string stream;
    for (auto [n, name] : {std::pair{1, "Io"}, {2, "Europa"}, {3, "Ganymede"}}) {
        std::string record = tallow::pack(tmpl, {std::int16_t(n), std::string(name)});
        // The low byte goes first: a record of 300 bytes would be preceded by 0x2C and then 0x01.
        stream += static_cast<char>(record.size() & 0xFF);  // each record after its 16-bit length
        stream += static_cast<char>(record.size() >> 8);
        stream += record;
    }
    tallow::RecordColumns cols = tallow::unpack_columns(tmpl, stream);
    int sum = 0;
    // Columns follow the order of the template's items, so column 0 holds the numbers, and 1 + 2 +
    // 3 gives 6.
    for (std::int16_t n : cols.columns[0].int16s) sum += n;
    const tallow::RecordColumn &names = cols.columns[1];
    // The names lie end to end in one string, and offsets[2] is where the third begins. As it is
    // the last, substr needs no length and yields "Ganymede".
    std::cout << cols.records << " records, sum " << sum << ", last name "
              << names.bytes.substr(static_cast<std::size_t>(names.offsets[2])) << '\n';
    std::cout << (tallow::pack_columns(tmpl, cols) == stream ? "packed back: the same stream" : "differs") << '\n';
}
