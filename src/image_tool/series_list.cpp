/*
 * Loads a list of rows, refuses it when it has faults, and turns its rows into the positions a
 * series hands out. loadSeriesList fills the SeriesList only from a list that loaded, and
 * listPositions wraps the rows in callbacks that find a row by its sequence, counted from 0. The
 * callbacks share one constant copy of the list, so they outlive the loader's own.
 */
#include "image_tool/series_list.h"

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "charset/control_escape.h"
#include "image_tool/row_list_file.h"
#include "settings/number_text.h"
#include "settings/setting_table.h"

namespace {

// More faults than a screen holds say only how many more there are.
constexpr std::size_t kFaultsShown = 20;

std::vector<SlotCode> slotCodes(const ListRow& row) {
    std::vector<SlotCode> codes;
    for (const RowCapCode& c : row.capCodes)
        codes.push_back({.map = c.map, .slot = c.slot, .code = c.address});
    return codes;
}

// The sign is tested before the cast, which would turn -1 into a huge index. With three rows, 0 to
// 2 pass and 3 does not.
bool inList(const RowList& list, std::int64_t sequence) {
    return sequence >= 0 && static_cast<std::size_t>(sequence) < list.rows.size();
}

// The slots a row gives a cap code in that its image disables, each said once: its pager would
// not answer to that cap code.
std::vector<std::string> disabledSlots(const RowList& list, const std::string& path) {
    std::vector<std::string> out;
    // Keyed by map and slot without the row, so a slot disabled in ten rows gives one warning,
    // which names the first of those lines.
    std::set<std::pair<int, int>> said;
    for (const ListRow& row : list.rows)
        for (const RowCapCode& c : row.capCodes)
            if (readCapCode(row.image, c.map, c.slot).disabled && said.insert({c.map, c.slot}).second)
                out.push_back(mapSlotName(c.map, c.slot) + " is disabled (DSB) in the image of line " +
                              std::to_string(row.line) + " of " + escapeControls(path) +
                              ": its pager will not answer to the cap code the row gives there");
    return out;
}

}  // namespace

OrderPositions listPositions(const RowList& rows) {
    // Copying a std::function copies what it captured, so the callbacks hold a shared pointer and
    // not the rows, and the list lives as long as the last of them.
    const auto list = std::make_shared<const RowList>(rows);
    OrderPositions p;
    // Past the last row there is nothing to give: the ledger's limit refuses such a position.
    p.codesOf = [list](std::int64_t sequence) {
        return inList(*list, sequence) ? slotCodes(list->rows[static_cast<std::size_t>(sequence)])
                                       : std::vector<SlotCode>{};
    };
    // An image has to be returned even out of range, so such a sequence gets the last row's. This
    // needs a list of at least one row.
    p.imageOf = [list](std::int64_t sequence) {
        return list
            ->rows[inList(*list, sequence) ? static_cast<std::size_t>(sequence) : list->rows.size() - 1]
            .image;
    };
    p.limit = static_cast<std::int64_t>(list->rows.size());
    p.fits = [list](std::int64_t sequence, std::uint32_t serial) {
        return inList(*list, sequence) && rowFits(*list, static_cast<std::size_t>(sequence), serial);
    };
    p.describe = [list](std::int64_t sequence) {
        const ListRow& row = list->rows[static_cast<std::size_t>(sequence)];
        std::string text = "the row of line " + std::to_string(row.line) + ": cap code";
        text += row.capCodes.size() == 1 ? " " : "s ";
        for (std::size_t i = 0; i < row.capCodes.size(); ++i)
            text += (i ? ", " : "") + sevenDigits(row.capCodes[i].address) + " in " +
                    mapSlotName(row.capCodes[i].map, row.capCodes[i].slot);
        return text;
    };
    return p;
}

bool loadSeriesList(ToolContext& ctx, const std::string& path, const CodeplugImage& image, SeriesList* out) {
    RowList list;
    std::vector<std::string> faults;
    if (!loadRowList(path, image, &list, &faults, &out->sha256)) {
        for (std::size_t i = 0; i < faults.size() && i < kFaultsShown; ++i)
            ctx.err << "rv417k-image: " << faults[i] << "\n";
        // With 25 faults, 20 are printed and this line counts "5 more faults"; with exactly 20 it
        // names the list alone.
        std::string what = faults.size() > kFaultsShown
                               ? std::to_string(faults.size() - kFaultsShown) + " more faults; the list"
                               : "the list";
        fail(ctx, kExitBadFile, what + " " + escapeControls(path) + " is not used, and no pager was touched");
        return false;
    }
    out->positions = listPositions(list);
    out->rows = static_cast<int>(list.rows.size());
    // Runs from the last column to the first and overwrites on each match, so the leftmost cap
    // code column wins. Columns that are no setting are passed over.
    for (auto it = list.columns.rbegin(); it != list.columns.rend(); ++it)
        if (const Setting* s = findSetting(*it); s && s->kind == ValueKind::address) {
            out->firstMap = s->map;
            out->firstSlot = s->slot;
        }
    out->warnings = disabledSlots(list, path);
    out->readAs = "List " + escapeControls(path) + ": " + std::to_string(out->rows) +
                  (out->rows == 1 ? " row" : " rows") +
                  (list.encoding == "UTF-8" ? "" : ", its Windows-1252 text converted") + "\n";
    return true;
}
