// The record exports on the paths that only failures and edge inputs reach: walks that
// meet the record's end before the wanted item, paths that must take no block, slots of
// several strings whose handle is unusable, host-record cursors past the block's last
// byte, record strings measured past the longest host string, and result-code texts.
// Every test runs under LeakCheck: no string, block or data-segment lock survives a call.
#include <cstring>
#include <string>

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

using RecordFailurePaths = test::LeakCheck;

HostValue ref(const void *variable) { return reinterpret_cast<HostValue>(variable); }
std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// A handle whose page the store never makes: unusable in a string slot.
constexpr HostString kUnusable = 0xFFFE0000u;

// A run of `count` strings holding `texts`, ended when the test ends.
class StringRun {
public:
    explicit StringRun(std::initializer_list<std::string> texts)
        : first_(tallow_str_run(static_cast<std::uint16_t>(texts.size()))), count_(texts.size()) {
        std::uint32_t k = 0;
        for (const std::string &t : texts) EXPECT_EQ(tallow_str_assign(string(k++), t.data(), t.size()), 0);
    }
    ~StringRun() {
        for (std::uint32_t k = 0; k < count_; ++k) tallow_str_free(string(k));
    }
    StringRun(const StringRun &) = delete;
    StringRun &operator=(const StringRun &) = delete;
    HostString first() const { return first_; }
    HostString string(std::uint32_t k) const { return slot_string(first_, k); }

private:
    HostString first_;
    std::size_t count_;
};

int16_t store_all(void *host_record, const std::string &tmpl, HostString record) {
    Var t(tmpl);
    return SS_STOREALL(host_record, t, record);
}

int16_t fetch_all(const std::string &record, const std::string &tmpl, void *host_record) {
    Var r(record), t(tmpl);
    return SS_FETCHALL(r, t, host_record);
}

// A walk to a 16-bit item that meets the record's end before it: inside an entry that the
// walk passes over (502), or between entries (0, nothing stored or fetched).
struct ShortWalk {
    std::string tmpl, record;
    int16_t item;
    int16_t result;
};

TEST_F(RecordFailurePaths, WalksThatMeetTheRecordsEndBeforeTheWantedItem) {
    const ShortWalk cases[] = {
        {"R3%%", zeros(4), 4, 502},           // a run of three numbers crosses the end
        {"R3%R2%", zeros(4), 5, 502},
        {"A2#%", zeros(10), 3, 502},          // two doubles in 10 bytes
        {"R2%R2%", zeros(4), 4, 0},           // the record ends between the entries
        {"%&%", zeros(4), 3, 502},            // a single number crosses the end
        {"%&%", zeros(6), 3, 0},
        {"%$%", zeros(3), 3, 502},            // one byte is no length word
        {"%$%", zeros(4), 3, 0},
        {"R2$%", le16(1) + "A" + le16(5), 3, 502},  // a string of the entry runs past the end
        {"R2$%", le16(1) + "A" + le16(0), 3, 0},
    };
    for (const ShortWalk &c : cases) {
        SCOPED_TRACE('"' + c.tmpl + "\" item " + std::to_string(c.item) + " of " + std::to_string(c.record.size()));
        Var record(c.record), tmpl(c.tmpl), type("%");
        int16_t got = 0x5A5A;
        EXPECT_EQ(SS_FETCHITEM(record, tmpl, &c.item, type, ref(&got)), c.result);
        EXPECT_EQ(got, 0x5A5A) << "nothing fetched";
        int16_t value = 0x0102;
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &c.item, type, ref(&value)), c.result);
        EXPECT_EQ(record.text(), c.record) << "nothing stored";
    }
}

// A string fetch, a shrinking string store and a numeric store into a record that exists
// need no block: an arranged block or lock failure changes nothing for them.
TEST_F(RecordFailurePaths, ItemPathsThatTakeNoBlockIgnoreBlockFailures) {
    const std::string kRecord = le16(3) + "ABC" + le16(7);  // «$%»: "ABC", 7
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK}) {
        SCOPED_TRACE(fault);
        Var record(kRecord), tmpl("$%"), type("%"), got("old"), shorter("X");
        int16_t one = 1, two = 2, nine = 9;
        tallow_fail_call(fault, 1);
        EXPECT_EQ(SS_FETCHITEM(record, tmpl, &one, type, got.h()), 0);
        EXPECT_EQ(got.text(), "ABC");
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, type, ref(&nine)), 0);
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &one, type, shorter.h()), 0);
        EXPECT_EQ(record.text(), le16(1) + "X" + le16(9));
        tallow_fail_clear();
    }
}

// SS_FETCHALL copies even an empty record string into its buffer before the walk: when
// that buffer cannot be had the result is -3 and the host record is untouched.
TEST_F(RecordFailurePaths, FetchingAnEmptyRecordStillNeedsItsBuffer) {
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK}) {
        SCOPED_TRACE(fault);
        HostBlock block(8);
        block.put(0, le16(1) + le32(0));
        tallow_fail_call(fault, 1);
        EXPECT_EQ(fetch_all("", "%$", block.at(0)), -3);
        tallow_fail_clear();
        EXPECT_EQ(block.bytes(0, 6), le16(1) + le32(0));
    }
}

