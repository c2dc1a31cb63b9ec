/*
 * Keeps one parsed template per call site: template_arg finds its slot through fn_extra, parses
 * only when the argument's bytes differ from the kept ones, and ties the C++ object's life to
 * fn_mcxt.
 */
#include "sql/postgres/template_arg.h"

#include <memory>
#include <new>

#include "sql/postgres/call.h"

namespace tallow::pg {
namespace {

// The call site's copy, in its memory context; the reset callback deletes the C++
// template when the server frees that context.
struct TemplateSlot {
    MemoryContextCallback callback;
    Template *tmpl;
};

void delete_template(void *arg) {
    auto *slot = static_cast<TemplateSlot *>(arg);
    delete slot->tmpl;
    slot->tmpl = nullptr;
}

}  // namespace

const Template &template_arg(FunctionCallInfo fcinfo, int n) {
    std::string_view bytes = arg_bytes(fcinfo, n);
    FmgrInfo *site = fcinfo->flinfo;
    auto *slot = static_cast<TemplateSlot *>(site->fn_extra);
    if (slot == nullptr) {
        // MCXT_ALLOC_NO_OOM returns null instead of raising a server error, which would jump past
        // C++ destructors. Zeroing leaves tmpl null, so the first call parses below.
        slot = static_cast<TemplateSlot *>(
            MemoryContextAllocExtended(site->fn_mcxt, sizeof(TemplateSlot), MCXT_ALLOC_NO_OOM | MCXT_ALLOC_ZERO));
        if (slot == nullptr) throw std::bad_alloc();
        slot->callback.func = delete_template;
        slot->callback.arg = slot;
        MemoryContextRegisterResetCallback(site->fn_mcxt, &slot->callback);
        site->fn_extra = slot;
    }
    if (slot->tmpl == nullptr || slot->tmpl->bytes() != bytes) {
        // Built before the old template is deleted, so a throwing constructor leaves the slot as
        // it was.
        auto made = std::make_unique<Template>(bytes);
        delete slot->tmpl;
        slot->tmpl = made.release();
    }
    return *slot->tmpl;
}

}  // namespace tallow::pg
