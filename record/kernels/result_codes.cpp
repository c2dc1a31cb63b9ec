/*
 * Maps a result code to a constant text through one switch, and wraps that lookup in a C export
 * that swaps a null answer for a general text, so its caller can print the result unchecked.
 */
#include "record/kernels/result_codes.h"

#include "tallow11/tallow11.h"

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
    default: return nullptr;
    }
}

}  // namespace tallow::record

extern "C" const char *tallow_result_text(int code) {
    const char *text = tallow::record::result_code_text(code);
    // 456 passes through with its own text; 7 matches no case and takes the fallback.
    return text != nullptr ? text : "unknown result code";
}
