// Shared helpers for the tests: owned host strings, reading results, and a fixture that
// checks that a test leaks no string, no block and no data-segment lock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host_text.h"
#include "platform/global_memory.h"
#include "platform/segment_lock.h"
#include "tallow11/tallow11.h"
#include "tallow11/testing.h"

namespace tallow::test {


// A string variable owned by a test, freed when it goes out of scope.
class Var {
public:
    Var() : h_(tallow_str_new(nullptr, 0)) {}
    explicit Var(std::string_view bytes) : h_(tallow_str_new(bytes.data(), bytes.size())) {}
    ~Var() { tallow_str_free(h_); }
    Var(const Var &) = delete;
    Var &operator=(const Var &) = delete;
    HostString h() const { return h_; }
    operator HostString() const { return h_; }
    std::string text() const { return text_of(h_); }
    void set(std::string_view bytes) { ASSERT_EQ(tallow_str_assign(h_, bytes.data(), bytes.size()), 0); }

private:
    HostString h_;
};

// A fixture that fails a test which leaves strings or blocks alive, holds the
// data-segment lock, or leaves a failure arranged.
class LeakCheck : public ::testing::Test {
protected:
    void SetUp() override {
        tallow_fail_clear();
        strings_ = tallow_str_count();
        blocks_ = platform::global_live_count();
    }
    void TearDown() override {
        tallow_fail_clear();
        EXPECT_EQ(tallow_str_count(), strings_) << "strings leaked";
        EXPECT_EQ(platform::global_live_count(), blocks_) << "memory blocks leaked";
        EXPECT_EQ(platform::segment_lock_depth(), 0) << "data-segment lock not released";
    }

private:
    std::size_t strings_ = 0;
    std::size_t blocks_ = 0;
};

}  // namespace tallow::test
