/*
 * Looks up the text of a result code with a switch; the texts are string literals, so a caller may
 * keep the pointer and must not free it.
 */
#include "record/result_codes.h"

namespace tallow::record {

const char *result_code_text(int code) noexcept {
    switch (code) {
    case kOk: return "success";
    case kBadTemplate: return "unusable template or host record";
    case kWrongType: return "wrong type, or record string too short";
    case kNoMemory: return "out of memory";
    case kBadHostRecord: return "unusable host record";
    case kRecordShort: return "record string too short or damaged";
    case kLengthWordMissing: return "string length word missing";
    case kStringPastEnd: return "string runs past the record";
    case kNoRecordString: return "nowhere to put the record string";
    // A number outside the cases, such as 1, gives null, so a caller must check before printing.
    default: return nullptr;
    }
}

}  // namespace tallow::record
