// Storing and fetching one item of a record string: SS_STOREITEM and SS_FETCHITEM.
#include <array>
#include <cstring>
#include <string>

#include "record/kernels/template_reader.h"
#include "support.h"

namespace tallow {
namespace {

using test::Var;
using namespace std::string_literals;

using RecordItem = test::LeakCheck;

// The value parameter of the item calls carries either the address of a number or a string handle,
// so numeric tests pass an address through this cast. Nothing is copied here: the variable must
// still exist when the call runs.
HostValue ref(const void *variable) { return reinterpret_cast<HostValue>(variable); }

// Stores `value` as string item `item` of `record`.
int16_t store_string(const Var &record, const Var &tmpl, int16_t item, const std::string &value) {
    // The type variable stays empty because a string item is stored whatever its type code says;
    // StringItemsIgnoreTheTypeCode checks that.
    Var v(value), type;
    return SS_STOREITEM(record, tmpl, &item, type, v.h());
}

// Fetches string item `item` of `record` into *out (left as it was unless fetched).
int16_t fetch_string(const Var &record, const Var &tmpl, int16_t item, std::string *out) {
    // The variable starts with the text of *out, so when the call delivers nothing, reading it
    // back gives the caller the old text. Callers seed *out with a marker and can then tell an
    // empty string that was fetched from no fetch at all.
    Var v(*out), type;
    int16_t result = SS_FETCHITEM(record, tmpl, &item, type, v.h());
    *out = v.text();
    return result;
}

// A 16-bit integer item fetched from `record`, or -12345 when nothing was fetched.
int fetch_int16(const Var &record, const Var &tmpl, int16_t item) {
    // The result code is dropped, so this marker is the one sign that nothing arrived. An item
    // that really holds -12345 would look the same.
    int16_t value = -12345;
    Var type("%");
    SS_FETCHITEM(record, tmpl, &item, type, ref(&value));
    return value;
}

// Compares two byte strings; a failure shows them whole when short, else their lengths
// and the first offset where they differ.
::testing::AssertionResult same_bytes(const std::string &got, const std::string &want) {
    if (got == want) return ::testing::AssertionSuccess();
    if (got.size() <= 64 && want.size() <= 64)
        return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " != " << ::testing::PrintToString(want);
    // If one string is the beginning of the other, the loop stops at the shorter length, and that
    // is the offset reported.
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes != " << want.size() << " bytes, first difference at "
                                         << at;
}

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// A record string of `n` bytes, each holding the low byte of its offset.
std::string counting(std::size_t n) {
    std::string s(n, '\0');
    // The cast wraps every 256 bytes, so offsets 1 and 257 both hold 1. A shift of the bytes by
    // anything but a multiple of 256 therefore shows up in a comparison, which a run of zeros
    // would hide.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i);
    return s;
}

// One walk to a numeric item, made both by a fetch and by a store.
struct WalkCase {
    // The expectation has two independent parts: a result of 0 with an offset of -1 means that the
    // call succeeds although the walk found no such item.
    std::string tmpl, record;
    int16_t item;
    std::string type_code;
    int16_t result;
    int offset;  // where the item lies when it is copied; -1 when nothing is copied
};

// The items lie at offsets 0, 2 and 6: a 16-bit number, a 32-bit number and the length word of an
// empty string. The s suffix is needed because a plain literal would end at its first zero byte.
const std::string k8 = "\x01\x00\x02\x00\x00\x00\x00\x00"s;  // «%&$»: 1, 2, ""
// The literal is split before ABC because a hex escape takes in every hex digit that follows, and
// A, B and C are hex digits. The length word and three characters take 5 bytes, so the number lies
// at offset 5.
const std::string kStr = "\x03\x00"s "ABC\x07\x00"s;         // «$%»: "ABC", 7

// An item's offset is the sum of what lies before it. In «A2$&» the empty string takes 2 bytes and
// "Z" takes 3, so the number is at 5. Whether a short record gives 0 or 502 depends on where it
// ends: with 32766 bytes, item 16384 of «R16383%%» meets the end exactly between two entries (0),
// but in «R65535%» the same offset is inside an entry (502). The table copies k8 and kStr while it
// is initialised, so it must stay below them.
const WalkCase kWalks[] = {
    {"%&$", k8, 1, "%", 0, 0},
    {"%&$", k8, 2, "&", 0, 2},
    {"%&$", k8, 2, "&xyz", 0, 2},  // only the first byte names the type
    {"%&$", k8, 2, "%", -2, -1},
    {"%&$", k8, 2, "", -2, -1},
    {"%&$", k8, 0, "%", 0, -1},
    {"%&$", k8, -1, "%", 0, -1},
    {"%&$", k8, 4, "%", 0, -1},  // the template ends first
    {"%?%", zeros(4), 2, "%", 0, -1},  // the walk stops at the bad character
    {"%%%", zeros(4), 3, "%", 0, -1},  // the record ends between entries
    {"R3%", zeros(4), 3, "%", 502, -1},  // ... or inside one
    {"R3%", zeros(4), 2, "%", 0, 2},
    {"%&", zeros(5), 2, "&", 502, -1},
    {"%&", zeros(5), 1, "%", 0, 0},
    {"%", zeros(3), 1, "%", 0, 0},  // bytes behind the template's items are left alone
    {"$%", kStr, 2, "%", 0, 5},
    {"$%", "\x09\x00"s "ABC\x07\x00"s, 2, "%", 502, -1},  // a string runs past the record
    {"$%", "\x03\x00"s "ABC\x07"s, 2, "%", 502, -1},
    {"$R3%", zeros(6), 3, "%", 0, 4},
    {"$R3%", zeros(6), 4, "%", 502, -1},
    {"R100$%", zeros(5), 5, "%", 502, -1},  // one byte is no length word
    {"A2$&", "\x00\x00\x01\x00Z"s + zeros(4), 3, "&", 0, 5},
    {"R2 %", zeros(4), 1, "%", 0, -1},  // a separator while a number is pending
    {"%R2 %", zeros(4), 1, "%", 0, 0},
    {"%R2 %", zeros(4), 2, "%", 0, -1},
    {"R256A256%%", zeros(2), 1, "%", 0, 0},  // an entry whose count wraps to 0 has no items
    {"x5, r2%", zeros(4), 2, "%", 0, 2},
    {"R0 A %,%", zeros(4), 2, "%", 0, 2},  // R0 and A leave no number pending
    {"%!#@", counting(22), 2, "!", 0, 2},
    {"%!#@", counting(22), 3, "#", 0, 6},
    {"%!#@", counting(22), 4, "@", 0, 14},
    {"%!#@", counting(22), 4, "#", -2, -1},
    {"", zeros(4), 1, "%", 0, -1},
    {"R16383%", counting(32766), 16383, "%", 0, 32764},
    {"R65535%", counting(32766), 16384, "%", 502, -1},
    {"R16383%&", counting(32767), 16384, "&", 502, -1},
    {"R16383%%", counting(32767), 16384, "%", 502, -1},
    {"R16383%%", counting(32766), 16384, "%", 0, -1},
    {"%", counting(32767), 1, "%", 0, 0},
    {"%", counting(32768), 1, "%", 502, -1},  // 32768 bytes: nothing is read
    {"", counting(32768), 1, "%", 502, -1},
    {"$", counting(65535), 1, "$", 502, -1},
};

TEST_F(RecordItem, NumericItemsAreFetchedAndStoredInPlace) {
    for (const WalkCase &c : kWalks) {
        SCOPED_TRACE('"' + c.tmpl + "\" item " + std::to_string(c.item) + " type " + c.type_code);
        Var record(c.record), tmpl(c.tmpl), type(c.type_code);
        // The size is looked up only when an item is copied. The cases with an empty or wrong type
        // code have offset -1 and expect zero bytes.
        std::size_t size = c.offset < 0 ? 0 : record::item_size(static_cast<std::uint8_t>(c.type_code[0]));

        std::array<char, 8> got;
        // Eight bytes hold the largest item in the table. The filler shows both kinds of error:
        // bytes written when nothing should be fetched, and bytes written past the item, such as a
        // third byte for a "%".
        got.fill('\xEE');
        // The fetch has to come before the store, which overwrites the item that the fetch is
        // compared with.
        EXPECT_EQ(SS_FETCHITEM(record, tmpl, &c.item, type, ref(got.data())), c.result);
        std::string expected_got = c.record.substr(c.offset < 0 ? 0 : static_cast<std::size_t>(c.offset), size);
        EXPECT_EQ(std::string(got.data(), 8), expected_got + std::string(8 - size, '\xEE'));
        EXPECT_TRUE(same_bytes(record.text(), c.record)) << "a fetch only reads";

        // All eight bytes differ, so a store that takes too many bytes, or takes them in another
        // order, changes the record in a way the comparison sees. For a "%" only A1 and A2 may
        // arrive.
        const char source[8] = {'\xA1', '\xA2', '\xA3', '\xA4', '\xA5', '\xA6', '\xA7', '\xA8'};
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &c.item, type, ref(source)), c.result);
        std::string expected = c.record;
        if (c.offset >= 0) expected.replace(static_cast<std::size_t>(c.offset), size, source, size);
        EXPECT_TRUE(same_bytes(record.text(), expected));
    }
}

