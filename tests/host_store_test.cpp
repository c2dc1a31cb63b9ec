// The embedded host's string store and the host services the exports call.
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "host/host_strings.h"
#include "host/string_store.h"
#include "support.h"

namespace tallow {
namespace {

using test::LeakCheck;
using test::take;
using test::text_of;
using test::Var;

using HostStore = LeakCheck;

TEST_F(HostStore, NewVariablesHoldTheirBytesAndCount) {
    std::size_t before = tallow_str_count();
    // An empty string is still a variable of its own: it has a handle, counts as alive and must be
    // freed, although its data pointer is null.
    HostString empty = tallow_str_new(nullptr, 0);
    HostString zeros = tallow_str_new(nullptr, 3);
    HostString bytes = tallow_str_new("a\0b", 3);
    ASSERT_NE(empty, 0u);
    ASSERT_NE(zeros, 0u);
    EXPECT_EQ(tallow_str_count(), before + 3);
    EXPECT_EQ(tallow_str_len(empty), 0);
    EXPECT_EQ(tallow_str_data(empty), nullptr);
    EXPECT_EQ(text_of(zeros), std::string(3, '\0'));
    // The length is passed on both sides because the text holds a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(text_of(bytes), std::string("a\0b", 3));
    EXPECT_EQ(host_str_len(bytes), 3);
    EXPECT_EQ(host_str_ptr(bytes)[1], 0);
    for (HostString h : {empty, zeros, bytes}) tallow_str_free(h);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST_F(HostStore, LengthLimits) {
    std::string big(65535, 'x');
    HostString h = tallow_str_new(big.data(), big.size());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(tallow_str_len(h), 65535);
    // 65535 is the longest string. 65536 cut to 16 bits would be 0, so it has to be refused before
    // any narrowing or it would quietly make an empty string.
    EXPECT_EQ(tallow_str_new(nullptr, 65536), 0u);
    EXPECT_NE(tallow_str_assign(h, big.data(), 65536), 0);
    EXPECT_EQ(tallow_str_len(h), 65535) << "a failed assignment leaves the string unchanged";
    tallow_str_free(h);
}

TEST_F(HostStore, HandlesThatNameNoStringReadEmptyAndRefuseAssignment) {
    HostString freed = tallow_str_new("gone", 4);
    tallow_str_free(freed);
    // The numbers cover the null handle, small odd and even ones, the last page, arbitrary ones, a
    // handle that was valid until a moment ago and the odd number right after it. None may reach
    // another string's slot.
    const HostString made_up[] = {0u, 1u, 0x00000002u, 0xFFFF0000u, 0xFFFFFFFEu, 0x7FFF1235u, freed, freed + 1};
    for (HostString h : made_up) {
        SCOPED_TRACE(h);
        EXPECT_EQ(tallow_str_len(h), 0);
        EXPECT_EQ(tallow_str_data(h), nullptr);
        EXPECT_EQ(host_str_len(h), 0);
        EXPECT_EQ(host_str_ptr(h), nullptr);
        EXPECT_NE(tallow_str_assign(h, "x", 1), 0);
        // The assignment takes the address of a handle, so it gets a copy and h stays as it was
        // for the calls that follow.
        HostString copy = h;
        EXPECT_NE(host_str_assign(&copy, "x", 1), 0);
        host_str_free(h);        // ignored
        host_str_set(h, nullptr, 0);  // ignored
        tallow_str_free(h);      // ignored
    }
}

// Assignment never makes a string: with a handle of 0, or no handle at all, it reports failure,
// leaves the handle at 0 and the count as it was.
TEST_F(HostStore, AssignThroughNullHandleCreatesNothing) {
    std::size_t before = tallow_str_count();
    HostString null_handle = 0;
    EXPECT_NE(host_str_assign(&null_handle, "abc", 3), 0);
    EXPECT_EQ(null_handle, 0u);
    EXPECT_NE(host_str_assign(nullptr, "abc", 3), 0);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST_F(HostStore, AssignFromInsideTheSameString) {
    Var v("0123456789");
    HostString h = v;
    const std::uint8_t *p = host_str_ptr(h);
    // Source and destination overlap: bytes 2 to 6 move to 0 to 4, giving "23456". The old bytes
    // must therefore stay readable until the copy is done.
    ASSERT_EQ(host_str_assign(&h, p + 2, 5), 0);  // shrink from inside
    EXPECT_EQ(v.text(), "23456");
    std::string longer(300, 'q');
    ASSERT_EQ(host_str_assign(&h, longer.data(), 300), 0);  // grow past the old capacity
    // The pointer is fetched again because growing to 300 bytes may have moved the string to
    // another buffer, which leaves the earlier pointer stale.
    p = host_str_ptr(h);
    ASSERT_EQ(host_str_assign(&h, p + 1, 299), 0);
    EXPECT_EQ(v.text(), std::string(299, 'q'));
    EXPECT_EQ(h, v.h()) << "the variable keeps its handle";
}

TEST_F(HostStore, FreedVariableReadsEmptyAndCanBeAssignedAgain) {
    Var v("held");
    std::size_t alive = tallow_str_count();
    // On a variable host_str_free drops the bytes only, whereas tallow_str_free ends the variable
    // itself. That is why the count stays and the same handle takes a new value below.
    host_str_free(v);
    EXPECT_EQ(tallow_str_count(), alive) << "the variable itself stays";
    EXPECT_EQ(tallow_str_len(v), 0);
    EXPECT_EQ(tallow_str_data(v), nullptr);
    HostString h = v;
    ASSERT_EQ(host_str_assign(&h, "again", 5), 0);
    EXPECT_EQ(v.text(), "again");
}

TEST_F(HostStore, Temporaries) {
    std::size_t before = tallow_str_count();
    // This differs from tallow_str_new, which gives a live handle for length 0: an empty temporary
    // has no slot and leaves nothing to free.
    EXPECT_EQ(host_str_temp("x", 0), 0u) << "length 0 gives the null handle";
    HostString t = host_str_temp(nullptr, 4);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(text_of(t), std::string(4, '\0'));
    HostString u = host_str_temp("abc", 3);
    EXPECT_EQ(tallow_str_count(), before + 2);
    // Setting a temporary to nothing ends it, so the count drops by one and the handle reads as
    // empty afterwards.
    host_str_set(t, nullptr, 0);  // a temporary that will not be returned
    EXPECT_EQ(tallow_str_count(), before + 1);
    EXPECT_EQ(tallow_str_len(t), 0);
    // take() returns the text and ends the string, which brings the count back to where it
    // started.
    EXPECT_EQ(take(u), "abc");
    EXPECT_EQ(tallow_str_count(), before);

    Var v("kept");
    host_str_set(v, nullptr, 0);  // on a variable it only empties it
    // The one string above the starting count is the variable, which is emptied but still alive.
    EXPECT_EQ(tallow_str_count(), before + 1);
    EXPECT_EQ(v.text(), "");
}

TEST_F(HostStore, HostNewMakesVariables) {
    HostString h = host_str_new("slot", 4);
    ASSERT_NE(h, 0u);
    // The kind decides what host_str_set with no bytes does: it ends a temporary but merely
    // empties a variable, so a string meant to stay in a slot must be a variable.
    EXPECT_EQ(host::store_kind(h), host::Kind::Variable);
    HostString z = host_str_new(nullptr, 2);
    EXPECT_EQ(text_of(z), std::string(2, '\0'));
    EXPECT_EQ(take(h), "slot");
    tallow_str_free(z);
}

TEST_F(HostStore, RunsLieInOnePageTwoApart) {
    // 32768 is the longest run: at 2 apart its handles span a whole page, so the first has 0x0000
    // and the last 0xFFFE in its low 16 bits.
    for (std::uint16_t count : std::initializer_list<std::uint16_t>{1, 2, 7, 300, 32768}) {
        SCOPED_TRACE(count);
        HostString first = tallow_str_run(count);
        ASSERT_NE(first, 0u);
        EXPECT_EQ(first & 1, 0u);
        // With count 7 the last handle is first + 12. Callers work out the handles of a run this
        // way, so a run may not cross into the next page, where the upper 16 bits change.
        HostString last = first + 2u * (count - 1u);
        EXPECT_EQ(last >> 16, first >> 16) << "one page";
        for (std::uint32_t k = 0; k < count; ++k) {
            HostString h = first + 2 * k;
            EXPECT_EQ(host::store_kind(h), host::Kind::Variable);
            EXPECT_EQ(tallow_str_len(h), 0);
        }
        HostString h = last;
        ASSERT_EQ(host_str_assign(&h, "end", 3), 0);
        EXPECT_EQ(text_of(last), "end");
        for (std::uint32_t k = 0; k < count; ++k) tallow_str_free(first + 2 * k);
    }
    EXPECT_EQ(tallow_str_run(0), 0u);
    // 32769 handles at 2 apart do not fit in the 65536 numbers of one page.
    EXPECT_EQ(tallow_str_run(32769), 0u);
}

TEST_F(HostStore, HostNewRunMakesVariablesTwoApartAndFailsAsHostNew) {
    std::size_t before = tallow_str_count();
    HostString first = host_str_new_run(3);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(tallow_str_count(), before + 3);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(host::store_kind(first + 2 * k), host::Kind::Variable);
        EXPECT_EQ(tallow_str_len(first + 2 * k), 0);
        tallow_str_free(first + 2 * k);
    }
    EXPECT_EQ(host_str_new_run(0), 0u);
    // A run shares the arranged failure of host_str_new. The arrangement is made after the refused
    // run of 0, so the run of 2 is the first call it counts; it fails whole, with no string left
    // behind.
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    EXPECT_EQ(host_str_new_run(2), 0u);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST_F(HostStore, PagesOfLiveHandlesExist) {
    Var v("x");
    EXPECT_TRUE(host::store_page_exists(v));
    EXPECT_FALSE(host::store_page_exists(0));
    // The page number is the upper half of a handle, so this one lies in page 0 just as the null
    // handle does.
    EXPECT_FALSE(host::store_page_exists(0x0000FFFEu));
    EXPECT_FALSE(host::store_page_exists(0xFFFF0000u));
}

TEST_F(HostStore, FreedHandlesAreNotReissuedAtOnce) {
    HostString old = tallow_str_new("a", 1);
    tallow_str_free(old);
    std::vector<HostString> fresh;
    // All 100 strings stay alive while they are compared. A program that still holds the old
    // handle then reads an empty string and not the text of a newer one.
    for (int i = 0; i < 100; ++i) fresh.push_back(tallow_str_new("b", 1));
    for (HostString h : fresh) EXPECT_NE(h, old);
    EXPECT_EQ(tallow_str_len(old), 0);
    for (HostString h : fresh) tallow_str_free(h);
}

TEST_F(HostStore, ArrangedFailuresCountOnlyExportCalls) {
    // The second temporary made from here on fails. The calls below are numbers 1, 2 and 3, and
    // tallow_str_new in between does not move the count, because a program making its own strings
    // is no export call.
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 2);
    HostString program_own = tallow_str_new("p", 1);  // never counted
    HostString first = host_str_temp("1", 1);
    HostString second = host_str_temp("2", 1);
    HostString third = host_str_temp("3", 1);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_NE(third, 0u) << "an arrangement fires once";
    for (HostString h : {program_own, first, third}) tallow_str_free(h);

    Var v("v");
    HostString h = v;
    tallow_fail_call(TALLOW_FAULT_STR_ASSIGN, 1);
    EXPECT_NE(host_str_assign(&h, "new", 3), 0);
    // The failed assignment must leave the old value in place, not an empty string.
    EXPECT_EQ(v.text(), "v");
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    EXPECT_EQ(host_str_new("n", 1), 0u);
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    // Clearing drops an arrangement that has not fired yet; without it the next host_str_new would
    // return 0.
    tallow_fail_clear();
    HostString n = host_str_new("n", 1);
    EXPECT_NE(n, 0u);
    tallow_str_free(n);
}

TEST(HostStoreThreads, SeveralThreadsEachOnTheirOwnStrings) {
    std::size_t before = tallow_str_count();
    // Each thread mixes temporaries and variables, and after every fifth string ends its oldest
    // one. Of 2000 strings 400 are ended on the way, so up to 1600 are alive beside those of the
    // other threads.
    auto work = [](int seed) {
        std::vector<HostString> mine;
        for (int i = 0; i < 2000; ++i) {
            // The seed in the text makes it different on every thread, so a slot shared by two
            // threads shows up as wrong bytes.
            std::string bytes = std::to_string(seed) + ":" + std::to_string(i);
            HostString h = i % 3 == 0 ? host_str_temp(bytes.data(), static_cast<std::uint16_t>(bytes.size()))
                                      : tallow_str_new(bytes.data(), bytes.size());
            ASSERT_NE(h, 0u);
            ASSERT_EQ(text_of(h), bytes);
            mine.push_back(h);
            if (i % 5 == 0) {
                tallow_str_free(mine.front());
                mine.erase(mine.begin());
            }
        }
        HostString run = tallow_str_run(64);
        ASSERT_NE(run, 0u);
        for (int k = 0; k < 64; ++k) tallow_str_free(run + 2 * static_cast<HostString>(k));
        for (HostString h : mine) tallow_str_free(h);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(work, t);
    for (auto &t : threads) t.join();
    // The count is compared after every join, when no thread is still making or ending strings.
    EXPECT_EQ(tallow_str_count(), before);
}

}  // namespace
}  // namespace tallow

namespace tallow {
namespace {

TEST(HostStoreGrowth, EndedRunsAndStringsDoNotGrowTheStore) {
    std::size_t before = tallow_str_count();
    std::uint32_t pages = host::store_page_count();
    for (int i = 0; i < 200000; ++i) {  // 400000 strings made, 2 alive at a time
        HostString run = tallow_str_run(2);
        ASSERT_NE(run, 0u);
        HostString h = run;
        ASSERT_EQ(host_str_assign(&h, "x", 1), 0);
        tallow_str_free(run);
        tallow_str_free(run + 2);
        HostString single = host_str_temp("t", 1);
        ASSERT_NE(single, 0u);
        tallow_str_free(single);
    }
    // The runs alone use 400000 handles, more than 12 pages of 32768. Staying within 3 new pages
    // is possible only if ended slots are issued again.
    EXPECT_LE(host::store_page_count(), pages + 3);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST(HostStoreGrowth, PagesTakenUpAgainNeverHandOutALiveSlot) {
    std::vector<HostString> alive;
    for (int round = 0; round < 6; ++round) {
        // A round issues 48000 handles, more than the 32768 of a page, so later rounds have to go
        // back to pages that still hold survivors of earlier ones.
        for (int i = 0; i < 12000; ++i) {
            HostString run = tallow_str_run(3);
            ASSERT_NE(run, 0u);
            for (HostString k = 0; k < 3; ++k) {
                HostString h = run + 2 * k;
                // Each string of a run holds its own handle as text. If a live slot were issued
                // again, it would be ended or overwritten with the new string, and the check after
                // the round would find the difference.
                std::string bytes = std::to_string(h);
                ASSERT_EQ(host_str_assign(&h, bytes.data(), static_cast<std::uint16_t>(bytes.size())), 0);
                // The survivor is the middle string of every seventh run, so live slots lie
                // scattered between ended ones. With every eleventh single string this keeps 1715
                // + 1091 = 2806 strings per round.
                if (i % 7 == 0 && k == 1) alive.push_back(h);
                else tallow_str_free(h);
            }
            HostString single = tallow_str_new("s", 1);
            if (i % 11 == 0) alive.push_back(single);
            else tallow_str_free(single);
        }
        // All survivors are checked, not just those of this round, because a page taken up again
        // may harm strings kept several rounds ago.
        for (HostString h : alive)
            ASSERT_EQ(test::text_of(h), h == 0 ? "" : (tallow_str_len(h) == 1 ? "s" : std::to_string(h)));
    }
    for (HostString h : alive) tallow_str_free(h);
}

}  // namespace
}  // namespace tallow

namespace tallow {
namespace {

using test::LeakCheck;
using test::text_of;
using test::Var;

// A slot of the store's tables takes 16 bytes; a chunk holds 256 slots.
constexpr std::size_t kChunkBytes = 256 * 16;

using HostStoreBytes = LeakCheck;

TEST_F(HostStoreBytes, AssignWithoutBytesGivesZeros) {
    Var v("abcdef");
    // Null bytes mean zeros, so the first three bytes must be cleared and not left as "abc".
    EXPECT_EQ(tallow_str_assign(v, nullptr, 3), 0) << "within the string's buffer";
    EXPECT_EQ(v.text(), std::string(3, '\0'));
    EXPECT_EQ(tallow_str_assign(v, nullptr, 5000), 0) << "past it";
    EXPECT_EQ(v.text(), std::string(5000, '\0'));
    EXPECT_EQ(tallow_str_assign(v, nullptr, 0), 0);
    EXPECT_EQ(tallow_str_len(v), 0);
    EXPECT_NE(tallow_str_assign(v, nullptr, 65536), 0);
    // The null handle is refused even when there are no bytes to copy.
    EXPECT_NE(tallow_str_assign(0, nullptr, 3), 0);
}

// The buffer of an ended string serves the next string of about its size: what it held
// must never show through.
TEST_F(HostStoreBytes, ReusedBuffersShowOnlyTheNewBytes) {
    for (std::size_t len : {1u, 8u, 100u, 4096u, 5000u}) {
        SCOPED_TRACE(len);
        std::string old(len, 'x');
        // Makes a string full of x and ends it at once, so that a buffer with old bytes is waiting
        // when the next string of the same length is made.
        tallow_str_free(tallow_str_new(old.data(), old.size()));
        HostString zeros = tallow_str_new(nullptr, len);
        EXPECT_EQ(text_of(zeros), std::string(len, '\0'));
        tallow_str_free(zeros);
        tallow_str_free(tallow_str_new(old.data(), old.size()));
        HostString temp = host_str_temp(nullptr, static_cast<std::uint16_t>(len));
        EXPECT_EQ(text_of(temp), std::string(len, '\0'));
        tallow_str_free(temp);
        Var v;
        // Here the variable exists before the x-filled buffer is given up, so it asks for room for
        // its bytes only in the later set().
        tallow_str_free(tallow_str_new(old.data(), old.size()));
        HostString h = v;
        ASSERT_EQ(host_str_assign(&h, nullptr, 0), 0);
        v.set(std::string(len, 'y'));
        EXPECT_EQ(v.text(), std::string(len, 'y'));
    }
}

// Runs of many strings with one survivor each: the survivors hold a chunk of slots each,
// not the page that their run filled, and the chunks come back when they end.
TEST_F(HostStoreBytes, SurvivorsOfRunsHoldTheirChunksNotTheirPages) {
    constexpr int kRuns = 40;
    constexpr std::size_t kThreadChunks = 2 * 16 + 1;  // held back, and the one being filled
    std::size_t before = host::store_slot_bytes();
    std::vector<HostString> kept;
    for (int i = 0; i < kRuns; ++i) {
        HostString run = tallow_str_run(32768);
        ASSERT_NE(run, 0u);
        // Spreads the survivors over the page: run 1 keeps slot 811, in chunk 3, and run 39 keeps
        // slot 31629, in chunk 123.
        HostString survivor = run + 2u * static_cast<HostString>((i * 811) % 32768);
        for (HostString k = 0; k < 32768; ++k)
            if (run + 2 * k != survivor) tallow_str_free(run + 2 * k);
        // The survivor holds the bytes of its own handle, so every one has different contents that
        // can be checked without a separate list.
        ASSERT_EQ(tallow_str_assign(survivor, &survivor, sizeof survivor), 0);
        kept.push_back(survivor);
    }
    // The limit is 40 + 33 chunks of 4096 bytes, 299008 in all. That is less than the 524288 bytes
    // of a single page of slots, so even one page kept whole would exceed it.
    EXPECT_LE(host::store_slot_bytes(), before + (kRuns + kThreadChunks) * kChunkBytes)
        << "a page of slots is " << 32768 * 16 << " bytes";
    for (HostString h : kept) {
        ASSERT_EQ(tallow_str_len(h), sizeof h);
        EXPECT_EQ(std::memcmp(tallow_str_data(h), &h, sizeof h), 0);
        tallow_str_free(h);
    }
    // With the survivors gone, only the 33 chunks that the thread may hold back are allowed on top
    // of the start.
    EXPECT_LE(host::store_slot_bytes(), before + kThreadChunks * kChunkBytes);
}

// A store that may make one page, filled by runs: new strings fail, exports that need one
// fail as they do when the host cannot make a string and leak nothing, and ending strings
// makes room again.
TEST_F(HostStoreBytes, RunningOutOfPages) {
    // The limit counts pages, so the store must first be emptied of those that earlier tests made.
    // This succeeds only while no string is alive, which is why the variables come after it.
    ASSERT_EQ(tallow_store_reset(), 0);
    host::store_limit_pages(1);
    // packed is a 16-bit little-endian length of 2 followed by "hi". Its size is given because the
    // second byte is zero.
    Var source("ab,cd"), comma(","), tmpl("$"), packed(std::string("\x02\x00hi", 4));
    std::vector<HostString> runs;
    // A run of 256 takes a whole chunk. The page has 32768 / 256 = 128 of them, and one already
    // serves the four variables above, which leaves 127.
    for (HostString r; (r = tallow_str_run(256)) != 0;) runs.push_back(r);
    EXPECT_EQ(runs.size(), 127u) << "the page's other chunks";
    std::size_t alive = tallow_str_count();

    EXPECT_EQ(tallow_str_new("x", 1), 0u);
    // Even an empty string needs a slot, so it fails like the others.
    EXPECT_EQ(tallow_str_new(nullptr, 0), 0u);
    EXPECT_EQ(tallow_str_run(1), 0u);
    EXPECT_EQ(host_str_temp("t", 1), 0u);
    EXPECT_EQ(host_str_new_run(2), 0u);
    const std::int16_t two = 2;
    EXPECT_EQ(DS_GETFIELD(source, comma, &two), 0u);
    EXPECT_EQ(US_TRIM(source), 0u);
    auto *block = static_cast<std::uint8_t *>(tallow_block_new(4));  // a null slot
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SS_FETCHALL(packed, tmpl, block), -3) << "no string for the slot";
    // The slot must still be null after the failure: a handle left there would name a string that
    // was never made.
    EXPECT_EQ(std::memcmp(block, "\0\0\0\0", 4), 0);
    EXPECT_EQ(tallow_str_count(), alive);
    // A new value for an existing string needs no new handle, so a full store still allows it.
    source.set("still assignable");
    EXPECT_EQ(source.text(), "still assignable");

