// Whole host records: SS_STOREALL packs a host record into a record string, SS_FETCHALL
// unpacks one into a host record. Host records live in blocks of tallow_block_new.
#include <cstring>
#include <string>
#include <vector>

#include "record/host_record.h"
#include "host_block.h"
#include "support.h"

namespace tallow::record {
namespace {

using test::HostBlock;
using test::le16;
using test::le32;
using test::text_of;
using test::Var;
using namespace std::string_literals;

using RecordWhole = test::LeakCheck;

int16_t store(void *host_record, const std::string &tmpl, HostString record) {
    Var t(tmpl);
    return SS_STOREALL(host_record, t, record);
}

int16_t fetch(const std::string &record, const std::string &tmpl, void *host_record) {
    Var r(record), t(tmpl);
    return SS_FETCHALL(r, t, host_record);
}

// Ends the `count` strings of a slot that a fetch filled with new strings.
void end_slot_strings(HostString first, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k) tallow_str_free(slot_string(first, k));
}

TEST_F(RecordWhole, StoresAndFetchesTheExampleRecord) {
    HostBlock block(11);  // exactly the host record: 7, "AB   ", a null slot
    block.put(0, le16(7) + "AB   " + le32(0));
    Var record("stale");
    ASSERT_EQ(store(block.at(0), "%$*5$", record), 0);
    EXPECT_EQ(record.text(), "\x07\x00\x02\x00" "AB\x00\x00"s);

    HostBlock into(32);  // 1, "XYZWV", a slot holding "old"
    Var old("old");
    into.put(0, le16(1) + "XYZWV" + le32(old));
    ASSERT_EQ(fetch(record.text(), "%$*5$", into.at(0)), 0);
    EXPECT_EQ(into.bytes(0, 11), le16(7) + "AB   " + le32(0)) << "the slot's string is freed and the slot nulled";
    EXPECT_EQ(old.text(), "");
}

TEST_F(RecordWhole, TemplateIntake) {
    struct Case {
        std::string tmpl;
        int stored, fetched;
        std::string record;  // after the store into a variable holding "keep"
        bool fills;          // the fetch writes the number
    } cases[] = {
        {"%" + std::string(254, ' '), 0, 0, "\x07\x00"s, true},
        {"%" + std::string(255, ' '), -1, -1, "keep", false},
        {"", -1, -1, "keep", false},
        {"%\0Q"s, 0, 0, "\x07\x00"s, true},  // the template ends at its zero byte
        {"\0%"s, 0, 0, "keep", false},         // no type code before it
        {" ", 0, 0, "keep", false},
        {"X12", 0, 0, "keep", false},
        {"R3", 0, 0, "keep", false},
        {"%R5", 0, 0, "\x07\x00"s, true},
        {"%Q", -1, 0, "keep", true},  // the fetch never reaches the Q
        {"% *", -1, 0, "keep", true},
        {"R2 %", -1, -1, "keep", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE('"' + c.tmpl + '"');
        HostBlock block(16);
        block.put(0, le16(7));
        Var record("keep");
        EXPECT_EQ(store(block.at(0), c.tmpl, record), c.stored);
        EXPECT_EQ(record.text(), c.record);
        block.put(0, le16(1));
        EXPECT_EQ(fetch("\x07\x00"s, c.tmpl, block.at(0)), c.fetched);
        EXPECT_EQ(block.bytes(0, 2), c.fills ? le16(7) : le16(1));
    }
    HostBlock block(4);
    Var record("keep");
    EXPECT_EQ(SS_STOREALL(block.at(0), 0, record), -1) << "the null handle has no bytes";
    EXPECT_EQ(SS_FETCHALL(record, 0, block.at(0)), -1);
    EXPECT_EQ(store(block.at(0), " ", 0), 0) << "no type code: nothing to store, even with no record";
}

TEST_F(RecordWhole, FaultsMetAfterTheRecordStringEndsAreNeverSeenByTheFetch) {
    HostBlock block(16);
    EXPECT_EQ(fetch(le16(7) + le16(8), "%Q%", block.at(0)), -1);
    EXPECT_EQ(block.bytes(0, 4), le16(7) + le16(0)) << "the runs before the fault are fetched";
}

TEST_F(RecordWhole, AddressesInNoLiveBlockAreUnusable) {
    HostBlock block(8);
    void *freed = tallow_block_new(8);
    tallow_block_free(freed);
    std::uint8_t local[8] = {};
    void *addresses[] = {nullptr, local, freed, block.at(0) + 8};
    for (void *address : addresses) {
        Var record("keep");
        tallow_fail_call(TALLOW_FAULT_MEM_ALLOC, 1);  // a buffer made before the check would fail first
        EXPECT_EQ(store(address, "%", record), 456);
        EXPECT_EQ(fetch(le16(7), "%", address), 456);
        tallow_fail_clear();
        EXPECT_EQ(record.text(), "keep");
    }
    EXPECT_EQ(store(nullptr, " ", 0), 456) << "checked before the template is walked";
}

TEST_F(RecordWhole, RecordsAtTheVeryEndOfABlock) {
    struct Case {
        std::string tmpl;
        std::size_t room;  // bytes from the host record to the end of the block
        int stored, fetched;
        std::string record;  // fetched
    } cases[] = {
        {"%", 2, 0, 0, le16(7)},
        {"&", 2, -1, -1, le16(7) + le16(7)},        // the run leaves the block
        {"R2%", 3, -1, -1, le16(7) + le16(7)},
        {"% ", 2, -1, 0, le16(7)},                  // past the last byte before a template character
        {"%X", 2, -1, 0, le16(7)},
        {"$", 4, 0, 0, le16(1) + "a"},
        {"R2$", 7, -1, -1, le16(1) + "a" + le16(0)},
        {"$*5", 5, 0, -1, le16(1) + "a"},           // a fetched field must end below the last byte
        {"$*5", 6, 0, -1, le16(1) + "a"},
        {"$*5", 7, 0, 0, le16(1) + "a"},
        {"$*0", 1, 0, -1, le16(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl + " in " + std::to_string(c.room));
        HostBlock block(16);
        std::string before = block.all();
        Var record("keep");
        EXPECT_EQ(store(block.tail(c.room), c.tmpl, record), c.stored);
        if (c.stored != 0) {
            EXPECT_EQ(record.text(), "keep");
        }
        EXPECT_EQ(fetch(c.record, c.tmpl, block.tail(c.room)), c.fetched);
        if (c.fetched != 0) {
            EXPECT_EQ(block.all(), before) << "a run that does not fit is not touched";
        }
        if (c.tmpl == "$") tallow_str_free(block.handle(12));
    }

    // Fixed-length fields are checked one by one: those before the failing one are fetched.
    HostBlock block(16);
    EXPECT_EQ(store(block.tail(9), "R2$*5", Var()), -1);
    EXPECT_EQ(fetch(le16(1) + "a" + le16(1) + "b", "R2$*5", block.tail(9)), -1);
    EXPECT_EQ(block.bytes(7, 9), "a    "s + std::string(4, '\0'));
}

// Neighbouring numeric entries are packed as one run of bytes; the host record's end
// still counts before every template character, an entry without items included.
TEST_F(RecordWhole, NeighbouringNumbersAtTheEndOfABlock) {
    struct Case {
        std::string tmpl;
        std::size_t room;
        int stored;
        std::size_t bytes;  // of the record string made
    } cases[] = {
        {"%&", 6, 0, 6},
        {"%&", 5, -1, 0},
        {"%& ", 6, -1, 0},
        {"%,&,#", 14, 0, 14},
        {"%%R256A256%", 4, -1, 0},   // the wrapped entry's character comes after the end
        {"%R256A256%%", 4, 0, 4},
        {"R256A256%%%", 4, 0, 4},
        {"%%R256A256%", 5, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl + " in " + std::to_string(c.room));
        HostBlock block(16);
        for (std::size_t i = 0; i < 16; ++i) block.put(i, std::string(1, static_cast<char>('a' + i)));
        Var record("keep");
        EXPECT_EQ(store(block.tail(c.room), c.tmpl, record), c.stored);
        EXPECT_EQ(record.text(), c.stored == 0 ? block.bytes(16 - c.room, c.bytes) : "keep");
    }
}

TEST_F(RecordWhole, FixedFieldsLoseTheirTrailingSpacesAndGetThemBack) {
    struct Case {
        std::string field, stored;
    } cases[] = {
        {"  A  ", le16(3) + "  A"}, {"     ", le16(0)}, {"ABCDE", le16(5) + "ABCDE"},
        {"A B  ", le16(3) + "A B"}, {"\0\0  \0"s, le16(5) + "\0\0  \0"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        HostBlock block(16);
        block.put(0, c.field);
        Var record;
        ASSERT_EQ(store(block.at(0), "$*5", record), 0);
        EXPECT_EQ(record.text(), c.stored);
        block.put(0, "xxxxx");
        ASSERT_EQ(fetch(record.text(), "$*5", block.at(0)), 0);
        EXPECT_EQ(block.bytes(0, 5), c.field);
    }
    HostBlock block(16);
    block.put(0, "xxxxx");
    EXPECT_EQ(fetch(le16(6) + "ABCDEF", "$*5", block.at(0)), -2) << "a text longer than its field";
    EXPECT_EQ(block.bytes(0, 5), "     ");
}

TEST_F(RecordWhole, RecordStringsThatRunOut) {
    struct Case {
        std::string tmpl, record;
        int result;
        std::string host;  // the host record afterwards
    };
    Var old("old");
    std::string slot = le32(old);
    const Case cases[] = {
        {"%$*5$", le16(7), 0, le16(7) + "XYZWV" + slot},                        // bytes used up
        {"%$*5$", le16(7) + "\0"s, -2, le16(7) + "     " + slot},             // inside a length word
        {"%$*5$", le16(7) + le16(3) + "A", -2, le16(7) + "     " + slot},     // inside a fixed text
        {"%$*5$", le16(7) + le16(2) + "AB" + "\0"s, 503, le16(7) + "AB   " + slot},
        {"%$*5$", le16(7) + le16(2) + "AB" + le16(5) + "A", 504, le16(7) + "AB   " + slot},
        {"R2%$*5$", le16(7) + "\x09"s, -2, le16(7) + le16(1) + "XYZWV"},      // inside a number
        {"&$*5$", le16(7) + "\x09"s, -2, le16(1) + "\0\0XYZWV"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl + " " + std::to_string(c.record.size()));
        HostBlock block(32);
        block.put(0, le16(1) + (c.tmpl[0] == 'R' ? le16(1) : c.tmpl[0] == '&' ? "\0\0"s : ""s) + "XYZWV" + slot);
        EXPECT_EQ(fetch(c.record, c.tmpl, block.at(0)), c.result);
        EXPECT_EQ(block.bytes(0, c.host.size()), c.host);
        EXPECT_EQ(old.text(), "old");
    }
}

TEST_F(RecordWhole, EmptyRecordStringsChangeNothing) {
    HostBlock block(16);
    block.put(0, le16(1) + le32(0));
    Var empty;
    EXPECT_EQ(SS_FETCHALL(0, Var("%$"), block.at(0)), 0);
    EXPECT_EQ(SS_FETCHALL(empty, Var("%$"), block.at(0)), 0);
    EXPECT_EQ(SS_FETCHALL(empty, Var("%Q"), block.at(0)), 0) << "no character is examined";
    EXPECT_EQ(block.bytes(0, 6), le16(1) + le32(0));
    EXPECT_EQ(SS_FETCHALL(empty, Var("%"), nullptr), 456);
    EXPECT_EQ(store(block.at(0), "%", 0), 3034) << "no variable to receive the record string";
}

TEST_F(RecordWhole, SlotsOfOneString) {
    Var filled("text"), empty;
    HostString unusable[] = {0x00000002u, 0xFFFE0000u};
    struct StoreCase {
        HostString h;
        int result;
        std::string record;
    } stores[] = {
        {0, 0, le16(0)}, {empty, 0, le16(0)}, {filled, 0, le16(4) + "text"},
        {unusable[0], -1, "keep"}, {unusable[1], -1, "keep"},
    };
    for (const StoreCase &c : stores) {
        SCOPED_TRACE(c.h);
        HostBlock block(4);
        block.set_handle(0, c.h);
        Var record("keep");
        EXPECT_EQ(store(block.at(0), "$", record), c.result);
        EXPECT_EQ(record.text(), c.record);
    }

    // Fetched into a slot: replaced in place, made new, freed, or refused.
    Var old("old");
    HostString ended = tallow_str_new("x", 1);
    tallow_str_free(ended);
    struct FetchCase {
        HostString h;
        std::string text;
        int result;
        bool slot_kept;  // else nulled, or holding a new string
    } fetches[] = {
        {old, "new", 0, true},          {0, "new", 0, false},          {0, "", 0, true},
        {unusable[0], "x", -1, true},   {unusable[1], "", -1, false},  {ended, "x", -3, true},
        {old, "", 0, false},
    };
    for (const FetchCase &c : fetches) {
        SCOPED_TRACE(std::to_string(c.h) + " <- " + c.text);
        HostBlock block(4);
        block.set_handle(0, c.h);
        std::size_t strings = tallow_str_count();
        EXPECT_EQ(fetch(le16(static_cast<unsigned>(c.text.size())) + c.text, "$", block.at(0)), c.result);
        HostString now = block.handle(0);
        if (c.slot_kept) {
            EXPECT_EQ(now, c.h);
        } else if (c.h != 0) {
            EXPECT_EQ(now, 0u);
        }
        if (c.h == 0 && !c.text.empty()) {
            EXPECT_EQ(tallow_str_count(), strings + 1) << "the new string is the program's";
            EXPECT_EQ(text_of(now), c.text);
            tallow_str_free(now);
        } else {
            EXPECT_EQ(tallow_str_count(), strings);
        }
        if (c.h == old.h()) {
            EXPECT_EQ(old.text(), c.text);
        }
    }
}

TEST_F(RecordWhole, SlotsOfSeveralStringsKeepTheirStringsApart) {
    HostString run = tallow_str_run(3);
    ASSERT_EQ(tallow_str_assign(slot_string(run, 0), "a", 1), 0);
    ASSERT_EQ(tallow_str_assign(slot_string(run, 2), "ccc", 3), 0);
    HostBlock block(8);
    block.set_handle(0, run);
    Var record;
    ASSERT_EQ(store(block.at(0), "A3$", record), 0);
    EXPECT_EQ(record.text(), le16(1) + "a" + le16(0) + le16(3) + "ccc");
    ASSERT_EQ(store(block.at(4), "A3$", record), 0) << "a null slot: three empty strings";
    EXPECT_EQ(record.text(), le16(0) + le16(0) + le16(0));

    // Into the run: each string replaced in place, the empty one emptied; the slot keeps its handle.
    std::size_t strings = tallow_str_count();
    ASSERT_EQ(fetch(le16(0) + le16(1) + "y" + le16(2) + "zz", "A3$", block.at(0)), 0);
    EXPECT_EQ(block.handle(0), run);
    EXPECT_EQ(text_of(slot_string(run, 0)), "");
    EXPECT_EQ(text_of(slot_string(run, 1)), "y");
    EXPECT_EQ(text_of(slot_string(run, 2)), "zz");
    EXPECT_EQ(tallow_str_count(), strings);

    // Into a null slot: a new run of three, 2 apart in one page, when any string has text.
    ASSERT_EQ(fetch(le16(0) + le16(0) + le16(0), "A3$", block.at(4)), 0);
    EXPECT_EQ(block.handle(4), 0u) << "all empty: the slot stays null";
    ASSERT_EQ(fetch(le16(0) + le16(1) + "y" + le16(0), "A3$", block.at(4)), 0);
    HostString made = block.handle(4);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(tallow_str_count(), strings + 3);
    EXPECT_EQ(text_of(slot_string(made, 0)), "");
    EXPECT_EQ(text_of(slot_string(made, 1)), "y");
    EXPECT_EQ(text_of(slot_string(made, 2)), "");
    ASSERT_EQ(store(block.at(0), "R2A3$", record), 0) << "both slots read back";
    EXPECT_EQ(record.text(), le16(0) + le16(1) + "y" + le16(2) + "zz" + le16(0) + le16(1) + "y" + le16(0));
    end_slot_strings(made, 3);
    end_slot_strings(run, 3);
}

// A slot may hold a handle that names no string when the fetch begins (never issued,
// or ended), which the store may then issue for a string the fetch makes for an earlier
// null slot. The later slot's handle must still act as the no-string handle it was, not
// overwrite or free that new string through a second slot. The handle the store will
// issue next is learnt from the last two it issued; the test checks that guess.
TEST_F(RecordWhole, AStaleSlotHandleNeverReachesAStringTheFetchMade) {
    auto next_handle = [] {
        HostString a = tallow_str_new(nullptr, 0), b = tallow_str_new(nullptr, 0);
        HostString next = b + (b - a);
        tallow_str_free(a);
        tallow_str_free(b);
        return next;
    };
    struct Case {
        const char *tmpl;
        std::string record;
        std::size_t stale_at;  // offset of the slot given the stale handle
        unsigned stale_k;      // it names string k of the string(s) made for slot 0
        int result;
        std::vector<std::string> made;  // the strings made for slot 0, afterwards
    } cases[] = {
        {"$$", le16(1) + "A" + le16(1) + "B", 4, 0, -3, {"A"}},
        {"$$", le16(1) + "A" + le16(0), 4, 0, 0, {"A"}},
        {"A2$A2$", le16(1) + "x" + le16(1) + "y" + le16(1) + "p" + le16(1) + "q", 4, 1, -3, {"x", "y"}},
        {"A2$A2$", le16(1) + "x" + le16(1) + "y" + le16(0) + le16(0), 4, 1, 0, {"x", "y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tmpl);
        HostBlock block(16);
        Var record(c.record), tmpl(c.tmpl);
        HostString predicted = next_handle();
        block.set_handle(c.stale_at, slot_string(predicted, c.stale_k));
        EXPECT_EQ(SS_FETCHALL(record, tmpl, block.at(0)), c.result);
        HostString made = block.handle(0);
        ASSERT_EQ(made, predicted) << "the store issued another handle than the test arranged for";
        for (std::size_t k = 0; k < c.made.size(); ++k)
            EXPECT_EQ(text_of(slot_string(made, static_cast<std::uint32_t>(k))), c.made[k]) << "string " << k;
        end_slot_strings(made, static_cast<std::uint32_t>(c.made.size()));
    }
}

TEST_F(RecordWhole, AFailingItemDoesNotEndItsEntry) {
    Var second("b");
    HostBlock block(16);
    block.set_handle(0, 0x00000002u);  // unusable
    block.set_handle(4, second);
    block.put(8, le16(9));
    EXPECT_EQ(fetch(le16(1) + "A" + le16(1) + "B" + le16(5), "R2$%", block.at(0)), -1);
    EXPECT_EQ(second.text(), "B") << "the next slot of the entry is fetched";
    EXPECT_EQ(block.bytes(8, 2), le16(9)) << "the walk ends after the entry";

    // A string that runs past the record puts the read position out of step: the rest of
    // the entry keeps its contents rather than receive bytes from inside that string.
    block.set_handle(0, 0);
    EXPECT_EQ(fetch(le16(4) + le16(1) + "C", "R2$", block.at(0)), 504);
    EXPECT_EQ(second.text(), "B");
    EXPECT_EQ(block.handle(0), 0u);
}

TEST_F(RecordWhole, RecordStringsUpToTheLongestHostString) {
    HostBlock block(8);
    Var big(std::string(65533, 'z'));
    block.set_handle(0, big);
    Var record("keep");
    ASSERT_EQ(store(block.at(0), "$", record), 0);
    EXPECT_EQ(tallow_str_len(record), 65535);
    HostBlock into(8);
    ASSERT_EQ(SS_FETCHALL(record, Var("$"), into.at(0)), 0);
    EXPECT_EQ(text_of(into.handle(0)), big.text());
    tallow_str_free(into.handle(0));

    big.set(std::string(65534, 'z'));
    record.set("keep");
    EXPECT_EQ(store(block.at(0), "$", record), -3) << "one byte more than a host string holds";
    EXPECT_EQ(record.text(), "keep");
    EXPECT_EQ(store(block.at(4), "A32768$", record), -3);
    EXPECT_EQ(record.text(), "keep");
    ASSERT_EQ(store(block.at(4), "A32767$", record), 0);
    EXPECT_EQ(tallow_str_len(record), 65534);
}

TEST_F(RecordWhole, CountsThatWrapToZeroHaveNoFieldsEitherWay) {
    HostBlock block(8);
    block.put(0, le16(9));
    Var record("keep");
    ASSERT_EQ(store(block.at(0), "R256A256%", record), 0);
    EXPECT_EQ(record.text(), "keep") << "nothing to store";
    ASSERT_EQ(store(block.at(0), "R256A256%%", record), 0);
    EXPECT_EQ(record.text(), le16(9));
    block.put(0, le16(1));
    ASSERT_EQ(fetch(record.text(), "R256A256%%", block.at(0)), 0);
    EXPECT_EQ(block.bytes(0, 2), le16(9));
}

// Every failure of a service that SS_STOREALL calls: -3, and nothing changed.
TEST_F(RecordWhole, StoreFailuresChangeNothing) {
    Var p("p");
    HostString run = tallow_str_run(2);
    ASSERT_EQ(tallow_str_assign(run, "q", 1), 0);
    HostBlock block(32);
    block.put(0, le16(7) + "ab " + le32(p) + le32(0) + le32(run));
    const std::string tmpl = "%$*3R2$A2$";
    const std::string packed = le16(7) + le16(2) + "ab" + le16(1) + "p" + le16(0) + le16(1) + "q" + le16(0);
    struct Case {
        TallowFault service;
        unsigned nth;
    } cases[] = {{TALLOW_FAULT_MEM_ALLOC, 1}, {TALLOW_FAULT_MEM_LOCK, 1}, {TALLOW_FAULT_MEM_LOCK, 2},
                 {TALLOW_FAULT_STR_ASSIGN, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.service) + " #" + std::to_string(c.nth));
        Var record("keep");
        std::string before = block.all();
        tallow_fail_call(c.service, c.nth);
        EXPECT_EQ(store(block.at(0), tmpl, record), -3);
        tallow_fail_clear();
        EXPECT_EQ(record.text(), "keep");
        EXPECT_EQ(block.all(), before);
        EXPECT_EQ(platform::segment_lock_depth(), 0);
    }
    Var record;
    tallow_fail_call(TALLOW_FAULT_MEM_LOCK, 3);
    ASSERT_EQ(store(block.at(0), tmpl, record), 0) << "two locks in all";
    EXPECT_EQ(record.text(), packed);
    end_slot_strings(run, 2);
}

// Every failure of a service that SS_FETCHALL calls: the result, and which runs were
// fetched. The host record: 1, "zzz", a null slot and one holding "v", a null A2 slot.
TEST_F(RecordWhole, FetchFailuresAndWhatTheyChange) {
    const std::string tmpl = "%$*3R2$A2$";
    const std::string packed = le16(7) + le16(2) + "ab" + le16(4) + "new1" + le16(2) + "v2" + le16(1) + "x" + le16(1) + "y";
    struct Case {
        TallowFault service;
        unsigned nth;
        int result;
        std::string first, second;  // the R2$ slots' strings afterwards ("-": the slot is null)
        std::string run0, run1;     // the A2$ slot's strings ("-": the slot is null)
    } cases[] = {
        {TALLOW_FAULT_MEM_ALLOC, 1, -3, "-", "v", "-", "-"},
        {TALLOW_FAULT_MEM_LOCK, 1, -3, "-", "v", "-", "-"},
        {TALLOW_FAULT_MEM_LOCK, 2, -3, "-", "v", "-", "-"},
        {TALLOW_FAULT_STR_NEW, 1, -3, "-", "v2", "-", "-"},      // the entry goes on, the walk ends after it
        {TALLOW_FAULT_STR_NEW, 2, -3, "new1", "v2", "-", "-"},   // no run for the A2 slot
        {TALLOW_FAULT_STR_ASSIGN, 1, -3, "new1", "v", "-", "-"},
        {TALLOW_FAULT_STR_ASSIGN, 2, -3, "new1", "v2", "", "y"},
        {TALLOW_FAULT_STR_ASSIGN, 3, -3, "new1", "v2", "x", ""},
        {TALLOW_FAULT_STR_ASSIGN, 4, 0, "new1", "v2", "x", "y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.service) + " #" + std::to_string(c.nth));
        Var v("v");
        HostBlock block(32);
        const std::string host = le16(1) + "zzz" + le32(0) + le32(v) + le32(0);
        block.put(0, host);
        std::size_t strings = tallow_str_count();
        tallow_fail_call(c.service, c.nth);
        EXPECT_EQ(fetch(packed, tmpl, block.at(0)), c.result);
        tallow_fail_clear();
        EXPECT_EQ(platform::segment_lock_depth(), 0);

        bool walked = c.service != TALLOW_FAULT_MEM_ALLOC && c.service != TALLOW_FAULT_MEM_LOCK;
        EXPECT_EQ(block.bytes(0, 5), walked ? le16(7) + "ab " : host.substr(0, 5));
        HostString first = block.handle(5), run = block.handle(13);
        EXPECT_EQ(first == 0 ? "-" : text_of(first), c.first);
        EXPECT_EQ(block.handle(9), v.h());
        EXPECT_EQ(v.text(), c.second);
        EXPECT_EQ(run == 0 ? "-" : text_of(slot_string(run, 0)), c.run0);
        EXPECT_EQ(run == 0 ? "-" : text_of(slot_string(run, 1)), c.run1);
        EXPECT_EQ(tallow_str_count(), strings + (first != 0) + (run != 0 ? 2 : 0)) << "only strings put into slots";
        tallow_str_free(first);
        if (run != 0) end_slot_strings(run, 2);
    }
}

}  // namespace
}  // namespace tallow::record