struct StringStoreCase {
    std::string tmpl, record;
    int16_t item;
    std::string value;
    int16_t result;
    std::string after;
};

TEST_F(RecordItem, StringItemsGrowAndShrinkTheRecord) {
    // The length words of the two strings are at offsets 2 and 7 and the last number is at 11. A
    // change to either string has to move everything behind it.
    const std::string middle = "\x01\x00"s "\x03\x00"s "ABC" "\x02\x00"s "YZ" "\x07\x00"s;  // «%$$%»
    // Storing "WXYZ" over "ABC" makes the 7-byte record 8 bytes long, with the number moved from
    // offset 5 to 6. The last case shows that bytes which belong to no template item move too:
    // 32766 bytes shrink to 32764, and the 32762 behind the string survive.
    const StringStoreCase cases[] = {
        {"$%", kStr, 1, "XY", 0, "\x02\x00"s "XY\x07\x00"s},
        {"$%", kStr, 1, "WXYZ", 0, "\x04\x00"s "WXYZ\x07\x00"s},
        {"$%", kStr, 1, "PQR", 0, "\x03\x00"s "PQR\x07\x00"s},
        {"$%", kStr, 1, "", 0, "\x00\x00\x07\x00"s},
        {"%$$%", middle, 2, "Q", 0, "\x01\x00\x01\x00"s "Q\x02\x00"s "YZ\x07\x00"s},
        {"%$$%", middle, 2, "LMNOP", 0, "\x01\x00\x05\x00"s "LMNOP\x02\x00"s "YZ\x07\x00"s},
        {"%$$%", middle, 3, "", 0, "\x01\x00\x03\x00"s "ABC\x00\x00\x07\x00"s},
        {"%$$%", middle, 3, "\x00\xff\x00"s, 0, "\x01\x00\x03\x00"s "ABC\x03\x00\x00\xff\x00\x07\x00"s},
        {"%A2$%", middle, 3, "YZ!", 0, "\x01\x00\x03\x00"s "ABC\x03\x00"s "YZ!\x07\x00"s},
        {"%$", "\x01\x00\x02\x00"s "AB", 2, "ABCD", 0, "\x01\x00\x04\x00"s "ABCD"},
        {"%$", "\x01\x00\x02\x00"s "AB", 2, "", 0, "\x01\x00\x00\x00"s},
        {"$*5", zeros(2), 1, "ABCDEFGH", 0, "\x08\x00"s "ABCDEFGH"},  // the width is not enforced
        {"%$", zeros(2), 2, "AB", 0, zeros(2)},  // the record ends before the item
        {"$%", "\x09\x00"s "ABC\x07\x00"s, 1, "X", 502, "\x09\x00"s "ABC\x07\x00"s},
        {"$", "\x02\x00"s "AB" + counting(32762), 1, "", 0, "\x00\x00"s + counting(32762)},
    };
    for (const StringStoreCase &c : cases) {
        SCOPED_TRACE('"' + c.tmpl + "\" item " + std::to_string(c.item) + " <- \"" + c.value + '"');
        Var record(c.record), tmpl(c.tmpl);
        EXPECT_EQ(store_string(record, tmpl, c.item, c.value), c.result);
        EXPECT_TRUE(same_bytes(record.text(), c.after));
        // A refused store, or one whose item the record does not reach, leaves nothing to read
        // back.
        if (c.result != 0 || c.after == c.record) continue;
        // Several cases store an empty string. With this marker, a fetch that delivers the empty
        // string differs from one that leaves the variable alone.
        std::string back = "untouched";
        EXPECT_EQ(fetch_string(record, tmpl, c.item, &back), 0);
        EXPECT_EQ(back, c.value) << "fetched back byte for byte";
    }
}

