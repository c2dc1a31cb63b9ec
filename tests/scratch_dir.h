// A fixture base that gives each test a fresh directory of its own, removed after it, and
// whole-file reading and writing for the files the tests put there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace tallow::test {

// `Base` (a gtest fixture) with a directory made before each test under gtest's temporary
// directory, named `prefix` and six random characters, and removed with all it holds after.
template <typename Base = ::testing::Test>
class InScratchDir : public Base {
protected:
    explicit InScratchDir(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        Base::SetUp();
        std::string pattern = ::testing::TempDir() + prefix_ + "XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        Base::TearDown();
    }

    // The path of `name` in the test's directory.
    std::string path(const std::string &name) const { return dir_ + name; }
    // The bytes of `file`; empty when it cannot be read.
    static std::string read(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes `bytes` as the whole of `file`.
    static void write(const std::string &file, const std::string &bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::string dir_;  // ends in '/'

private:
    std::string prefix_;
};

}  // namespace tallow::test