// A slot that stands for several strings and holds a handle of no page: the store refuses
// the whole record; the fetch gives -1 for each of the slot's strings, makes and frees
// nothing, leaves the slot's handle, and goes on with the entry's other slots.
TEST_F(RecordFailurePaths, SlotsOfSeveralStringsWithAnUnusableHandle) {
    StringRun live({"p", "q"});
    struct StoreCase {
        std::string tmpl;
        HostString first, second;
    } stores[] = {
        {"A2$", kUnusable, 0},
        {"R2A2$", live.first(), kUnusable},  // the slot before it is readable
        {"R2A2$", 0, kUnusable},
    };
    for (const StoreCase &c : stores) {
        SCOPED_TRACE(c.tmpl);
        HostBlock block(8);
        block.set_handle(0, c.first);
        block.set_handle(4, c.second);
        Var record("keep");
        EXPECT_EQ(store_all(block.at(0), c.tmpl, record), -1);
        EXPECT_EQ(record.text(), "keep");
    }

    struct FetchCase {
        std::string tmpl, record;
        std::string live0, live1;  // the live run in the entry's second slot, afterwards
    } fetches[] = {
        {"A2$", le16(1) + "x" + le16(1) + "y", "p", "q"},
        {"A2$", le16(0) + le16(0), "p", "q"},  // empty strings: nothing to free either
        {"R2A2$", le16(1) + "x" + le16(0) + le16(1) + "s" + le16(2) + "tt", "s", "tt"},
    };
    for (const FetchCase &c : fetches) {
        SCOPED_TRACE(c.tmpl + " of " + std::to_string(c.record.size()));
        ASSERT_EQ(tallow_str_assign(live.string(0), "p", 1), 0);
        ASSERT_EQ(tallow_str_assign(live.string(1), "q", 1), 0);
        HostBlock block(16);
        block.set_handle(0, kUnusable);
        block.set_handle(4, live.first());
        block.put(8, le16(5));
        const std::string before = block.all();
        std::size_t strings = tallow_str_count();
        EXPECT_EQ(fetch_all(c.record + le16(9), c.tmpl + "%", block.at(0)), -1);
        EXPECT_EQ(block.all(), before) << "slots keep their handles; the number behind the entry is not fetched";
        EXPECT_EQ(text_of(live.string(0)), c.live0);
        EXPECT_EQ(text_of(live.string(1)), c.live1);
        EXPECT_EQ(tallow_str_count(), strings) << "no string made";
    }
}

// The cursor check before each template character: after a run that ends with the
// block's last byte, any further character (an entry of no bytes, a prefix, a separator)
// gives -1 from both exports, as long as the fetch still has record bytes to read.
TEST_F(RecordFailurePaths, ACursorPastTheBlocksLastByteStopsBothWalks) {
    struct Case {
        std::string tmpl;
        std::size_t room;  // bytes from the host record to the end of the block
        int stored;
        std::string record;  // fetched
        int fetched;
    } cases[] = {
        {"%$*0", 2, -1, le16(7) + le16(0), -1},        // a field of width 0 past the end
        {"%R256A256%", 2, -1, le16(7) + le16(9), -1},  // an entry with no fields
        {"% ", 2, -1, le16(7) + le16(9), -1},
        {"%X", 2, -1, le16(7) + le16(9), -1},
        {"% ", 2, -1, le16(7), 0},                      // the fetch ends with the record first
        {"%$*0", 3, 0, le16(7) + le16(0), -1},         // in the block, but a fetched field must end below its last byte
        {"%$*0", 4, 0, le16(7) + le16(0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE('"' + c.tmpl + "\" in " + std::to_string(c.room));
        HostBlock block(16);
        block.put(16 - c.room, le16(1));
        Var record("keep");
        EXPECT_EQ(store_all(block.tail(c.room), c.tmpl, record), c.stored);
        EXPECT_EQ(record.text(), c.stored == 0 ? le16(1) + le16(0) : "keep");
        EXPECT_EQ(fetch_all(c.record, c.tmpl, block.tail(c.room)), c.fetched);
        EXPECT_EQ(block.bytes(16 - c.room, 2), le16(7)) << "the run before the check is fetched";
    }
}

// A record string longer than a host string holds is refused (-3) when the strings of
// one slot already pass that length, whatever follows them.
TEST_F(RecordFailurePaths, StringsOfOneSlotThatPassTheLongestRecordString) {
    StringRun big({std::string(40000, 'a'), std::string(40000, 'b'), "c"});
    HostBlock block(8);
    block.set_handle(0, big.first());
    Var record("keep");
    EXPECT_EQ(store_all(block.at(0), "A3$", record), -3);
    EXPECT_EQ(record.text(), "keep");
    ASSERT_EQ(tallow_str_assign(big.string(1), "b", 1), 0);
    ASSERT_EQ(store_all(block.at(0), "A3$", record), 0);
    EXPECT_EQ(record.text(), le16(40000) + std::string(40000, 'a') + le16(1) + "b" + le16(1) + "c");
}

TEST_F(RecordFailurePaths, ResultCodesAndTheirMeanings) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {0, "success"},
        {-3, "out of memory"},
        {502, "record string too short or damaged"},
        {3034, "nowhere to put the record string"},
        {1, "unknown result code"},
        {-4, "unknown result code"},
        {65536 + 502, "unknown result code"},  // not taken modulo 65536
    };
    for (const Case &c : cases) EXPECT_STREQ(tallow_result_text(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace tallow::record