TEST_F(RecordItem, StringItemsIgnoreTheTypeCode) {
    Var record(kStr), tmpl("$%"), empty, percent("%"), v("HI");
    int16_t one = 1;
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &one, empty, v.h()), 0);
    EXPECT_TRUE(same_bytes(record.text(), "\x02\x00"s "HI\x07\x00"s));
    Var got;
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &one, percent, got.h()), 0);
    EXPECT_TRUE(same_bytes(got.text(), "HI"));
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &one, percent, 0), 0) << "the null handle is the empty string";
    EXPECT_TRUE(same_bytes(record.text(), "\x00\x00\x07\x00"s));
}

TEST_F(RecordItem, FetchingAnEmptyStringEmptiesTheVariable) {
    Var record("\x00\x00\x07\x00"s), tmpl("$%"), type, got("old");
    int16_t one = 1;
    std::size_t strings = tallow_str_count();
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &one, type, got.h()), 0);
    EXPECT_EQ(tallow_str_len(got), 0);
    EXPECT_EQ(tallow_str_count(), strings) << "the variable stays; only its bytes go";
    // A null handle is accepted here because the item is empty. With text in the item the same
    // call gives -3, as the next test shows.
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &one, type, 0), 0) << "nothing to deliver, nowhere to put it";
}

