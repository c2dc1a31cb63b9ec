// Reads a CSV file of planets with the C++ interface: finds the "moons" column by its
// heading, sums it, and shows each planet with its rings column left out, its type in
// proper case and its fields separated by " | ". Each planet's name and moons are also
// packed into a record string by the template "$%" (a string, a 16-bit integer) and
// read back from it. The results are checked, so the program doubles as a test.
//
//     cpp_example [path/to/planets.csv]
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>

#include "tallow11/tallow11.hpp"

namespace {

// Reports a check that does not hold; the program's exit status counts them.
int failures = 0;
void check(bool ok, const std::string &what) {
    if (!ok) {
        std::cerr << "check failed: " << what << '\n';
        ++failures;
    }
}

}  // namespace

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "examples/planets.csv";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return 2;
    }
    std::string heading;
    std::getline(in, heading);
    // A whole-field match (1) that ignores case (+4).
    int moons_column = tallow::find_field(heading, ",", 1, "MOONS", 1 + 4);
    int rings_column = tallow::find_field(heading, ",", 1, "rings", 1);
    check(moons_column == 2 && rings_column == 3, "the columns are found by their headings");

    const tallow::Template name_and_moons("$%");
    long total_moons = 0;
    int planets = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        check(tallow::count_fields(line, ",") == 4, "every row has four fields: " + line);
        std::string name(tallow::field(line, ",", 1));
        auto moons = static_cast<std::int16_t>(std::stoi(std::string(tallow::field(line, ",", moons_column))));
        total_moons += moons;
        std::string record = tallow::pack(name_and_moons, {name, moons});
        check(std::get<std::int16_t>(tallow::get_item(name_and_moons, record, 2)) == moons &&
                  std::get<std::string>(tallow::unpack(name_and_moons, record)[0]) == name,
              "the record gives the name and moons back: " + line);
        std::string without_rings = tallow::remove_field(line, ",", rings_column);
        std::string shown = tallow::put_field(without_rings, ",", 3, tallow::proper(tallow::field(without_rings, ",", 3)));
        std::cout << tallow::replace_delimiters(shown, ",", " | ") << '\n';
        // Inserting the removed field again gives the row back.
        std::string rings(tallow::field(line, ",", rings_column));
        check(tallow::insert_field(without_rings, ",", rings_column, rings) == line, "the row comes back: " + line);
        ++planets;
    }
    std::cout << planets << " planets, " << total_moons << " moons\n";
    check(planets == 4 && total_moons == 242, "four planets with 242 moons");
    check(tallow::put_field("a,b,c", ",", 5, "e") == "a,b,c,,e", "putting a field beyond the last fills");
    check(tallow::proper("gas giant") == "Gas Giant", "proper case");
    if (failures != 0) return 1;
    std::cout << "all checks passed\n";
    return 0;
}
