// SS_STOREALL and SS_FETCHALL: a whole host record into a record string and back. Both
// hold the data-segment lock for the call and free every block they take on every path.
#include <cstring>

#include "host/host_strings.h"
#include "platform/global_memory.h"
#include "platform/segment_lock.h"
#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"
#include "record/whole_record.h"

using namespace tallow;
using namespace tallow::record;

namespace tallow::record {
namespace {
constexpr std::size_t kShortTemplate = 16;
}  // namespace

bool take_template(HostString tmpl, TemplateCopy *copy) noexcept {
    // Length and bytes in one look-up: nothing runs between taking and copying them.
    HostBytes arg = host_bytes(tmpl);
    if (arg.len != 0 && arg.len <= kShortTemplate) {
        // The usual few bytes: copied while looking for the end, as whole_record_template
        // cuts them, without a call.
        std::size_t n = 0;
        while (n < arg.len && arg.data[n] != 0) {
            copy->bytes[n] = arg.data[n];
            ++n;
        }
        copy->len = n;
        copy->bytes[n] = 0;
        return true;
    }
    std::string_view cut;
    if (!whole_record_template({reinterpret_cast<const char *>(arg.data), arg.len}, &cut)) return false;
    copy->len = cut.size();
    if (!cut.empty()) std::memcpy(copy->bytes, cut.data(), cut.size());
    copy->bytes[copy->len] = 0;
    return true;
}

}  // namespace tallow::record

// Packs the fields of `host_record` by the template and replaces the string of `record`
// with the result. Returns 0 (also, with `record` untouched, for a template with no byte
// to store), -1, -3, 456, or 3034 when `record` is the null handle; on failure nothing
// has changed.
int16_t SS_STOREALL(void *host_record, HostString tmpl, HostString record) {
    platform::SegmentLock segment;
    TemplateCopy t;
    if (!take_template(tmpl, &t)) return kBadTemplate;

    OwnedBlock buffer;
    std::int16_t result = pack_host_record(host_record, t, &buffer);
    if (result != kOk || !buffer) return result;

    platform::ScopedLock lock(buffer.get());
    if (!lock) return kNoMemory;
    if (record == 0) return kNoRecordString;
    HostString target = record;
    return host_str_assign(&target, lock.data() + 2, read_length_word(lock.data())) == 0 ? kOk : kNoMemory;
}

// Unpacks `record` into the fields of `host_record` by the template, reading a private
// copy of it. Returns 0, -1, -2, -3, 456, 503 or 504; on 456, -3 before the walk and -1
// for the template's length nothing has changed, otherwise the entries before the failing
// one are fetched and those after it untouched. Strings that it puts into null slots
// become the program's.
int16_t SS_FETCHALL(HostString record, HostString tmpl, void *host_record) {
    platform::SegmentLock segment;
    TemplateCopy t;
    if (!take_template(tmpl, &t)) return kBadTemplate;
    HostArea area{};
    if (std::int16_t result = host_record_area(host_record, &area); result != kOk) return result;

    HostArg r(record);
    OwnedBlock copy(platform::global_alloc(platform::kMemMoveable, std::size_t{r.len()} + 2));
    if (!copy) return kNoMemory;
    {
        platform::ScopedLock lock(copy.get());
        if (!lock) return kNoMemory;
        std::string_view bytes = r.view();
        if (bytes.size() != r.len()) return kNoMemory;
        write_length_word(lock.data(), r.len());
        if (!bytes.empty()) std::memcpy(lock.data() + 2, bytes.data(), bytes.size());
    }
    std::int16_t result = unpack_host_record(copy.get(), t, area);
    return result == kRecordShort ? std::int16_t{kWrongType} : result;
}
