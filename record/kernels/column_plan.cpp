#include "record/kernels/column_plan.h"

#include <algorithm>

#include "record/kernels/template_reader.h"

namespace tallow::record {
namespace {

// The largest block of host memory.
constexpr std::size_t kMaxHostBlock = 65536;

// Bytes of the host record that the entries of `tmpl` describe, up to its end or its
// first fault.
std::size_t host_record_bytes(std::string_view tmpl) noexcept {
    TemplateReader reader(tmpl);
    std::size_t size = 0;
    for (Step step; (step = reader.step()) != Step::End && step != Step::Fault;) {
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        if (is_numeric(e.code)) size += std::size_t{e.count()} * item_size(e.code);
        else if (e.fixed) size += std::size_t{e.count()} * e.width;
        else size += std::size_t{e.pieces()} * 4;
    }
    return size;
}

}  // namespace

void plan_columns(std::string_view tmpl, ColumnPlan *plan) noexcept {
    plan->step_count = 0;
    plan->columns = 0;
    // The block that the C++ unpack models: the host record plus 2 bytes, at most the
    // largest block; its last byte is the limit that cursors are checked against.
    const std::size_t block = std::min(host_record_bytes(tmpl) + 2, kMaxHostBlock);
    const std::size_t limit = block - 1;
    auto fits = [block](std::size_t offset, std::size_t count) { return offset <= block && count <= block - offset; };

    // Entries after a point where every record with bytes left fails still give columns
    // (unpack gives their values as a fresh host record holds them): the walk never
    // passes the Fail step, but the steps behind it count the columns.
    TemplateReader reader(tmpl);
    std::size_t cursor = 0;
    bool failed = false;
    auto fail = [plan, &failed] {
        if (!failed) plan->steps[plan->step_count++] = ColumnStep{ColumnStep::Fail, 0, 0, 0, 0, 0, 0, 0};
        failed = true;
    };
    while (!reader.at_end()) {
        if (cursor > limit) fail();
        Step step = reader.step();
        if (step == Step::Fault) return fail();
        if (step != Step::Entry) continue;
        const Entry &e = reader.entry();
        ColumnStep s{};
        s.code = e.code;
        s.first_column = static_cast<std::uint32_t>(plan->columns);
        if (is_numeric(e.code)) {
            std::size_t run = std::size_t{e.count()} * item_size(e.code);
            s.kind = ColumnStep::Numbers;
            s.width = static_cast<std::uint8_t>(item_size(e.code));
            s.count = e.count();
            s.fit = fits(cursor, run) ? 1 : 0;
            cursor += run;
        } else if (e.fixed) {
            s.kind = ColumnStep::Fixed;
            s.text_width = e.width;
            s.count = e.count();
            // each field must end below the block's last byte
            while (s.fit < s.count && cursor + std::size_t{s.fit} * e.width + e.width < limit) ++s.fit;
            cursor += std::size_t{e.count()} * e.width;
        } else {
            s.kind = ColumnStep::Slots;
            s.per_piece = e.per_piece();
            s.count = std::uint32_t{e.pieces()} * e.per_piece();
            s.fit = fits(cursor, std::size_t{e.pieces()} * 4) ? 1 : 0;
            cursor += std::size_t{e.pieces()} * 4;
        }
        plan->columns += s.count;
        plan->steps[plan->step_count++] = s;
    }
}

}  // namespace tallow::record
