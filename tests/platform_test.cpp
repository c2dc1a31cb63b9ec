// The platform layer: global memory blocks, host blocks and number formatting.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/format_number.h"
#include "platform/global_memory.h"
#include "support.h"

namespace tallow::platform {
namespace {

using Platform = test::LeakCheck;

// Counts are compared with the value read at the start, so blocks already alive elsewhere do not
// disturb the result.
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
    // Both calls take the null handle: the free has nothing to end, and the lock answers null
    // instead of a pointer.
    global_free(nullptr);
    EXPECT_EQ(global_lock(nullptr), nullptr);
}

TEST_F(Platform, ArrangedAllocationAndLockFailures) {
    // The number says which coming call fails, counted from here: 1 is the very next one. The
    // fault is used up by it, so the second allocation below succeeds.
    tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);
    EXPECT_EQ(global_alloc(kMemMoveable, 8), nullptr);
    MemHandle block = global_alloc(kMemMoveable, 8);
    ASSERT_NE(block, nullptr);
    // With 2 the first lock passes and the second fails. One unlock is then enough, because one
    // lock was granted.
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
        // Declared after the block, so it is destroyed before it: the lock must go while the
        // memory it points into still exists.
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
    // Byte 99 is the last of the 100, so 0 to 99 lead to the handle and 100 does not.
    EXPECT_EQ(global_handle(block + 99), h);
    EXPECT_EQ(global_base(h), block);
    EXPECT_EQ(global_size(h), 100u);
    EXPECT_EQ(global_handle(block + 100), nullptr) << "one past the end is outside";
    // Null can be expected here because this test makes a single host block. Among many blocks a
    // neighbour may own the byte before, which the test with 600 blocks allows for.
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
    // Host blocks hold 1 to 65536 bytes. The sizes next to both ends, 0 and 65537, give null
    // rather than a block cut or rounded to fit.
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

// A freed block may serve the next one of about its size: it has the new size, starts
// unlocked, and is zero-filled when asked, whatever the last one left in it.
TEST_F(Platform, FreedBlocksServeLaterOnesCleanly) {
    // Unlike tallow_block_new, global_alloc accepts 0 bytes and more than 65536, so the list runs
    // past both ends of the host block range.
    for (std::size_t size : {0u, 1u, 200u, 256u, 257u, 1000u, 4096u, 20000u, 65536u, 70000u}) {
        SCOPED_TRACE(size);
        MemHandle used = global_alloc(kMemMoveable, size);
        ASSERT_NE(used, nullptr);
        auto *bytes = static_cast<std::uint8_t *>(global_lock(used));
        ASSERT_NE(bytes, nullptr);
        ASSERT_NE(global_lock(used), nullptr);  // left locked twice
        // The non-zero fill makes leftovers visible: if the next block reuses this memory without
        // clearing it, the loop below finds 0xAB.
        std::memset(bytes, 0xAB, size);
        // Freed with two locks still held. The free must succeed anyway, and the locks must not
        // carry over to a later block.
        global_free(used);
        // The second round asks for half as much, 128 bytes after 257 for instance. The block must
        // then report 128, not the size of the memory it may have taken over.
        for (std::size_t smaller : {size, size / 2}) {
            MemHandle fresh = global_alloc(kMemMoveable | kMemZeroInit, smaller);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(global_size(fresh), smaller);
            auto *zeros = static_cast<std::uint8_t *>(global_lock(fresh));
            ASSERT_NE(zeros, nullptr);
            for (std::size_t i = 0; i < smaller; ++i) ASSERT_EQ(zeros[i], 0) << "byte " << i;
            global_unlock(fresh);
            global_free(fresh);
        }
    }
}

TEST_F(Platform, BlocksThatCannotBeMadeTakeNothing) {
    std::size_t before = global_live_count();
    // 16 << 20 is 16777216 bytes; one byte more is refused.
    EXPECT_EQ(global_alloc(kMemMoveable, (std::size_t{16} << 20) + 1), nullptr);
    {
        ScopedBlock block(kMemMoveable, std::size_t{1} << 30);
        EXPECT_FALSE(block);
        // The empty block hands out a null handle, and a lock made from it tests false too. Both
        // destructors then run with nothing to release.
        ScopedLock lock(block.get());
        EXPECT_FALSE(lock);
    }
    // Eight bytes would normally be granted, so this refusal comes from the arranged fault, where
    // the two above come from the size.
    tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);
    {
        ScopedBlock block(kMemMoveable, 8);
        EXPECT_FALSE(block);
    }
    EXPECT_EQ(global_live_count(), before);
}