TEST_F(RecordItem, ANullHandleHasNoVariableToReceiveTheString) {
    Var tmpl("$%"), type, record(kStr);
    int16_t one = 1;
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &one, type, 0), -3);
    Var v("AB");
    // A null record handle counts as an empty record, for which a store first builds the
    // template's empty record. There is no variable to hold it, so the call fails before the value
    // matters; the numeric store below fails the same way.
    EXPECT_EQ(SS_STOREITEM(0, tmpl, &one, type, v.h()), -3) << "the empty record has nowhere to go";
    int16_t n = 5;
    Var numeric("%");
    EXPECT_EQ(SS_STOREITEM(0, numeric, &one, numeric, ref(&n)), -3);
    // LeakCheck: nothing was created
}

TEST_F(RecordItem, ANullVariablePointerIsNoVariable) {
    Var record(k8), tmpl("%&$"), type("&");
    int16_t two = 2;
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &two, type, 0), -3);
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, type, 0), -3);
    EXPECT_TRUE(same_bytes(record.text(), k8));
    Var wrong("%");
    // Item 2 is a "&", so the "%" type is a mismatch and gives -2 even though the pointer is null
    // as well.
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, wrong, 0), -2) << "the type is checked first";
    // No item has the number 0, so the walk copies nothing and the null variable pointer does no
    // harm.
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, nullptr, type, 0), 0) << "a null item number reads as 0";
}

