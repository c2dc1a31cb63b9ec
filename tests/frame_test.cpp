// The module frame: load routines, WEP, the stub, the module's strings and the export
// table, which must agree with what the shared library really exports.
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "frame/export_table.h"
#include "frame/module.h"
#include "support.h"

namespace tallow {
namespace {

using frame::ArgKind;
using frame::ResultKind;

// WEP must not look at its argument. The exit codes are zero, one of either sign and both ends of
// the int16_t range, so a result that followed the sign or the size of the code would show.
TEST(Frame, WepIsOneForAnyExitCodeAndTheStubIsZero) {
    for (int16_t code : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) EXPECT_EQ(WEP(code), 1);
    EXPECT_EQ(___EXPORTEDSTUB(), 0);
}

TEST(Frame, ModuleStrings) {
    EXPECT_STREQ(frame::kModuleDescription, "Tallow Tools for VB.");
    EXPECT_STREQ(frame::module_string(1), "tallow");
    // A number that has no string gives a null pointer, not empty text, so a caller has to test
    // the result before reading it.
    EXPECT_EQ(frame::module_string(2), nullptr);
}

// The loads share state and must run in this order. The module instance is the first argument of
// the last load that succeeded: 7, then 8, and the failing load with 9 leaves it at 8. The lock
// depth is read after each load, so an imbalance is reported at the load that caused it.
TEST(Frame, LoadRoutinesBalanceTheSegmentLock) {
    EXPECT_EQ(platform::segment_lock_depth(), 0);
    EXPECT_EQ(frame::lib_entry(7, 1, 256, ""), 1);
    EXPECT_EQ(frame::module_instance(), 7);
    EXPECT_EQ(platform::segment_lock_depth(), 0);
    EXPECT_EQ(frame::lib_entry(8, 1, 0, ""), 1) << "no heap, no lock";
    EXPECT_EQ(platform::segment_lock_depth(), 0);
    EXPECT_EQ(frame::lib_entry(9, 1, 70000, ""), 0) << "a heap that does not fit fails the load";
    EXPECT_EQ(platform::segment_lock_depth(), 0);
    EXPECT_EQ(frame::module_instance(), 8) << "a failed load never reaches LibMain";
}

TEST(ExportTable, OrdinalsAndKindsFollowTheDeclarations) {
    auto table = frame::export_table();
    // The loop below would pass without a single comparison on an empty table, hence the hard stop
    // here.
    ASSERT_FALSE(table.empty());
    // Strictly rising ordinals also rule out two exports with the same ordinal.
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].ordinal, table[i].ordinal);
    const frame::ExportEntry *wep = frame::find_export("WEP");
    ASSERT_NE(wep, nullptr);
    EXPECT_EQ(wep->ordinal, 1);
    EXPECT_EQ(wep->arg_count, 1);
    EXPECT_EQ(wep->args[0], ArgKind::Int16);
    const frame::ExportEntry *get = frame::find_export("DS_GETFIELD");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->ordinal, 14);
    EXPECT_EQ(get->result, ResultKind::String);
    EXPECT_EQ(get->arg_count, 3);
    EXPECT_EQ(get->args[2], ArgKind::Int16Ref);
    const frame::ExportEntry *tell = frame::find_export("DS_TELLFIELD");
    ASSERT_NE(tell, nullptr);
    EXPECT_EQ(tell->args[2], ArgKind::Int32Ref);
    EXPECT_EQ(frame::find_export("FINDDLM"), nullptr);
    EXPECT_EQ(frame::find_export("ds_getfield"), nullptr) << "names are exported upper case";
    for (const auto &e : table) {
        int names = 0;
        // Counts the words of a space-separated list: a word starts at a non-space that is either
        // the first character or follows a space, so "a b  c" gives 3. The test for the first
        // character comes first, which keeps p[-1] from reading before the string.
        for (const char *p = e.arg_names; *p != '\0'; ++p) names += (p == e.arg_names || p[-1] == ' ') && *p != ' ';
        EXPECT_EQ(names, e.arg_count) << e.name;
    }
}

