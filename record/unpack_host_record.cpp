// Unpacking a record string for SS_FETCHALL: the kernel's walk over the private copy of
// the record string, with the strings of the record's slots made, replaced and freed
// through the host.
#include <new>
#include <vector>

#include "host/host_strings.h"
#include "record/kernels/length_word.h"
#include "record/kernels/result_codes.h"
#include "record/kernels/unpack_host_record.h"
#include "record/whole_record.h"

namespace tallow::record {
namespace {

// Puts a slot's strings into the host strings that the slot names.
//
// A slot that stands for one string: an empty string frees the slot's string and sets the
// slot to null; a non-empty one replaces the slot's string, or goes into a new string put
// into a null slot.
//
// A slot that stands for 2 or more strings, 2 apart from the slot's handle: each string
// is replaced in place, an empty one by freeing its bytes, and the slot keeps its handle,
// so the strings stay apart. A null slot that receives a non-empty string gets a new run
// of strings first; when that fails, the slot stays null and each of its non-empty
// strings gives -3.
//
// A slot of an unusable handle gives -1 for each string that would touch it.
//
// A slot's handle that named no string when the call began (freed, never issued) may name
// one of the strings this call has just made for an earlier null slot, once the store
// issues that handle again. Such a handle is still taken for the no-string handle it was:
// text for it fails with -3 and an empty string frees nothing, so that the new string is
// neither overwritten nor freed through a second slot.
class HostSlotSink final : public SlotSink {
public:
    void begin(std::uint8_t *slot, std::uint16_t count) noexcept override {
        slot_ = slot;
        count_ = count;
        first_ = get_le32(slot);
        unusable_ = count > 1 && first_ != 0 && segment_unusable(first_);
        no_run_ = false;
        own_run_ = false;
    }

    std::int16_t put(std::uint32_t k, std::string_view text) noexcept override {
        auto len = static_cast<std::uint16_t>(text.size());
        return count_ == 1 ? put_single(text.data(), len) : put_run(k, text.data(), len);
    }

private:
    std::int16_t put_single(const char *text, std::uint16_t len) noexcept {
        HostString h = first_;
        if (len == 0) {
            if (h == 0) return kOk;
            put_le32(slot_, 0);
            if (segment_unusable(h)) return kBadTemplate;
            if (!made_here(h)) host_str_free(h);
            return kOk;
        }
        if (h == 0) {
            HostString fresh = host_str_new(text, len);
            if (fresh == 0) return kNoMemory;
            if (!remember(fresh, 1)) return kNoMemory;
            put_le32(slot_, fresh);
            return kOk;
        }
        if (segment_unusable(h)) return kBadTemplate;
        if (made_here(h)) return kNoMemory;
        return host_str_assign(&h, text, len) == 0 ? kOk : kNoMemory;
    }

    std::int16_t put_run(std::uint32_t k, const char *text, std::uint16_t len) noexcept {
        if (len != 0 && first_ == 0 && !no_run_) {
            first_ = host_str_new_run(count_);
            if (first_ != 0 && !remember(first_, count_)) first_ = 0;
            no_run_ = first_ == 0;
            own_run_ = !no_run_;
            if (!no_run_) put_le32(slot_, first_);
        }
        if (first_ == 0) return len != 0 ? kNoMemory : kOk;
        if (unusable_) return kBadTemplate;
        HostString h = slot_string(first_, k);
        bool stale = !own_run_ && made_here(h);
        if (len == 0) {
            if (!stale) host_str_free(h);
        } else if (stale || host_str_assign(&h, text, len) != 0) {
            return kNoMemory;
        }
        return kOk;
    }

    // Notes the `count` strings from `first` as made by this call. False, with them ended
    // again (the slot then stays null), when there is no memory to note them: a string
    // that could not be told apart from a stale handle is not handed out.
    bool remember(HostString first, std::uint16_t count) noexcept {
        try {
            made_.push_back({first, count});
            return true;
        } catch (const std::bad_alloc &) {
            for (std::uint32_t k = 0; k < count; ++k) tallow_str_free(slot_string(first, k));
            return false;
        }
    }

    // True when `h` is one of the strings this call has made.
    bool made_here(HostString h) const noexcept {
        for (const Made &m : made_) {
            std::uint32_t apart = (h - m.first) & 0xFFFFu;
            if ((h & 0xFFFF0000u) == (m.first & 0xFFFF0000u) && apart % 2 == 0 && apart / 2 < m.count) return true;
        }
        return false;
    }

    std::uint8_t *slot_ = nullptr;
    std::uint16_t count_ = 0;
    HostString first_ = 0;
    bool unusable_ = false;
    bool no_run_ = false;   // a run for this null slot could not be made
    bool own_run_ = false;  // the slot's run was made for it by this call

    struct Made {
        HostString first;
        std::uint16_t count;
    };
    std::vector<Made> made_;  // the strings this call made for null slots
};

}  // namespace

std::int16_t unpack_host_record(platform::MemHandle copy, const TemplateCopy &tmpl, const HostArea &area) noexcept {
    platform::ScopedLock lock(copy);
    if (!lock) return kNoMemory;
    std::string_view record(reinterpret_cast<const char *>(lock.data() + 2), read_length_word(lock.data()));
    HostSlotSink slots;
    return unpack_host_record(record, tmpl.view(), area, slots);
}

}  // namespace tallow::record