TEST_F(RecordItem, FetchingFromAnEmptyRecordIs502) {
    Var empty, tmpl("%"), type("%");
    int16_t one = 1, value = 9;
    // Unlike a store, a fetch does not build an empty record from the template first. An empty
    // record string is an error here, and the null handle below is treated the same way.
    EXPECT_EQ(SS_FETCHITEM(empty, tmpl, &one, type, ref(&value)), 502);
    EXPECT_EQ(SS_FETCHITEM(0, tmpl, &one, type, ref(&value)), 502);
    EXPECT_EQ(value, 9);
}

struct BuildCase {
    std::string tmpl;
    int16_t item;
    int16_t result;
    std::string after;
};

TEST_F(RecordItem, AnEmptyRecordBecomesTheTemplatesEmptyRecord) {
    // The low byte comes first, so the value appears as 0D F0 AD 0B. It follows the 2 bytes of the
    // "%" and is followed by the zero length word of the "$", 2 + 4 + 2 = 8 bytes in all.
    const std::string stored = "\x00\x00\x0D\xF0\xAD\x0B\x00\x00"s;  // 0x0BADF00D into bytes 3 to 6
    // Building happens before the walk, so a wrong type (-2) or an item number that does not exist
    // (0) still leaves a record of zeros. A template that cannot be sized gives -1, and one whose
    // record would be too long gives -3; both leave the record empty. The limit case «R16381%&»
    // needs 2 * 16381 + 4 = 32766 bytes.
    const BuildCase cases[] = {
        {"%&$", 2, 0, stored},
        {"%&$", 0, 0, zeros(8)},
        {"%&$", 9, 0, zeros(8)},
        {"%&$", 1, -2, zeros(8)},  // the record keeps what was built
        {"R2", 2, -1, ""},
        {"%&Q", 2, -1, ""},
        {"", 1, -1, ""},
        {"R32768%R32768%", 1, -1, ""},  // the size wraps to 0
        {"R16383%&", 2, -3, ""},  // 32770 bytes cannot be made
        {"R16384%", 1, -3, ""},
        {"R16382%&", 16383, -3, ""},  // 32768 bytes
        {"R16381%&", 16382, 0, zeros(32762) + "\x0D\xF0\xAD\x0B"s},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE('"' + c.tmpl + "\" item " + std::to_string(c.item));
        Var record, tmpl(c.tmpl), type("&");
        int32_t value = 0x0BADF00D;
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &c.item, type, ref(&value)), c.result);
        EXPECT_TRUE(same_bytes(record.text(), c.after));
    }
    // The same template gives -1 for an empty record in the table above. Here one byte is enough
    // to skip the sizing, and the walk then finds no item, so the null pointer is not used.
    Var record("\x01"s), tmpl("R2"), type("&");
    int16_t one = 1;
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &one, type, 0), 0) << "a record that is not empty is not sized";

    // Two steps happen in one call: the template gives a record of one zero length word, which
    // then grows by 2 bytes to take the text. Storing an empty string, as below, leaves just that
    // length word.
    Var s, dollar("$");
    EXPECT_EQ(store_string(s, dollar, 1, "AB"), 0);
    EXPECT_TRUE(same_bytes(s.text(), "\x02\x00"s "AB"));
    Var e;
    EXPECT_EQ(store_string(e, dollar, 1, ""), 0);
    EXPECT_TRUE(same_bytes(e.text(), zeros(2)));
}

