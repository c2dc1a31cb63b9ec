// The platform layer: global memory blocks, host blocks and number formatting.
#include <cstring>

#include "platform/format_number.h"
#include "platform/global_memory.h"
#include "support.h"

namespace tallow::platform {
namespace {

using Platform = test::LeakCheck;

TEST_F(Platform, BlocksAllocateLockAndFree) {
    std::size_t before = global_live_count();
    MemHandle zeroed = global_alloc(kMemMoveable | kMemZeroInit, 20);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(global_live_count(), before + 1);
    EXPECT_EQ(global_size(zeroed), 20u);
    auto *bytes = static_cast<std::uint8_t *>(global_lock(zeroed));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bytes[i], 0);
    global_unlock(zeroed);
    global_free(zeroed);
    EXPECT_EQ(global_live_count(), before);
    global_free(nullptr);
    EXPECT_EQ(global_lock(nullptr), nullptr);
}

TEST_F(Platform, ArrangedAllocationAndLockFailures) {
    tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);
    EXPECT_EQ(global_alloc(kMemMoveable, 8), nullptr);
    MemHandle block = global_alloc(kMemMoveable, 8);
    ASSERT_NE(block, nullptr);
    tallow_fail_call(TALLOW_FAULT_MEM_LOCK, 2);
    void *first = global_lock(block);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(global_lock(block), nullptr);
    global_unlock(block);
    global_free(block);
}

TEST_F(Platform, ScopedBlockAndLockReleaseOnScopeExit) {
    std::size_t before = global_live_count();
    {
        ScopedBlock block(kMemMoveable | kMemZeroInit, 4);
        ASSERT_TRUE(block);
        ScopedLock lock(block.get());
        ASSERT_TRUE(lock);
        lock.data()[3] = 9;
    }
    EXPECT_EQ(global_live_count(), before);
}

TEST_F(Platform, HostBlocksAreFoundFromAnyAddressInside) {
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
    MemHandle h = global_handle(block);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(global_handle(block + 99), h);
    EXPECT_EQ(global_base(h), block);
    EXPECT_EQ(global_size(h), 100u);
    EXPECT_EQ(global_handle(block + 100), nullptr) << "one past the end is outside";
    EXPECT_EQ(global_handle(block - 1), nullptr);
    int on_stack = 0;
    EXPECT_EQ(global_handle(&on_stack), nullptr);
    EXPECT_EQ(global_handle(nullptr), nullptr);
    tallow_block_free(block);
    EXPECT_EQ(global_handle(block), nullptr) << "a freed block holds nothing";
    tallow_block_free(&on_stack);  // not a block: ignored
    tallow_block_free(nullptr);
}

TEST_F(Platform, HostBlockSizes) {
    void *largest = tallow_block_new(65536);
    EXPECT_NE(largest, nullptr);
    tallow_block_free(largest);
    EXPECT_EQ(tallow_block_new(65537), nullptr);
    EXPECT_EQ(tallow_block_new(0), nullptr);
    tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);
    void *program_own = tallow_block_new(8);  // the program's call is never failed
    EXPECT_NE(program_own, nullptr);
    tallow_block_free(program_own);
}

TEST(FormatNumber, FormatsLikePercentD) {
    struct Case {
        int value;
        const char *text;
    } cases[] = {{0, "0"}, {-3, "-3"}, {32767, "32767"}, {-32768, "-32768"}, {12, "12"}};
    for (const Case &c : cases) {
        char buffer[20];
        EXPECT_EQ(format_decimal(buffer, sizeof buffer, c.value), std::strlen(c.text));
        EXPECT_STREQ(buffer, c.text);
    }
    char tiny[3] = {'x', 'x', 'x'};
    EXPECT_EQ(format_decimal(tiny, sizeof tiny, -32768), 0u);
    EXPECT_EQ(format_decimal(tiny, 0, 1), 0u);
}

}  // namespace
}  // namespace tallow::platform
