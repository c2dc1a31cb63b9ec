// The template queries: SS_ITEMCOUNT, SS_PIECECOUNT, SS_ITEMTYPE, SS_PIECEITEMNO and
// SS_PIECESIZE. Each asks the analyser one question about a template; none reads a record
// string. A fault in the template is no error: the answer is the one from what was read
// before it.
#include <cstring>

#include "host/host_strings.h"
#include "platform/format_number.h"
#include "platform/global_memory.h"
#include "record/analyse_template.h"
#include "record/kernels/result_codes.h"

using namespace tallow;
using namespace tallow::record;

// The number of items the template describes, modulo 65536, as a signed number.
int16_t SS_ITEMCOUNT(HostString tmpl) { return analyse_template(tmpl, Query::ItemCount, nullptr, nullptr); }

// The number of pieces the template describes, modulo 65536, as a signed number.
int16_t SS_PIECECOUNT(HostString tmpl) { return analyse_template(tmpl, Query::PieceCount, nullptr, nullptr); }

// The number of the first item of piece `piece_no`; 0 when the template has no such piece.
int16_t SS_PIECEITEMNO(HostString tmpl, const int16_t *piece_no) {
    return analyse_template(tmpl, Query::PieceItemNo, piece_no, nullptr);
}

// The number of items in piece `piece_no`; 0 when the template has no such piece.
int16_t SS_PIECESIZE(HostString tmpl, const int16_t *piece_no) {
    return analyse_template(tmpl, Query::PieceSize, piece_no, nullptr);
}

// A temporary holding the type text of item `item_no` ("%", "&", "!", "#", "@", "$" or
// "$*n"), worked out in a zeroed buffer of kTypeTextSize bytes; "-3" when that buffer
// cannot be had. The null handle when the template has no such item or the host cannot
// make the temporary. The buffer is freed on every path.
HostString SS_ITEMTYPE(HostString tmpl, const int16_t *item_no) {
    char text[kTypeTextSize] = {};
    std::int16_t code = kNoMemory;
    {
        platform::ScopedBlock block(platform::kMemMoveable | platform::kMemZeroInit, kTypeTextSize);
        platform::ScopedLock buffer(block.get());
        if (buffer) {
            auto *typed = reinterpret_cast<char *>(buffer.data());
            code = analyse_template(tmpl, Query::ItemType, item_no, typed);
            if (code == kOk) std::memcpy(text, typed, strnlen(typed, kTypeTextSize - 1));
        }
    }
    if (code != kOk) platform::format_decimal(text, sizeof text, code);
    return host_str_temp(text, static_cast<std::uint16_t>(std::strlen(text)));
}