TEST_F(RecordItem, RecordsStayBelow32768Bytes) {
    Var tmpl("$");
    // The length word FC 7F is 0x7FFC, or 32764, and its own 2 bytes bring the record to 32766. A
    // new text of 32766 would need 32768 bytes and is refused, while 32765 gives 32767 and fits.
    Var near("\xFC\x7F"s + counting(32764));  // 32766 bytes
    EXPECT_EQ(store_string(near, tmpl, 1, counting(32766)), -3) << "would make 32768 bytes";
    EXPECT_TRUE(same_bytes(near.text(), "\xFC\x7F"s + counting(32764)));
    EXPECT_EQ(store_string(near, tmpl, 1, counting(32765)), 0);
    EXPECT_TRUE(same_bytes(near.text(), "\xFD\x7F"s + counting(32765))) << "32767 bytes is the longest record";
    std::string back;
    EXPECT_EQ(fetch_string(near, tmpl, 1, &back), 0);
    EXPECT_EQ(back, counting(32765));

    // This record is well formed and its length word is right, but its total of 32768 bytes is
    // over the limit. Both calls refuse it with 502 before touching the record or the variable,
    // even though the store would have made it shorter.
    Var big("\xFE\x7F"s + counting(32766));  // 32768 bytes
    EXPECT_EQ(store_string(big, tmpl, 1, "x"), 502);
    EXPECT_TRUE(same_bytes(big.text(), "\xFE\x7F"s + counting(32766)));
    back = "old";
    EXPECT_EQ(fetch_string(big, tmpl, 1, &back), 502);
    EXPECT_EQ(back, "old");
}

TEST_F(RecordItem, AStringMayBeStoredFromOrFetchedIntoTheRecordItself) {
    Var record("\x01\x00\x02\x00"s "AB"), tmpl("%$"), type;
    int16_t two = 2;
    // Value and target are the same string. The 6 bytes of the old record must be taken as they
    // were before the change, which gives 2 + 2 + 6 = 10 bytes. An implementation that wrote into
    // the record before it had read the value would damage both.
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, type, record.h()), 0);
    EXPECT_TRUE(same_bytes(record.text(), "\x01\x00\x06\x00"s "\x01\x00\x02\x00"s "AB"));
    // The reverse: the item lies inside the string that is replaced, so its bytes must be read
    // before the old contents go.
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &two, type, record.h()), 0);
    EXPECT_TRUE(same_bytes(record.text(), "\x01\x00\x02\x00"s "AB"));
}

// Every service fault of a call, with the record string that the call must leave.
struct FaultCase {
    // The arranged fault makes call number nth of this service fail. If the tested call makes
    // fewer calls than that, the fault is not met and the store succeeds, which is how a case
    // shows that no further call is made.
    TallowFault fault;
    unsigned nth;
    int16_t result;
    std::string after;
};

TEST_F(RecordItem, FailuresWhileBuildingTheEmptyRecordLeaveItEmpty) {
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK, TALLOW_FAULT_STR_ASSIGN}) {
        SCOPED_TRACE(fault);
        Var record, tmpl("%&$"), type("&");
        int16_t two = 2;
        int32_t value = 1;
        tallow_fail_call(fault, 1);
        // One call of each service suffices to fail here. No half-built record may remain: the
        // variable is as empty as before, so a later store can build it again.
        EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, type, ref(&value)), -3);
        EXPECT_TRUE(same_bytes(record.text(), ""));
        tallow_fail_clear();
    }
}

