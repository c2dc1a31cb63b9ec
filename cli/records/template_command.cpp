// template info: what the template queries (SS_ITEMCOUNT, SS_PIECECOUNT, SS_ITEMTYPE,
// SS_PIECEITEMNO, SS_PIECESIZE) say about a template, item by item.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/call/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/output/line_io.h"
#include "cli/records/layout_picture.h"
#include "tallow11/tallow11.hpp"

namespace tallow::cli {
namespace {

struct Given {
    bool escapes = false;
    std::string tmpl;
};

// After the answers for a template that stops early (a bad character, a pending number):
// a warning saying where and why, and exit status 1.
void warn_if_faulty(const Template &tmpl) {
    if (tmpl.valid()) return;
    const TemplateLayout &l = tmpl.layout();
    std::string why = l.stop == TemplateStop::PendingNumber ? "a separator while a repeat or array number is pending"
                                                            : "bad character " + quote_bytes(tmpl.bytes().substr(l.stop_offset, 1));
    throw Failure{kExitRecord, "warning: the template stops at position " + std::to_string(l.stop_offset + 1) +
                                   " (byte offset " + std::to_string(l.stop_offset) + "): " + why +
                                   "; the items before it are shown"};
}

// A query of the template alone, or of the template and one number.
class Query {
public:
    Query(const char *name, const std::string &tmpl) : call_(require_export(name)) { call_.bind_string(0, tmpl); }
    // The answer as the unsigned 16-bit count it stands for.
    std::uint16_t count() { return static_cast<std::uint16_t>(call_.invoke()); }
    std::uint16_t count(std::uint32_t number) {
        call_.bind_int16(1, static_cast<std::int16_t>(static_cast<std::uint16_t>(number)));
        return count();
    }
    std::string text(std::uint32_t number) {
        call_.bind_int16(1, static_cast<std::int16_t>(static_cast<std::uint16_t>(number)));
        OwnedString s(static_cast<HostString>(call_.invoke()));
        return std::string(s.bytes());
    }

private:
    BoundCall call_;
};

std::string right(std::uint32_t n, std::size_t width) {
    std::string text = std::to_string(n);
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// One line of the item table: an item's type text and its piece.
struct ItemRow {
    std::string type;
    std::uint32_t piece = 0, first = 0, size = 0;
};

// The item table from the library's layout query, in one pass over the template. It
// gives what the queries give as long as no count wraps at 65536: no entry stands for
// more than 65535 items and the totals stay below 65536.
bool rows_from_layout(const Template &t, std::vector<ItemRow> &rows) {
    const TemplateLayout &layout = t.layout();
    if (layout.items > 65535 || layout.pieces > 65535) return false;
    for (const LayoutEntry &e : layout.entries)
        if (std::uint64_t(e.repeat == 0 ? 1 : e.repeat) * std::uint64_t(e.array == 0 ? 1 : e.array) > 65535)
            return false;
    for (const LayoutEntry &e : layout.entries) {
        // SS_ITEMTYPE writes a width read as a signed 16-bit number
        std::string type = e.fixed ? "$*" + std::to_string(static_cast<std::int16_t>(e.width)) : std::string(1, e.type);
        auto per_piece = static_cast<std::uint32_t>(e.array == 0 ? 1 : e.array);
        for (int k = 0; k < e.items; ++k) {
            auto piece_in_entry = static_cast<std::uint32_t>(k) / per_piece;
            rows.push_back(ItemRow{type, static_cast<std::uint32_t>(e.first_piece) + piece_in_entry,
                                   static_cast<std::uint32_t>(e.first_item) + piece_in_entry * per_piece, per_piece});
        }
    }
    return true;
}

// The item table from the template queries, one call per piece and per item: for
// templates whose counts wrap, where only the queries themselves say what they answer.
void rows_from_queries(const std::string &tmpl, std::uint16_t items, std::uint16_t pieces, std::vector<ItemRow> &rows) {
    rows.resize(items);
    Query first_item("SS_PIECEITEMNO", tmpl), piece_size("SS_PIECESIZE", tmpl);
    for (std::uint32_t p = 1; p <= pieces; ++p) {
        std::uint32_t first = first_item.count(p), size = piece_size.count(p);
        for (std::uint32_t i = first; i < first + size && i <= items; ++i)
            if (i >= 1) rows[i - 1] = ItemRow{"", p, first, size};
    }
    Query type("SS_ITEMTYPE", tmpl);
    for (std::uint32_t i = 1; i <= items; ++i) rows[i - 1].type = type.text(i);
}

struct LayoutGiven {
    bool escapes = false;
    std::string tmpl;
    std::optional<std::string> c_name;
};

void show_layout(const LayoutGiven &g) {
    Template tmpl(template_argument(g.tmpl, g.escapes, "TEMPLATE"));
    Output out(STDOUT_FILENO);
    out.write(g.c_name ? layout_c_struct(tmpl, *g.c_name) : layout_picture(tmpl));
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
    warn_if_faulty(tmpl);
}

void info(const Given &g) {
    std::string tmpl = template_argument(g.tmpl, g.escapes, "TEMPLATE");
    std::uint16_t items = Query("SS_ITEMCOUNT", tmpl).count();
    std::uint16_t pieces = Query("SS_PIECECOUNT", tmpl).count();
    std::vector<ItemRow> rows;
    if (!rows_from_layout(Template(tmpl), rows)) rows_from_queries(tmpl, items, pieces, rows);

    Output out(STDOUT_FILENO);
    out.write("template  " + quote_bytes(tmpl) + "\nitems     " + std::to_string(items) + "\npieces    " +
              std::to_string(pieces) + "\n");
    if (items > 0) out.write("\n item  type      piece  first   size\n");
    for (std::uint32_t i = 1; i <= items; ++i) {
        ItemRow &row = rows[i - 1];
        if (row.type.size() < 8) row.type.append(8 - row.type.size(), ' ');
        out.write(right(i, 5) + "  " + row.type + right(row.piece, 7) + right(row.first, 7) + right(row.size, 7) + "\n");
    }
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
    warn_if_faulty(Template(tmpl));
}

}  // namespace

void add_template_commands(CLI::App &app) {
    CLI::App *group = app.add_subcommand("template", "Templates: what a template describes, and its layout");
    group->require_subcommand(1);
    group->footer(example("tallow template layout '%&$*10'", ""));
    auto given = std::make_shared<Given>();
    CLI::App *sub = group->add_subcommand(
        "info", "Items, pieces, and each item's type, piece, the piece's first item and size (SS_ queries)");
    add_escapes_flag(sub, given->escapes);
    sub->add_option("template", given->tmpl, "The template, e.g. 'R3A2%&'")->type_name("TEMPLATE")->required();
    sub->footer(example("tallow template info 'R3A2%&'", ""));
    sub->callback([given] { info(*given); });

    auto laid = std::make_shared<LayoutGiven>();
    CLI::App *layout = group->add_subcommand(
        "layout", "The host record (offset, size, type and items of each field and slot) and the record string of a template");
    add_escapes_flag(layout, laid->escapes);
    layout->add_option("template", laid->tmpl, "The template, e.g. '%$*5A2$'")->type_name("TEMPLATE")->required();
    layout->add_option("--c", laid->c_name, "Print a C struct declaration of the host record named NAME instead")
        ->type_name("NAME");
    layout->footer(example("tallow template layout '%$*5A2$'\n  tallow template layout --c planet '%$*5A2$' > planet.h", ""));
    layout->callback([laid] { show_layout(*laid); });
}

}  // namespace tallow::cli
