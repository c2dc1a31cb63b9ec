// Packing a host record for SS_STOREALL: the kernel's two passes, with the strings of the
// record's slots read from the host and the record string built in one pack buffer.
#include <algorithm>
#include <cstring>
#include <utility>

#include "host/host_strings.h"
#include "record/kernels/length_word.h"
#include "record/kernels/pack_host_record.h"
#include "record/kernels/result_codes.h"
#include "record/whole_record.h"

namespace tallow::record {
namespace {

// The strings of the slots as the host holds them.
class HostSlots final : public SlotSource {
public:
    bool usable(std::uint32_t first) noexcept override { return !segment_unusable(first); }
    std::string_view string(std::uint32_t first, std::uint32_t k) noexcept override {
        HostString h = slot_string(first, k);
        std::uint16_t len = host_str_len(h);
        if (len == 0) return {};
        return {reinterpret_cast<const char *>(host_str_ptr(h)), len};
    }
};

// The runs of the template this thread packed by last, when it had few: SS_STOREALL is
// called again and again with one template, and its runs depend on its bytes alone.
struct LastRuns {
    static constexpr std::size_t kMaxRuns = 8;
    std::size_t len = 0;  // 0: none kept
    std::uint8_t bytes[256] = {};
    PackRun runs[kMaxRuns] = {};
    std::size_t run_count = 0;
    bool tail = false;
};
thread_local constinit LastRuns last_runs;

// Reads the template's runs into *plan, or takes them from last_runs when the template is
// the same, and keeps those of a short template that reads without a fault.
void read_template(const TemplateCopy &tmpl, PackPlan *plan) noexcept {
    LastRuns &last = last_runs;
    if (tmpl.len != 0 && last.len == tmpl.len && std::memcmp(last.bytes, tmpl.bytes, tmpl.len) == 0) {
        std::copy_n(last.runs, last.run_count, plan->runs);
        plan->run_count = last.run_count;
        plan->tail = last.tail;
        plan->result = kOk;
        plan->size = 0;
        return;
    }
    pack_read(tmpl.view(), plan);
    if (plan->result != kOk || plan->run_count > LastRuns::kMaxRuns) return;
    last.len = tmpl.len;
    std::memcpy(last.bytes, tmpl.bytes, tmpl.len);
    std::copy_n(plan->runs, plan->run_count, last.runs);
    last.run_count = plan->run_count;
    last.tail = plan->tail;
}

}  // namespace

std::int16_t pack_host_record(const void *host_record, const TemplateCopy &tmpl, OwnedBlock *buffer) noexcept {
    HostArea area{};
    if (std::int16_t result = host_record_area(host_record, &area); result != kOk) return result;

    HostSlots slots;
    PackPlan plan;
    read_template(tmpl, &plan);
    pack_measure(&plan, area, slots);
    if (plan.result != kOk) return plan.result;
    if (plan.size == 0) return kOk;
    if (plan.size > kMaxRecordString) return kNoMemory;  // no host string holds it

    OwnedBlock block(platform::global_alloc(platform::kMemMoveable, plan.size + 2));
    if (!block) return kNoMemory;
    {
        platform::ScopedLock lock(block.get());
        if (!lock) return kNoMemory;
        write_length_word(lock.data(), static_cast<std::uint16_t>(plan.size));
        // The host strings cannot change between the passes unless the program breaks the
        // rule of one thread per string; then the record string would not be whole.
        if (pack_write(plan, area, slots, {lock.data() + 2, plan.size}) != plan.size) return kNoMemory;
    }
    *buffer = std::move(block);
    return kOk;
}

}  // namespace tallow::record