TEST(ExportTable, InvokeCallsTheExportWithItsArguments) {
    test::Var source("a,b,c"), delim(",");
    int16_t field = 2;
    const frame::ExportEntry *get = frame::find_export("DS_GETFIELD");
    ASSERT_NE(get, nullptr);
    // Each argument takes one pointer-sized word: string handles go by value, by-reference numbers
    // as the address of a variable that must live until the call returns.
    std::uintptr_t argv[] = {source.h(), delim.h(), reinterpret_cast<std::uintptr_t>(&field)};
    auto result = static_cast<HostString>(get->invoke(argv));
    // Fields count from 1, so field 2 of "a,b,c" is "b". take() also ends the returned string.
    EXPECT_EQ(test::take(result), "b");
    std::uintptr_t wep_argv[] = {static_cast<std::uintptr_t>(-5)};
    EXPECT_EQ(frame::find_export("WEP")->invoke(wep_argv), 1);
    int32_t position = 2;
    std::uintptr_t tell_argv[] = {source.h(), delim.h(), reinterpret_cast<std::uintptr_t>(&position)};
    // Were the 16-bit result zero-extended, it would arrive as 65535 and not as -1.
    EXPECT_EQ(frame::find_export("DS_TELLFIELD")->invoke(tell_argv), -1) << "16-bit results are sign-extended";
}

// The dynamic symbols that the shared library defines.
std::set<std::string> shared_library_symbols() {
    std::set<std::string> names;
    std::string command = std::string("nm -D --defined-only '") + TALLOW_SHARED_LIBRARY + "'";
    // The deleter closes the pipe on every way out once popen has succeeded; a unique_ptr holding
    // null does not call it.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    // An empty set cannot equal the expected names, so a command that fails to start fails the
    // test instead of passing it.
    if (!pipe) return names;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe.get()) != nullptr) {
        char address[128], type[8], name[256];
        // Each width is one less than its buffer, which leaves room for the terminating zero. A
        // line without all three fields adds no name.
        if (std::sscanf(line.data(), "%127s %7s %255s", address, type, name) == 3) names.insert(name);
    }
    return names;
}

TEST(ExportTable, SharedLibraryExportsExactlyTheTableAndTheHostFunctions) {
    std::set<std::string> expected = {"tallow_str_new",  "tallow_str_assign", "tallow_str_run",
                                      "tallow_str_free", "tallow_str_len",    "tallow_str_data",
                                      "tallow_str_count", "tallow_block_new", "tallow_block_free",
                                      "tallow_fail_call", "tallow_fail_clear", "tallow_store_reset", "tallow_result_text",
                                      "tallow_version"};
    // The host functions above are not in the export table, so they are listed by hand; a new one
    // has to be added there, while a new table entry is picked up here.
    for (const auto &e : frame::export_table()) expected.insert(e.name);
    std::set<std::string> actual = shared_library_symbols();
    actual.erase("TALLOW11_1.0");  // a version node, if the linker names one
    // The C++ interface: symbols of namespace tallow only (functions, and the typeinfo
    // and vtables of its classes).
    for (auto it = actual.begin(); it != actual.end();) {
        const std::string &name = *it;
        bool cxx = name.starts_with("_Z");
        if (cxx) {
            // In these mangled names 6 is the length of "tallow". The N and NK prefixes are nested
            // names and const members, TI, TS and TV are typeinfo, typeinfo names and vtables.
            EXPECT_TRUE(name.starts_with("_ZN6tallow") || name.starts_with("_ZNK6tallow") ||
                        name.starts_with("_ZTIN6tallow") || name.starts_with("_ZTSN6tallow") ||
                        name.starts_with("_ZTVN6tallow"))
                << name << " is a C++ symbol outside namespace tallow";
            // The name refers into the set, so it must not be used after this erase, which yields
            // the next element. A symbol already reported goes too and does not show up again in
            // the comparison below.
            it = actual.erase(it);
        } else {
            ++it;
        }
    }
    // Comparing whole sets catches both an export that is missing and one that was never declared.
    EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace tallow