// Many host blocks of sizes around the registry's 4 KiB units and up to the largest:
// every byte of each is found in it, bytes just outside are not (unless another block
// lies there), and ended blocks are no longer found while the others still are.
TEST_F(Platform, HostBlocksAmongManyAreFoundByEveryAddressInside) {
    const std::size_t sizes[] = {1, 7, 100, 4095, 4096, 4097, 9000, 65535, 65536};
    std::vector<std::uint8_t *> blocks;
    for (int i = 0; i < 600; ++i) {
        auto *b = static_cast<std::uint8_t *>(tallow_block_new(sizes[static_cast<std::size_t>(i) % std::size(sizes)]));
        ASSERT_NE(b, nullptr);
        blocks.push_back(b);
    }
    // The size is worked out again from the index, so blocks must keep the order in which they
    // were made: block 10 has sizes[1], 7 bytes.
    auto check = [&](std::size_t i, bool alive) {
        std::uint8_t *b = blocks[i];
        std::size_t size = sizes[i % std::size(sizes)];
        MemHandle h = global_handle(b);
        if (!alive) {
            // The address may lie in some other block, but no block is made after the frees, so
            // one that starts exactly here could only be the ended one.
            EXPECT_TRUE(h == nullptr || global_base(h) != b) << "block " << i << " was ended";
            return;
        }
        ASSERT_NE(h, nullptr) << "block " << i;
        EXPECT_EQ(global_base(h), b);
        EXPECT_EQ(global_size(h), size);
        // For 7 bytes these are offsets 0, 3 and 6; for 1 byte all three are offset 0.
        for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) EXPECT_EQ(global_handle(b + at), h) << i << "+" << at;
        for (const std::uint8_t *outside : {b - 1, b + size}) {
            MemHandle other = global_handle(outside);
            EXPECT_NE(other, h);
            if (other != nullptr) {
                // The cast also catches a block that starts after the address: the negative
                // distance becomes a huge unsigned number and fails the comparison.
                EXPECT_LT(static_cast<std::size_t>(outside - global_base(other)), global_size(other));
            }
        }
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) check(i, true);
    // Freeing every second block leaves survivors next to gaps, so the following pass shows that
    // ending a block does not lose its neighbours.
    for (std::size_t i = 0; i < blocks.size(); i += 2) tallow_block_free(blocks[i]);
    for (std::size_t i = 0; i < blocks.size(); ++i) check(i, i % 2 == 1);
    for (std::size_t i = 1; i < blocks.size(); i += 2) {
        tallow_block_free(blocks[i] + 1);  // not a block's start: ignored
        EXPECT_NE(global_handle(blocks[i]), nullptr);
        tallow_block_free(blocks[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) check(i, false);
}

// Blocks made on some threads and freed on others, and blocks of threads that exit: the
// count of blocks alive comes back exactly.
TEST(PlatformThreads, BlocksFreedByOtherThreadsAreCounted) {
    std::size_t before = global_live_count();
    // Sized before the threads start, so the vector never moves. Thread t touches just the
    // elements t, t + 4, t + 8 and so on, which is why no lock is needed.
    std::vector<MemHandle> made(4000);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < made.size(); i += 4) made[i] = global_alloc(kMemMoveable, i % 3000);
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(global_live_count(), before + made.size());
    threads.clear();
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The shift by one gives each thread the blocks of another: thread 0 frees what thread
            // 1 made, and thread 3 what thread 0 made. The makers have exited by then.
            for (std::size_t i = (t + 1) % 4; i < made.size(); i += 4) global_free(made[i]);
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(global_live_count(), before);
}

// Look-ups take no lock: threads that look up their own blocks find them, and never an
// ended one, while other threads make and end blocks all the time.
TEST(PlatformThreads, HostBlockLookUpsWhileOtherThreadsMakeAndEndBlocks) {
    auto *kept = static_cast<std::uint8_t *>(tallow_block_new(300));
    ASSERT_NE(kept, nullptr);
    MemHandle kept_handle = global_handle(kept);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 3000; ++i) {
                // Sizes stay within 1 to 65536 and differ between threads: for i = 0, thread 0
                // asks for 1 byte and thread 1 for 104729 % 65536 + 1 = 39194.
                std::size_t size = 1 + static_cast<std::size_t>((i * 7919 + t * 104729) % 65536);
                auto *b = static_cast<std::uint8_t *>(tallow_block_new(size));
                // A failed ASSERT returns from the lambda, so it ends this thread's loop and not
                // the whole test.
                ASSERT_NE(b, nullptr);
                MemHandle h = global_handle(b + size - 1);
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(global_base(h), b);
                b[size - 1] = 1;
                tallow_block_free(b);
            }
        });
    threads.emplace_back([&] {
        int on_stack = 0;
        while (!done.load()) {
            EXPECT_EQ(global_handle(kept + 299), kept_handle);
            EXPECT_EQ(global_handle(&on_stack), nullptr);
        }
    });
    // The four makers are joined first and the flag is set after that. The watching thread loops
    // until the flag is set, so joining it earlier would wait forever.
    for (std::size_t t = 0; t < 4; ++t) threads[t].join();
    done.store(true);
    threads.back().join();
    tallow_block_free(kept);
}

TEST(FormatNumber, FormatsLikePercentD) {
    struct Case {
        int value;
        const char *text;
    } cases[] = {{0, "0"}, {-3, "-3"}, {32767, "32767"}, {-32768, "-32768"}, {12, "12"}};
    for (const Case &c : cases) {
        // The result is the length without the closing zero, hence the comparison with strlen.
        char buffer[20];
        EXPECT_EQ(format_decimal(buffer, sizeof buffer, c.value), std::strlen(c.text));
        EXPECT_STREQ(buffer, c.text);
    }
    char tiny[3] = {'x', 'x', 'x'};
    // "-32768" needs six characters and a zero. A buffer too small gives 0 rather than a shortened
    // number, and so does a capacity of 0.
    EXPECT_EQ(format_decimal(tiny, sizeof tiny, -32768), 0u);
    EXPECT_EQ(format_decimal(tiny, 0, 1), 0u);
}

}  // namespace
}  // namespace tallow::platform
