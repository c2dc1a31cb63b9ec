// The result codes of the record-string family, with a short text of each meaning for
// messages.
#pragma once

#include <cstdint>

namespace tallow::record {

enum ResultCode : std::int16_t {
    kOk = 0,                  // success
    kBadTemplate = -1,        // unusable template or host record
    kWrongType = -2,          // wrong type, or record string too short
    kNoMemory = -3,           // out of memory
    kBadHostRecord = 456,     // unusable host record
    kRecordShort = 502,       // record string too short or damaged
    kLengthWordMissing = 503, // string length word missing
    kStringPastEnd = 504,     // string runs past the record
    kNoRecordString = 3034,   // nowhere to put the record string
};

// The meaning of a result code, e.g. "out of memory" for -3; nullptr for a number that is
// no result code of the family.
const char *result_code_text(int code) noexcept;

}  // namespace tallow::record
