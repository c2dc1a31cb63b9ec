// The embedded host's string store and the host services the exports call.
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
    HostString empty = tallow_str_new(nullptr, 0);
    HostString zeros = tallow_str_new(nullptr, 3);
    HostString bytes = tallow_str_new("a\0b", 3);
    ASSERT_NE(empty, 0u);
    ASSERT_NE(zeros, 0u);
    EXPECT_EQ(tallow_str_count(), before + 3);
    EXPECT_EQ(tallow_str_len(empty), 0);
    EXPECT_EQ(tallow_str_data(empty), nullptr);
    EXPECT_EQ(text_of(zeros), std::string(3, '\0'));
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
    EXPECT_EQ(tallow_str_new(nullptr, 65536), 0u);
    EXPECT_NE(tallow_str_assign(h, big.data(), 65536), 0);
    EXPECT_EQ(tallow_str_len(h), 65535) << "a failed assignment leaves the string unchanged";
    tallow_str_free(h);
}

TEST_F(HostStore, HandlesThatNameNoStringReadEmptyAndRefuseAssignment) {
    HostString freed = tallow_str_new("gone", 4);
    tallow_str_free(freed);
    const HostString made_up[] = {0u, 1u, 0x00000002u, 0xFFFF0000u, 0xFFFFFFFEu, 0x7FFF1235u, freed, freed + 1};
    for (HostString h : made_up) {
        SCOPED_TRACE(h);
        EXPECT_EQ(tallow_str_len(h), 0);
        EXPECT_EQ(tallow_str_data(h), nullptr);
        EXPECT_EQ(host_str_len(h), 0);
        EXPECT_EQ(host_str_ptr(h), nullptr);
        EXPECT_NE(tallow_str_assign(h, "x", 1), 0);
        HostString copy = h;
        EXPECT_NE(host_str_assign(&copy, "x", 1), 0);
        host_str_free(h);        // ignored
        host_str_set(h, nullptr, 0);  // ignored
        tallow_str_free(h);      // ignored
    }
}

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
    ASSERT_EQ(host_str_assign(&h, p + 2, 5), 0);  // shrink from inside
    EXPECT_EQ(v.text(), "23456");
    std::string longer(300, 'q');
    ASSERT_EQ(host_str_assign(&h, longer.data(), 300), 0);  // grow past the old capacity
    p = host_str_ptr(h);
    ASSERT_EQ(host_str_assign(&h, p + 1, 299), 0);
    EXPECT_EQ(v.text(), std::string(299, 'q'));
    EXPECT_EQ(h, v.h()) << "the variable keeps its handle";
}

TEST_F(HostStore, FreedVariableReadsEmptyAndCanBeAssignedAgain) {
    Var v("held");
    std::size_t alive = tallow_str_count();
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
    EXPECT_EQ(host_str_temp("x", 0), 0u) << "length 0 gives the null handle";
    HostString t = host_str_temp(nullptr, 4);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(text_of(t), std::string(4, '\0'));
    HostString u = host_str_temp("abc", 3);
    EXPECT_EQ(tallow_str_count(), before + 2);
    host_str_set(t, nullptr, 0);  // a temporary that will not be returned
    EXPECT_EQ(tallow_str_count(), before + 1);
    EXPECT_EQ(tallow_str_len(t), 0);
    EXPECT_EQ(take(u), "abc");
    EXPECT_EQ(tallow_str_count(), before);

    Var v("kept");
    host_str_set(v, nullptr, 0);  // on a variable it only empties it
    EXPECT_EQ(tallow_str_count(), before + 1);
    EXPECT_EQ(v.text(), "");
}

TEST_F(HostStore, HostNewMakesVariables) {
    HostString h = host_str_new("slot", 4);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(host::store_kind(h), host::Kind::Variable);
    HostString z = host_str_new(nullptr, 2);
    EXPECT_EQ(text_of(z), std::string(2, '\0'));
    EXPECT_EQ(take(h), "slot");
    tallow_str_free(z);
}

TEST_F(HostStore, RunsLieInOnePageTwoApart) {
    for (std::uint16_t count : std::initializer_list<std::uint16_t>{1, 2, 7, 300, 32768}) {
        SCOPED_TRACE(count);
        HostString first = tallow_str_run(count);
        ASSERT_NE(first, 0u);
        EXPECT_EQ(first & 1, 0u);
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
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    EXPECT_EQ(host_str_new_run(2), 0u);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST_F(HostStore, PagesOfLiveHandlesExist) {
    Var v("x");
    EXPECT_TRUE(host::store_page_exists(v));
    EXPECT_FALSE(host::store_page_exists(0));
    EXPECT_FALSE(host::store_page_exists(0x0000FFFEu));
    EXPECT_FALSE(host::store_page_exists(0xFFFF0000u));
}

TEST_F(HostStore, FreedHandlesAreNotReissuedAtOnce) {
    HostString old = tallow_str_new("a", 1);
    tallow_str_free(old);
    std::vector<HostString> fresh;
    for (int i = 0; i < 100; ++i) fresh.push_back(tallow_str_new("b", 1));
    for (HostString h : fresh) EXPECT_NE(h, old);
    EXPECT_EQ(tallow_str_len(old), 0);
    for (HostString h : fresh) tallow_str_free(h);
}

TEST_F(HostStore, ArrangedFailuresCountOnlyExportCalls) {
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
    EXPECT_EQ(v.text(), "v");
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    EXPECT_EQ(host_str_new("n", 1), 0u);
    tallow_fail_call(TALLOW_FAULT_STR_NEW, 1);
    tallow_fail_clear();
    HostString n = host_str_new("n", 1);
    EXPECT_NE(n, 0u);
    tallow_str_free(n);
}

TEST(HostStoreThreads, SeveralThreadsEachOnTheirOwnStrings) {
    std::size_t before = tallow_str_count();
    auto work = [](int seed) {
        std::vector<HostString> mine;
        for (int i = 0; i < 2000; ++i) {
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
    EXPECT_LE(host::store_page_count(), pages + 3);
    EXPECT_EQ(tallow_str_count(), before);
}

TEST(HostStoreGrowth, PagesTakenUpAgainNeverHandOutALiveSlot) {
    std::vector<HostString> alive;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 12000; ++i) {
            HostString run = tallow_str_run(3);
            ASSERT_NE(run, 0u);
            for (HostString k = 0; k < 3; ++k) {
                HostString h = run + 2 * k;
                std::string bytes = std::to_string(h);
                ASSERT_EQ(host_str_assign(&h, bytes.data(), static_cast<std::uint16_t>(bytes.size())), 0);
                if (i % 7 == 0 && k == 1) alive.push_back(h);
                else tallow_str_free(h);
            }
            HostString single = tallow_str_new("s", 1);
            if (i % 11 == 0) alive.push_back(single);
            else tallow_str_free(single);
        }
        for (HostString h : alive)
            ASSERT_EQ(test::text_of(h), h == 0 ? "" : (tallow_str_len(h) == 1 ? "s" : std::to_string(h)));
    }
    for (HostString h : alive) tallow_str_free(h);
}

}  // namespace
}  // namespace tallow