    // Ends all strings of one run, because a chunk can be issued again only as a whole.
    for (HostString k = 0; k < 256; ++k) tallow_str_free(runs.back() + 2 * k);
    runs.pop_back();
    HostString again = tallow_str_new("y", 1);
    EXPECT_NE(again, 0u) << "an ended chunk is issued again rather than none";
    EXPECT_EQ(tallow_str_run(257), 0u) << "a run longer than a chunk needs a page's chunks in order";
    EXPECT_EQ(SS_FETCHALL(packed, tmpl, block), 0);
    HostString fetched = 0;
    // The block now holds the handle of a new string, copied out as bytes since the block is plain
    // memory.
    std::memcpy(&fetched, block, sizeof fetched);
    EXPECT_EQ(text_of(fetched), "hi");

    // The string that SS_FETCHALL put in the slot belongs to the test, which has to end it like
    // its own.
    for (HostString h : {again, fetched}) tallow_str_free(h);
    for (HostString r : runs)
        for (HostString k = 0; k < 256; ++k) tallow_str_free(r + 2 * k);
    tallow_block_free(block);
    // The limit belongs to the store and not to this test, so it has to be lifted for the tests
    // that follow.
    host::store_limit_pages(0);
}

TEST(HostStoreReset, RefusedWhileAStringIsAliveThenIssuesTheSameHandlesAgain) {
    // Starting from an empty store makes the handles below depend on nothing but the order in
    // which they are asked for.
    ASSERT_EQ(tallow_store_reset(), 0) << "no string is alive between tests";
    HostString first = tallow_str_new("a", 1);
    HostString run = tallow_str_run(300);
    HostString temp = host_str_temp("t", 1);
    std::uint32_t pages = host::store_page_count();
    EXPECT_NE(tallow_store_reset(), 0);
    EXPECT_EQ(text_of(first), "a") << "a refused reset changes nothing";
    EXPECT_EQ(host::store_kind(run + 2 * 299), host::Kind::Variable);
    EXPECT_EQ(host::store_page_count(), pages);
    // One single string, 300 of the run and one temporary: the refused reset has dropped none of
    // them.
    EXPECT_EQ(tallow_str_count(), 302u);
    tallow_str_free(first);
    for (HostString k = 0; k < 300; ++k) tallow_str_free(run + 2 * k);
    EXPECT_NE(tallow_store_reset(), 0) << "the temporary is still alive";
    tallow_str_free(temp);

    ASSERT_EQ(tallow_store_reset(), 0);
    EXPECT_EQ(host::store_page_count(), 0u);
    // After the reset an old handle names neither a string nor a page until the store issues it
    // again.
    EXPECT_FALSE(host::store_page_exists(first));
    EXPECT_EQ(tallow_str_len(first), 0);
    EXPECT_EQ(tallow_str_count(), 0u);
    // The requests are repeated in the same order and sizes. That is what makes the handles equal,
    // so a program that starts over after a reset sees the same numbers.
    HostString first_again = tallow_str_new("b", 1);
    HostString run_again = tallow_str_run(300);
    HostString temp_again = host_str_temp("u", 1);
    EXPECT_EQ(first_again, first);
    EXPECT_EQ(run_again, run);
    EXPECT_EQ(temp_again, temp);
    EXPECT_EQ(text_of(first_again), "b");
    tallow_str_free(first_again);
    for (HostString k = 0; k < 300; ++k) tallow_str_free(run_again + 2 * k);
    tallow_str_free(temp_again);
    EXPECT_EQ(tallow_store_reset(), 0);
}

TEST(HostStoreReset, CountsStringsOfEveryThread) {
    ASSERT_EQ(tallow_store_reset(), 0);
    HostString made_elsewhere = 0;
    // The thread is joined at once, so it has ended before the reset is tried; its string must
    // still count.
    std::thread([&] { made_elsewhere = tallow_str_new("w", 1); }).join();
    EXPECT_NE(tallow_store_reset(), 0) << "a string made by a thread that has ended";
    HostString held_elsewhere = tallow_str_new("h", 1);
    std::thread([&] { tallow_str_free(held_elsewhere); }).join();
    // The string ended by the other thread must be gone from the count, yet made_elsewhere still
    // blocks the reset. Only when that one ends too does the count reach 0.
    EXPECT_NE(tallow_store_reset(), 0);
    tallow_str_free(made_elsewhere);
    EXPECT_EQ(tallow_str_count(), 0u);
    EXPECT_EQ(tallow_store_reset(), 0);
}

// A thread that has made and ended strings before a reset, and waits meanwhile, makes
// its next strings in the fresh store: nothing it held before the reset is used again.
TEST(HostStoreReset, AWaitingThreadCarriesOnInTheFreshStore) {
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    HostString before_reset = 0, after_reset = 0;
    std::string text_after;
    std::thread worker([&] {
        // 300 strings are more than the 256 slots of a chunk, so the thread has used up one chunk
        // and started another by the time of the reset.
        for (int i = 0; i < 300; ++i) tallow_str_free(tallow_str_new("w", 1));
        before_reset = tallow_str_new("b", 1);
        tallow_str_free(before_reset);
        std::unique_lock<std::mutex> lock(m);
        step = 1;
        cv.notify_all();
        // Waiting releases the mutex, which lets the main thread see step 1. Since step is checked
        // under the lock, a notification sent before the wait begins is not lost.
        cv.wait(lock, [&] { return step == 2; });
        after_reset = tallow_str_new("after", 5);
        text_after = text_of(after_reset);
        tallow_str_free(after_reset);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return step == 1; });
    }
    // Runs strictly between steps 1 and 2: the worker has ended all its strings, as a reset
    // requires, and is making no new ones.
    ASSERT_EQ(tallow_store_reset(), 0);
    EXPECT_FALSE(host::store_page_exists(before_reset));
    {
        std::lock_guard<std::mutex> lock(m);
        step = 2;
    }
    cv.notify_all();
    worker.join();
    // The worker has been joined, so its results can be read without the mutex.
    EXPECT_EQ(text_after, "after");
    EXPECT_TRUE(host::store_page_exists(after_reset));
    EXPECT_EQ(tallow_str_count(), 0u);
}

// The reuse delay on one thread, in its worst case: every string ended at once. A freed
// handle is issued again only after 4096 other strings.
TEST_F(HostStoreBytes, AFreedHandleWaitsBehind4096Strings) {
    HostString freed = tallow_str_new("f", 1);
    tallow_str_free(freed);
    // One string is alive at a time and each is ended at once, so the ended handles queue up
    // behind the first. It must not come back during these 4096 strings.
    for (int i = 0; i < 4096; ++i) {
        HostString h = host_str_temp("t", 1);
        ASSERT_NE(h, freed) << "after " << i << " strings";
        tallow_str_free(h);
    }
}

// Every thread works on its own strings while the others do the same: runs lie in one page
// 2 apart, a handle a thread ends is not issued again among its next strings, strings keep
// their bytes, and the count comes back exactly.
TEST(HostStoreThreads, TheStoresRulesHoldOnEveryThread) {
    std::size_t before = tallow_str_count();
    auto work = [](int seed) {
        std::vector<HostString> mine;
        std::vector<std::string> bytes;
        for (int round = 0; round < 20; ++round) {
            // The lengths cover a run within a chunk, one of more than a chunk and one of 4000
            // slots, which needs 16 chunks of 256.
            for (std::uint32_t count : {2u, 300u, 4000u}) {
                HostString run = tallow_str_run(static_cast<std::uint16_t>(count));
                ASSERT_NE(run, 0u);
                EXPECT_EQ((run + 2 * (count - 1)) >> 16, run >> 16) << "one page";
                for (std::uint32_t k = 0; k < count; ++k) EXPECT_EQ(host::store_kind(run + 2 * k), host::Kind::Variable);
                // The last string of each run outlives the round, so its chunk cannot be issued
                // again while the others in the run end.
                HostString last = run + 2 * (count - 1);
                mine.push_back(last);
                bytes.push_back(std::to_string(seed) + "/" + std::to_string(last));
                ASSERT_EQ(tallow_str_assign(last, bytes.back().data(), bytes.back().size()), 0);
                for (std::uint32_t k = 0; k + 1 < count; ++k) tallow_str_free(run + 2 * k);
            }
            HostString ended = tallow_str_new("e", 1);
            tallow_str_free(ended);
            // 1000 strings stay well below the 4096 after which a handle may come back, so meeting
            // the ended one here breaks the delay.
            for (int i = 0; i < 1000; ++i) {
                // The numbers differ between threads: only seed 3 makes 3042, so text from another
                // thread cannot pass for the right one.
                std::string text = std::to_string(seed * 1000 + i);
                HostString h = i % 2 == 0 ? tallow_str_new(text.data(), text.size())
                                          : host_str_temp(text.data(), static_cast<std::uint16_t>(text.size()));
                ASSERT_NE(h, ended);
                ASSERT_EQ(text_of(h), text);
                if (i % 100 == 0) {
                    mine.push_back(h);
                    bytes.push_back(text);
                } else {
                    tallow_str_free(h);
                }
            }
            EXPECT_EQ(tallow_str_len(ended), 0);
        }
        // The strings kept since the first round are read only now, after all the reuse by this
        // thread and most of that by the others.
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(text_of(mine[i]), bytes[i]);
            tallow_str_free(mine[i]);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back(work, t);
    for (auto &t : threads) t.join();
    EXPECT_EQ(tallow_str_count(), before);
}

// Strings made on some threads and ended on others, handed over through a queue: counts
// stay exact, handles are never issued twice while alive, and the chunks come back, so
// the store does not grow from round to round.
TEST(HostStoreThreads, StringsEndedByOtherThreads) {
    std::size_t before = tallow_str_count();
    std::mutex m;
    std::deque<HostString> handed;
    std::set<HostString> alive;
    bool twice = false;
    std::size_t held_after_first = 0;
    for (int round = 0; round < 6; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 5000; ++i) {
                    HostString h = tallow_str_new(&i, sizeof i);
                    ASSERT_NE(h, 0u);
                    std::lock_guard<std::mutex> guard(m);
                    // insert() reports false if the handle is already in the set, which means that
                    // a string still alive has been given out a second time.
                    twice |= !alive.insert(h).second;
                    handed.push_back(h);
                }
                (void)t;
            });
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int ended = 0; ended < 5000;) {
                    HostString h = 0;
                    {
                        std::lock_guard<std::mutex> guard(m);
                        if (!handed.empty()) {
                            h = handed.front();
                            handed.pop_front();
                            // The handle leaves the set before its string is ended below. In the
                            // other order a maker could rightly be given it again in between, and
                            // the test would count that as a duplicate.
                            alive.erase(h);
                        }
                    }
                    // Makers queue no handle of 0, so this means that the queue was empty. The
                    // pass is not counted, and the four threads end exactly the 20000 strings that
                    // the makers produce.
                    if (h == 0) {
                        std::this_thread::yield();
                        continue;
                    }
                    EXPECT_EQ(tallow_str_len(h), sizeof(int));
                    tallow_str_free(h);
                    ++ended;
                }
            });
        for (auto &t : threads) t.join();
        EXPECT_EQ(tallow_str_count(), before);
        // The first round sets the measure, because by then the store has grown to what one round
        // needs.
        if (round == 0) held_after_first = host::store_slot_bytes();
    }
    EXPECT_FALSE(twice) << "a live handle was issued again";
    // Allows each of the eight threads the 33 chunks it may hold back, 16 in each of two sets and
    // the one being filled.
    EXPECT_LE(host::store_slot_bytes(), held_after_first + 8 * 33 * kChunkBytes);
}

