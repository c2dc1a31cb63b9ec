// Runs tallow::utf8 functions for tests/utf8_differential.py: one call per line of
// standard input, "NAME\tARG..." with every string argument in hex and numbers in
// decimal; one line of output per call, the result in hex (a number in decimal), or "!"
// and the exception's type when the call throws.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tallow11/tallow11.hpp"

namespace {

std::string from_hex(const std::string &hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string to_hex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        const unsigned c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string call(const std::vector<std::string> &a) {
    namespace u = tallow::utf8;
    const std::string &op = a.at(0);
    auto s = [&](std::size_t i) { return from_hex(a.at(i)); };
    auto n = [&](std::size_t i) { return std::stoi(a.at(i)); };
    if (op == "trim") return to_hex(u::trim(s(1)));
    if (op == "proper") return to_hex(u::proper(s(1)));
    if (op == "reverse") return to_hex(u::reverse(s(1)));
    if (op == "ljustify") return to_hex(u::ljustify(s(1), n(2), s(3)));
    if (op == "rjustify") return to_hex(u::rjustify(s(1), n(2), s(3)));
    if (op == "cjustify") return to_hex(u::cjustify(s(1), n(2), s(3)));
    if (op == "strip_out") return to_hex(u::strip_out(s(1), s(2)));
    if (op == "leave_only") return to_hex(u::leave_only(s(1), s(2)));
    if (op == "translate") return to_hex(u::translate(s(1), s(2), s(3)));
    if (op == "find_delimiter") return std::to_string(u::find_delimiter(s(1), s(2), n(3)));
    if (op == "tell_field") return std::to_string(u::tell_field(s(1), s(2), n(3)));
    throw std::logic_error("unknown function " + op);
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            args.push_back(line.substr(start, tab - start));
        args.push_back(line.substr(start));
        try {
            std::cout << call(args) << '\n';
        } catch (const std::length_error &) {
            std::cout << "!length_error\n";
        } catch (const std::invalid_argument &) {
            std::cout << "!invalid_argument\n";
        }
    }
    return 0;
}