TEST_F(RecordItem, FailuresWhileGrowingLeaveTheRecordUnchanged) {
    // With «$$» the empty record is two length words, 4 zero bytes, and storing "AB" as item 2
    // grows it to 6. A fault in the first step leaves an empty string; one in the second leaves
    // the 4 zeros, since the finished empty record is not taken back.
    const FaultCase cases[] = {
        // building the empty record takes the first block, lock and assignment; growing the
        // second
        {TALLOW_FAULT_MEM_ALLOC, 1, -3, ""},
        {TALLOW_FAULT_MEM_LOCK, 1, -3, ""},
        {TALLOW_FAULT_STR_ASSIGN, 1, -3, ""},
        {TALLOW_FAULT_MEM_ALLOC, 2, -3, zeros(4)},
        {TALLOW_FAULT_MEM_LOCK, 2, -3, zeros(4)},
        {TALLOW_FAULT_STR_ASSIGN, 2, -3, zeros(4)},
        {TALLOW_FAULT_MEM_ALLOC, 3, 0, "\x00\x00\x02\x00"s "AB"},  // no third block is taken
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.fault) + " #" + std::to_string(c.nth));
        Var record, tmpl("$$");
        // The fault is armed after the record and the template exist, so that the count begins
        // with the store.
        tallow_fail_call(c.fault, c.nth);
        EXPECT_EQ(store_string(record, tmpl, 2, "AB"), c.result);
        EXPECT_TRUE(same_bytes(record.text(), c.after));
        // A fault that was not met, as in the last case, would stay armed and could hit a later
        // call.
        tallow_fail_clear();
    }
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK, TALLOW_FAULT_STR_ASSIGN}) {
        // This record already has bytes, so nothing is built and the first call of each service
        // belongs to the growth from 7 to 8 bytes.
        Var record(kStr), tmpl("$%");
        tallow_fail_call(fault, 1);
        EXPECT_EQ(store_string(record, tmpl, 1, "WXYZ"), -3);
        EXPECT_TRUE(same_bytes(record.text(), kStr));
        tallow_fail_clear();
    }
}

TEST_F(RecordItem, AFailedCutAfterShrinkingLeavesStaleBytesBehindTheLastItem) {
    Var record(kStr), tmpl("$%");
    // A shrinking store moves the bytes inside the record first and shortens the string afterwards
    // with an assignment. Only that last step fails here, so -3 does not mean an unchanged record
    // as it does for a growing store. The number has moved from offset 5 to 3, and its old copy
    // remains at 5.
    tallow_fail_call(TALLOW_FAULT_STR_ASSIGN, 1);
    EXPECT_EQ(store_string(record, tmpl, 1, "X"), -3);
    EXPECT_TRUE(same_bytes(record.text(), "\x01\x00"s "X\x07\x00\x07\x00"s)) << "old length, new item, moved rest, stale end";
    std::string back;
    // The fault was spent on the cut, so this fetch can assign its string. Both items read
    // correctly because the walk stops at the wanted item and does not reach the stale bytes.
    EXPECT_EQ(fetch_string(record, tmpl, 1, &back), 0);
    EXPECT_EQ(back, "X");
    EXPECT_EQ(fetch_int16(record, tmpl, 2), 7);
}

TEST_F(RecordItem, AFailedStringFetchKeepsTheVariablesString) {
    Var record(kStr), tmpl("$%");
    // The first assignment of a string fetch is the one that delivers the text, so its failure
    // must leave the variable as it was.
    tallow_fail_call(TALLOW_FAULT_STR_ASSIGN, 1);
    std::string got = "old";
    EXPECT_EQ(fetch_string(record, tmpl, 1, &got), -3);
    EXPECT_EQ(got, "old");
}

TEST_F(RecordItem, InPlaceStoresAndFetchesCallNoService) {
    Var record(kStr), tmpl("$%"), type("%");
    // The two bytes of the number are 42 41, which read as "BA" at the end of the record checked
    // below.
    int16_t one = 1, two = 2, value = 0x4142;
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK, TALLOW_FAULT_STR_ASSIGN,
                              TALLOW_FAULT_STR_NEW, TALLOW_FAULT_STR_TEMP})
        tallow_fail_call(fault, 1);  // any call of a service would fail
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &two, type, ref(&value)), 0);
    int16_t got = 0;
    EXPECT_EQ(SS_FETCHITEM(record, tmpl, &two, type, ref(&got)), 0);
    EXPECT_EQ(got, 0x4142);
    // The new text has the length of the old one, so the record neither grows nor needs a cut, and
    // the bytes can be overwritten where they lie. A shorter or longer text would need an
    // assignment and meet the armed fault.
    Var same("PQR");
    EXPECT_EQ(SS_STOREITEM(record, tmpl, &one, type, same.h()), 0);
    EXPECT_TRUE(same_bytes(record.text(), "\x03\x00"s "PQRBA"));
}

}  // namespace
}  // namespace tallow
