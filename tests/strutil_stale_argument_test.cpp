// String arguments mean what they held when the call began. A handle that named no
// string then (freed, or never issued) reads as empty for the whole call, even when the
// store issues its slot as the export's own temporary meanwhile; before, such an
// argument read the temporary's bytes once the temporary was made.
#include <set>
#include <string>
#include <vector>

#include "host/string_store.h"
#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;

// Brings the embedded store to where its next single string takes a handle chosen here:
// a freed one or a never-issued one. It follows the store's issuing rule: a thread's
// strings take the slots of its current chunk of 256 in order; a chunk whose strings have
// all ended is issued again, from its first slot, once it has waited behind others; fresh
// chunks of a new page hold slots never issued. The strings made on the way are held, and
// ended with this object.
class NextHandle {
public:
    enum class Kind { Freed, NeverIssued };

    explicit NextHandle(Kind kind) {
        constexpr std::size_t kLimit = std::size_t{1} << 22;
        if (kind == Kind::Freed) {
            // A batch of ended strings; once the first slot of one of their chunks is taken
            // again, the next string takes its second slot, ended with the batch.
            constexpr std::size_t kBatch = 256 * 40;
            std::set<HostString> batch;
            std::vector<HostString> made;
            for (std::size_t i = 0; i < kBatch; ++i) made.push_back(tallow_str_new(nullptr, 0));
            for (HostString h : made) {
                batch.insert(h);
                tallow_str_free(h);
            }
            for (std::size_t i = 0; i < kLimit; ++i) {
                HostString h = hold();
                if (batch.count(h) != 0 && slot_in_chunk(h) == 0 && batch.count(h + 2) != 0) {
                    next_ = h + 2;
                    return;
                }
            }
            return;
        }
        // A slot of a page made meanwhile whose next slot lies in the same chunk.
        std::uint32_t pages = host::store_page_count();
        for (std::size_t i = 0; i < kLimit; ++i) {
            HostString h = hold();
            if ((h >> 16) > pages && slot_in_chunk(h) != 255) {
                next_ = h + 2;
                return;
            }
        }
    }
    ~NextHandle() {
        for (HostString h : held_) tallow_str_free(h);
    }
    NextHandle(const NextHandle &) = delete;
    NextHandle &operator=(const NextHandle &) = delete;

    HostString handle() const { return next_; }

private:
    HostString hold() { return held_.emplace_back(tallow_str_new(nullptr, 0)); }
    static std::uint32_t slot_in_chunk(HostString h) { return ((h & 0xFFFF) >> 1) % 256; }

    std::vector<HostString> held_;
    HostString next_ = 0;
};

void PrintTo(NextHandle::Kind kind, std::ostream *os) {
    *os << (kind == NextHandle::Kind::Freed ? "a freed handle" : "a never-issued handle");
}

class StaleArgument : public test::LeakCheck, public ::testing::WithParamInterface<NextHandle::Kind> {};

// The arrangement itself: the next string takes the handle, which reads as empty before.
TEST_P(StaleArgument, TheStoreIssuesTheChosenHandleNext) {
    NextHandle next(GetParam());
    EXPECT_EQ(tallow_str_len(next.handle()), 0u);
    Var taken("x");
    EXPECT_EQ(taken.h(), next.handle());
}

// The arguments of one call: `h` the chosen handle, the others live strings.
struct Args {
    HostString h, abc, ab, star;
    const int16_t *six;
};

// Every export with a string argument, that argument the chosen handle and the first
// temporary the export makes taking it.
TEST_P(StaleArgument, ReadsAsEmptyForTheWholeCall) {
    Var abc("abc"), ab("ab"), star("*");
    const int16_t six = 6;
    struct Case {
        const char *name;
        HostString (*call)(const Args &);
        std::string expected;
        bool result_is_first_temporary;
    } cases[] = {
        {"US_STRIPOUT(\"abc\", h)", [](const Args &x) { return US_STRIPOUT(x.abc, x.h); }, "abc", false},
        {"US_LEAVEONLY(\"abc\", h)", [](const Args &x) { return US_LEAVEONLY(x.abc, x.h); }, "", false},
        {"US_LJUSTIFY(h, 6, \"*\")", [](const Args &x) { return US_LJUSTIFY(x.h, x.six, x.star); }, "******", true},
        {"US_RJUSTIFY(h, 6, \"*\")", [](const Args &x) { return US_RJUSTIFY(x.h, x.six, x.star); }, "******", true},
        {"US_CJUSTIFY(h, 6, \"*\")", [](const Args &x) { return US_CJUSTIFY(x.h, x.six, x.star); }, "******", true},
        {"US_LJUSTIFY(\"ab\", 6, h)", [](const Args &x) { return US_LJUSTIFY(x.ab, x.six, x.h); }, "ab    ", true},
        {"US_RJUSTIFY(\"ab\", 6, h)", [](const Args &x) { return US_RJUSTIFY(x.ab, x.six, x.h); }, "    ab", true},
        {"US_CJUSTIFY(\"ab\", 6, h)", [](const Args &x) { return US_CJUSTIFY(x.ab, x.six, x.h); }, "  ab  ", true},
        {"US_TRANSLATE(\"abc\", h, \"\")", [](const Args &x) { return US_TRANSLATE(x.abc, x.h, 0); }, "abc", true},
        {"US_TRANSLATE(\"abc\", \"\", h)", [](const Args &x) { return US_TRANSLATE(x.abc, 0, x.h); }, "abc", true},
        // With the text itself stale, no temporary is made at all.
        {"US_TRIM(h)", [](const Args &x) { return US_TRIM(x.h); }, "", false},
        {"US_PROPER(h)", [](const Args &x) { return US_PROPER(x.h); }, "", false},
        {"US_REVERSE(h)", [](const Args &x) { return US_REVERSE(x.h); }, "", false},
        {"US_STRIPOUT(h, \"*\")", [](const Args &x) { return US_STRIPOUT(x.h, x.star); }, "", false},
        {"US_TRANSLATE(h, \"\", \"\")", [](const Args &x) { return US_TRANSLATE(x.h, 0, 0); }, "", false},
    };
    for (const Case &c : cases) {
        NextHandle next(GetParam());
        HostString r = c.call({next.handle(), abc, ab, star, &six});
        if (c.result_is_first_temporary) {
            EXPECT_EQ(r, next.handle()) << c.name << ": the temporary took the stale handle's slot";
        }
        EXPECT_EQ(take(r), c.expected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(FreedAndNeverIssued, StaleArgument,
                         ::testing::Values(NextHandle::Kind::Freed, NextHandle::Kind::NeverIssued),
                         [](const auto &param_info) { return param_info.param == NextHandle::Kind::Freed ? "Freed" : "NeverIssued"; });

}  // namespace
}  // namespace tallow
