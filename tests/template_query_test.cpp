// The template queries: SS_ITEMCOUNT, SS_PIECECOUNT, SS_ITEMTYPE, SS_PIECEITEMNO,
// SS_PIECESIZE and the analyser behind them.
#include <cstring>
#include <string>
#include <vector>

#include "record/analyse_template.h"
#include "support.h"

namespace tallow {
namespace {

using test::take;
using test::Var;
using namespace std::string_literals;

using TemplateQuery = test::LeakCheck;

struct CountCase {
    std::string tmpl;
    int16_t items, pieces;
};

TEST_F(TemplateQuery, ItemAndPieceCounts) {
    const CountCase cases[] = {
        {"R3A2%&", 7, 4},
        {"A3$R2%", 5, 3},  // a string entry counts its pieces and items like any other
        {"", 0, 0},
        {"X9%", 1, 1},
        {"%%Q%", 2, 2},  // the count stops at the bad character
        {"R2 %", 0, 0},  // ... and at a separator while a number is pending
        {"%\0%"s, 1, 1},
        {"R %, A%", 2, 2},
        {"%R5", 1, 1},
        {"R256A256%", 0, 256},  // the entry's items wrap to 0
        {"R40000%", -25536, -25536},
        {"R65535A65535%", 1, -1},
        {"R2R5A3A1%", 5, 5},
        {"$*12$*$", 3, 3},
        {std::string(300, '%'), 300, 300},  // no length limit
    };
    for (const CountCase &c : cases) {
        Var tmpl(c.tmpl);
        EXPECT_EQ(SS_ITEMCOUNT(tmpl), c.items) << '"' << c.tmpl << '"';
        EXPECT_EQ(SS_PIECECOUNT(tmpl), c.pieces) << '"' << c.tmpl << '"';
    }
    EXPECT_EQ(SS_ITEMCOUNT(0), 0);
    EXPECT_EQ(SS_PIECECOUNT(0), 0);
}

struct PieceCase {
    std::string tmpl;
    int16_t piece;
    uint16_t first_item, size;  // the answers read as unsigned
};

TEST_F(TemplateQuery, FirstItemAndSizeOfAPiece) {
    const PieceCase cases[] = {
        {"R3A2%&", 1, 1, 2},
        {"R3A2%&", 2, 3, 2},
        {"R3A2%&", 3, 5, 2},
        {"R3A2%&", 4, 7, 1},
        {"R3A2%&", 5, 0, 0},  // no such piece
        {"R3A2%&", -1, 0, 0},  // read as 65535
        {"A3$R2%", 1, 1, 3},
        {"A3$R2%", 2, 4, 1},
        {"A3$R2%", 3, 5, 1},
        {"", 1, 0, 0},
        {"%", 0, 1, 1},  // piece 0 is reached after the first character
        {"R2%", 0, 1, 0},  // ... before any entry is read
        {"%%Q%", 2, 2, 1},
        {"%%Q%", 4, 4, 1},  // the bad character answers from the last entry read
        {"Q", 3, 1, 0},
        {"R200A300%", 200, 59701, 300},
        {"R200A400%", 200, 14065, 400},  // 79601 modulo 65536
    };
    for (const PieceCase &c : cases) {
        Var tmpl(c.tmpl);
        EXPECT_EQ(static_cast<uint16_t>(SS_PIECEITEMNO(tmpl, &c.piece)), c.first_item) << '"' << c.tmpl << "\" piece " << c.piece;
        EXPECT_EQ(static_cast<uint16_t>(SS_PIECESIZE(tmpl, &c.piece)), c.size) << '"' << c.tmpl << "\" piece " << c.piece;
    }
    Var tmpl("%");
    EXPECT_EQ(SS_PIECEITEMNO(tmpl, nullptr), 1) << "a null piece number reads as 0";
}

TEST_F(TemplateQuery, PiecesHoldConsecutiveItems) {
    for (std::string t : {"R3A2%&", "A3$R2%", "%R4$*2A5#x7, @", "r2a3!A2R2$%"}) {
        Var tmpl(t);
        int16_t pieces = SS_PIECECOUNT(tmpl);
        int next = 1;
        for (int16_t p = 1; p <= pieces; ++p) {
            EXPECT_EQ(SS_PIECEITEMNO(tmpl, &p), next) << t << " piece " << p;
            next += SS_PIECESIZE(tmpl, &p);
        }
        EXPECT_EQ(next - 1, SS_ITEMCOUNT(tmpl)) << t;
    }
}

struct TypeCase {
    std::string tmpl;
    int16_t item;
    std::string text;  // empty: the null handle
};

TEST_F(TemplateQuery, ItemTypeText) {
    const TypeCase cases[] = {
        {"%$*12&", 1, "%"},
        {"%$*12&", 2, "$*12"},
        {"%$*12&", 3, "&"},
        {"%$*12&", 4, ""},
        {"!#@", 3, "@"},
        {"R3A2%&", 6, "%"},
        {"R3A2%&", 7, "&"},
        {"$", 1, "$"},
        {"$*", 1, "$*0"},
        {"$*65535", 1, "$*-1"},  // the width is read as a signed number
        {"$*32768", 1, "$*-32768"},
        {"X5r2$*7", 2, "$*7"},
        {"$ *5", 1, "$"},
        {"%%Q%", 4, "%"},  // the last code before the bad character
        {"R2 %", 1, ""},
        {"%", 0, "%"},
        {"R2%", 0, ""},
        {"%", -1, ""},
        {"", 1, ""},
        {std::string(299, '&') + "#", 300, "#"},
    };
    for (const TypeCase &c : cases) {
        Var tmpl(c.tmpl);
        HostString r = SS_ITEMTYPE(tmpl, &c.item);
        if (c.text.empty()) {
            EXPECT_EQ(r, 0u) << '"' << c.tmpl << "\" item " << c.item;
        }
        EXPECT_EQ(take(r), c.text) << '"' << c.tmpl << "\" item " << c.item;
    }
}

TEST_F(TemplateQuery, ItemTypeFailures) {
    Var tmpl("%$*12&");
    int16_t two = 2;
    for (TallowFault fault : {TALLOW_FAULT_MEM_ALLOC, TALLOW_FAULT_MEM_LOCK}) {
        tallow_fail_call(fault, 1);
        EXPECT_EQ(take(SS_ITEMTYPE(tmpl, &two)), "-3") << "no work buffer";
    }
    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    EXPECT_EQ(SS_ITEMTYPE(tmpl, &two), 0u) << "the host makes no temporary";
    EXPECT_EQ(take(SS_ITEMTYPE(tmpl, &two)), "$*12");
}

TEST_F(TemplateQuery, TheAnalyserWritesTextOnlyWhenItAnswersATypeQuery) {
    Var tmpl("%&");
    char text[record::kTypeTextSize];
    int16_t item = 3;
    std::memset(text, '?', sizeof text);
    EXPECT_EQ(record::analyse_template(tmpl, record::Query::ItemType, &item, text), 0);
    EXPECT_EQ(text[0], '?') << "an item beyond the template writes nothing";
    item = 2;
    EXPECT_EQ(record::analyse_template(tmpl, record::Query::ItemType, &item, text), 0);
    EXPECT_STREQ(text, "&");
    EXPECT_EQ(record::analyse_template(tmpl, record::Query::ItemCount, &item, nullptr), 2);
}

}  // namespace
}  // namespace tallow