// A thread that exits leaves its strings alive and usable; once they end, their chunks
// are issued again, so threads that come and go do not grow the store.
TEST(HostStoreThreads, StringsOutliveTheThreadThatMadeThem) {
    std::size_t before = tallow_str_count();
    std::uint32_t pages = 0;
    for (int round = 0; round < 30; ++round) {
        std::vector<HostString> left;
        HostString run = 0;
        std::thread([&] {
            for (int i = 0; i < 3000; ++i) left.push_back(tallow_str_new(&i, sizeof i));
            run = tallow_str_run(300);
        }).join();
        // The thread has ended by now, but its 3000 single strings and the run of 300 are all
        // still counted.
        EXPECT_EQ(tallow_str_count(), before + 3300);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(tallow_str_len(left[static_cast<std::size_t>(i)]), sizeof i);
            // Each string holds the number of its pass, so a slot mixed up with another shows as a
            // wrong number.
            EXPECT_EQ(std::memcmp(tallow_str_data(left[static_cast<std::size_t>(i)]), &i, sizeof i), 0);
            tallow_str_free(left[static_cast<std::size_t>(i)]);
        }
        // The last string of the run can still be assigned from this thread, although the one that
        // made it is gone.
        HostString h = run + 2 * 299;
        EXPECT_EQ(host_str_assign(&h, "end", 3), 0);
        for (HostString k = 0; k < 300; ++k) tallow_str_free(run + 2 * k);
        EXPECT_EQ(tallow_str_count(), before);
        if (round == 0) pages = host::store_page_count();
    }
    // The 29 rounds after the first make 95700 strings, nearly three pages of 32768. At most one
    // more page is allowed, so the chunks of ended threads must come back into use.
    EXPECT_LE(host::store_page_count(), pages + 1);
}

}  // namespace
}  // namespace tallow
