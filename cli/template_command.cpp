// template info: what the template queries (SS_ITEMCOUNT, SS_PIECECOUNT, SS_ITEMTYPE,
// SS_PIECEITEMNO, SS_PIECESIZE) say about a template, item by item.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cli/arguments.h"
#include "cli/bound_call.h"
#include "cli/commands.h"
#include "cli/failure.h"
#include "cli/line_io.h"

namespace tallow::cli {
namespace {

struct Given {
    bool escapes = false;
    std::string tmpl;
};

// A query of the template alone, or of the template and one number.
class Query {
public:
    // The template is bound once as argument 0 and stays bound, so one Query can be asked about
    // many numbers with only argument 1 changing.
    Query(const char *name, const std::string &tmpl) : call_(require_export(name)) { call_.bind_string(0, tmpl); }
    // The answer as the unsigned 16-bit count it stands for.
    std::uint16_t count() { return static_cast<std::uint16_t>(call_.invoke()); }
    std::uint16_t count(std::uint32_t number) {
        // The number goes through uint16_t to keep its 16 bits: 40000 is passed as -25536, and
        // count() turns an answer of that kind back into 40000.
        call_.bind_int16(1, static_cast<std::int16_t>(static_cast<std::uint16_t>(number)));
        return count();
    }
    std::string text(std::uint32_t number) {
        call_.bind_int16(1, static_cast<std::int16_t>(static_cast<std::uint16_t>(number)));
        // The OwnedString holds the returned host string while its bytes are copied, so the result
        // doesn't depend on that string after the return.
        OwnedString s(static_cast<HostString>(call_.invoke()));
        return std::string(s.bytes());
    }

private:
    BoundCall call_;
};

// Pads with spaces on the left. A number wider than the column is printed whole, and the
// comparison keeps the unsigned subtraction from wrapping.
std::string right(std::uint32_t n, std::size_t width) {
    std::string text = std::to_string(n);
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

void info(const Given &g) {
    std::string tmpl = argument_bytes(g.tmpl, g.escapes, "TEMPLATE");
    std::uint16_t items = Query("SS_ITEMCOUNT", tmpl).count();
    std::uint16_t pieces = Query("SS_PIECECOUNT", tmpl).count();

    // every item's piece, from each piece's first item and size
    struct Piece {
        std::uint32_t number = 0, first = 0, size = 0;
    };
    // Indexed by item number from 1, so entry 0 is never printed. An item that no piece covers
    // keeps zeros in its row.
    std::vector<Piece> piece_of(std::size_t{items} + 1);
    Query first_item("SS_PIECEITEMNO", tmpl), piece_size("SS_PIECESIZE", tmpl);
    // The counter is wider than the 16-bit count. A 16-bit one would wrap at 65535 pieces and
    // never end the loop.
    for (std::uint32_t p = 1; p <= pieces; ++p) {
        Piece piece{p, first_item.count(p), piece_size.count(p)};
        // A piece with first item 3 and size 2 fills entries 3 and 4. The second test keeps the
        // index inside the vector should a piece reach past the last item.
        for (std::uint32_t i = piece.first; i < piece.first + piece.size && i <= items; ++i) piece_of[i] = piece;
    }

    Output out(STDOUT_FILENO);
    out.write("template  " + quote_bytes(tmpl) + "\nitems     " + std::to_string(items) + "\npieces    " +
              std::to_string(pieces) + "\n");
    if (items > 0) out.write("\n item  type      piece  first   size\n");
    Query type("SS_ITEMTYPE", tmpl);
    for (std::uint32_t i = 1; i <= items; ++i) {
        std::string t = type.text(i);
        // Padding to 8 lines the types up with the heading; a longer name is kept whole and pushes
        // its row to the right.
        if (t.size() < 8) t.append(8 - t.size(), ' ');
        const Piece &p = piece_of[i];
        out.write(right(i, 5) + "  " + t + right(p.number, 7) + right(p.first, 7) + right(p.size, 7) + "\n");
    }
    if (!out.flush()) usage_error(std::string("cannot write standard output: ") + std::strerror(out.error()));
}

}  // namespace

void add_template_commands(CLI::App &app) {
    CLI::App *group = app.add_subcommand("template", "Templates: what a template describes");
    group->require_subcommand(1);
    group->footer(example("tallow template info '%&$*10'", ""));
    // Shared with the callback, because the parser writes to it after this function has returned.
    auto given = std::make_shared<Given>();
    CLI::App *sub = group->add_subcommand(
        "info", "Items, pieces, and each item's type, piece, the piece's first item and size (SS_ queries)");
    add_escapes_flag(sub, given->escapes);
    sub->add_option("template", given->tmpl, "The template, e.g. 'R3A2%&'")->type_name("TEMPLATE")->required();
    sub->footer(example("tallow template info 'R3A2%&'", ""));
    sub->callback([given] { info(*given); });
}

}  // namespace tallow::cli
