// The portable forms of to_chars and from_chars for reals (what the WebAssembly build
// uses) against the standard library's own, on values chosen at the edges and at random.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cli/real_chars.h"

namespace {

using namespace tallow::cli;

// Gives the reference text. The standard call writes no terminating zero, so the string is built
// from the end pointer it returns.
template <typename Real>
std::string std_text(Real v) {
    // Room to spare: the longest shortest form of a double, such as -2.2250738585072014e-308,
    // takes 24 bytes.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

template <typename Real>
std::string portable_text(Real v) {
    char buffer[64];
    auto r = portable::real_to_chars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

// Values where the shortest text is hard: powers of two (unevenly spaced neighbours),
// the ends of the range, denormals, values whose text switches between fixed and
// scientific form, and random bit patterns.
template <typename Real, typename Bits>
std::vector<Real> hard_values(std::size_t random_count) {
    // The float literals are widened when Real is double, so 0.1f becomes 0.10000000149011612
    // there and tests a long text instead of a short one.
    std::vector<Real> values = {0,        -0.0f,   1,       -1,      0.5f,    0.1f,   1e-4f,  1e-5f,  123456,
                                1e15f,    1e16f,   1e17f,   1e20f,   12e20f,  0.001f, 100,    1200,   3.25f,
                                std::numeric_limits<Real>::max(),    std::numeric_limits<Real>::lowest(),
                                std::numeric_limits<Real>::min(),    std::numeric_limits<Real>::denorm_min(),
                                std::numeric_limits<Real>::epsilon()};
    // For float this starts at 2^-155, below the smallest denormal 2^-149, so the first few powers
    // round to zero and only repeat that value.
    for (int e = std::numeric_limits<Real>::min_exponent - 30; e < std::numeric_limits<Real>::max_exponent; ++e) {
        Real p = std::ldexp(Real(1), e);
        // Just below a normal power of two the spacing is half of that above it, so both
        // neighbours are taken. At the top 10 * p overflows to infinity, which still serves as the
        // upward direction.
        values.insert(values.end(), {p, std::nextafter(p, Real(0)), std::nextafter(p, Real(10) * p)});
    }
    std::mt19937_64 random(27);
    for (std::size_t i = 0; i < random_count; ++i) {
        // The cast to Bits keeps the low 32 bits for float, as bit_cast needs equal sizes.
        Real v = std::bit_cast<Real>(static_cast<Bits>(random()));
        if (std::isfinite(v)) values.push_back(v);
    }
    // and the magnitudes of everyday data, spread evenly over their exponents
    std::uniform_real_distribution<double> exponent(-14, 14);
    // Drawing the exponent evenly gives each decade the same share; drawing the value evenly would
    // put about nine tenths of them in the top decade.
    for (std::size_t i = 0; i < random_count; ++i) values.push_back(static_cast<Real>(std::pow(10.0, exponent(random))));
    // and binary fractions, whose shortest text may lie exactly halfway between two
    // (172562.625 at 8 digits): correct rounding takes the even one
    for (std::size_t i = 0; i < random_count / 4; ++i)
        values.push_back(static_cast<Real>(static_cast<double>(random() % (1u << 24)) / double(1u << (random() % 16))));
    return values;
}

TEST(RealChars, ShortestTextIsTheStandardLibrarys) {
    // A failure prints the bit pattern, which pins down the input even when a text is wrong.
    for (float v : hard_values<float, std::uint32_t>(200000)) ASSERT_EQ(portable_text(v), std_text(v)) << std::bit_cast<std::uint32_t>(v);
    for (double v : hard_values<double, std::uint64_t>(100000)) ASSERT_EQ(portable_text(v), std_text(v)) << std::bit_cast<std::uint64_t>(v);
    // hard_values drops random infinities and NaNs, so they are checked here with both signs.
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(portable_text(v), std_text(v));
}

TEST(RealChars, ShortestFloatAsDoubleIsItsTextReadBack) {
    for (float v : hard_values<float, std::uint32_t>(300000)) {
        // The expected double is the one nearest the float's shortest text, not the widened float:
        // 0.1f must give 0.1, not 0.10000000149011612.
        double expected = std::strtod(std_text(v).c_str(), nullptr);
        double got = portable::shortest_as_double(v);
        // Bits are compared because == would take -0.0 and 0.0 as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << std_text(v);
    }
}

TEST(RealChars, ShortBufferIsRefused) {
    char buffer[3];
    // The text 1.5e+300 needs 8 bytes and only 3 are offered.
    EXPECT_EQ(portable::real_to_chars(buffer, buffer + 3, 1.5e300).ec, std::errc::value_too_large);
}

template <typename Real>
void expect_same_reading(const std::string &text) {
    Real ours = Real(7), theirs = Real(7);
    auto a = portable::real_from_chars(text.data(), text.data() + text.size(), ours);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    // The end offset shows how much was consumed: "1e" must stop after the 1, since an exponent
    // without digits is not part of the number.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    if (a.ec == std::errc() && b.ec == std::errc()) {
        // Comparing bytes tells -0 from 0, while two NaNs match whatever their sign or payload.
        EXPECT_TRUE(std::memcmp(&ours, &theirs, sizeof ours) == 0 || (std::isnan(ours) && std::isnan(theirs)))
            << '"' << text << '"';
    }
}

TEST(RealChars, ReadingIsTheStandardLibrarys) {
    // from_chars takes no leading plus or space and reads "0x10" as 0, stopping at the x. 3.5e38
    // overflows float but not double, and 9007199254740993 is 2^53 + 1, halfway between two
    // doubles.
    std::vector<std::string> texts = {"0",     "-0",        "1",       "1.",     ".5",       ".",        "-",
                                      "+1",    "1e",        "1e+",     "1e-2",   "1E5",      "2.5e+3x",  " 1",
                                      "0x10",  "inf",       "-INF",    "infin",  "infinity", "Infinity", "nan",
                                      "-nan",  "nan(12_a)", "nan(",    "nan(1",  "1e400",    "-1e400",   "3.4e38",
                                      "3.5e38", "1.17549435e-38", "00012.5000", "1.5.5", "e5", "",     "abc",
                                      "123456789012345678901234567890", "0.30000000000000004", "9007199254740993"};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        double v = std::bit_cast<double>(random());
        if (std::isfinite(v)) texts.push_back(std_text(v));
        // The exponents run from -45 to 44, past both ends of float's range. The remainder is cast
        // to int first, since an unsigned subtraction would wrap.
        texts.push_back(std::to_string(random() % 100000) + "." + std::to_string(random() % 100000) + "e" +
                        std::to_string(static_cast<int>(random() % 90) - 45));
    }
    for (const std::string &t : texts) {
        expect_same_reading<double>(t);
        expect_same_reading<float>(t);
    }
}

}  // namespace
