#include "sql/template_arg.h"

#include <memory>

namespace tallow::sql {

TemplateArg::TemplateArg(sqlite3_context *ctx, sqlite3_value **argv, int index) {
    std::string_view bytes = arg_bytes(argv[index]);
    auto *cached = static_cast<const Template *>(sqlite3_get_auxdata(ctx, index));
    if (cached != nullptr && cached->bytes() == bytes) {
        template_ = cached;
        return;
    }
    auto made = std::make_unique<Template>(bytes);
    // SQLite may free the copy at once (out of memory): use it only if it is still there.
    sqlite3_set_auxdata(ctx, index, made.release(), [](void *p) { delete static_cast<Template *>(p); });
    cached = static_cast<const Template *>(sqlite3_get_auxdata(ctx, index));
    if (cached != nullptr) {
        template_ = cached;
    } else {
        local_.emplace(bytes);
        template_ = &*local_;
    }
}

}  // namespace tallow::sql
