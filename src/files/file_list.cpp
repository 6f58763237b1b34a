/*
 * Builds the browser's name list from two directory searches, subdirectories first and *.TXT files
 * after them, then draws the slots starting at topEntry. Both searches spend one shared budget of
 * results. Directories fill the front of the list, so directoryCount alone tells the drawing which
 * names get brackets.
 */
#include "files/file_list.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "files/browser_layout.h"
#include "platform/file_system.h"

namespace {
constexpr std::array<std::uint8_t, 11> kRefusedFileNameChars{'*', '+', ',', '/', ':', ';',
                                                             '<', '=', '>', '?', '|'};
constexpr std::uint8_t kSearchAllMask = kFileAttrDirectory;  // subdirectories besides files
constexpr std::uint8_t kSearchFilesMask = 0x07;              // ordinary, read-only, hidden, system

// Relies on the caller having cleared the names, since it writes no padding, and on the caller's
// budget for room.
void appendEntry(BrowserState& b, const FoundEntry& found) {
    const auto index = static_cast<std::size_t>(b.entryCount);
    auto* entry = &b.names[index * BrowserState::kEntryBytes];
    ++b.entryCount;
    for (int i = 0; i < BrowserState::kEntryBytes; ++i) {
        const auto c = static_cast<std::uint8_t>(found.name[static_cast<std::size_t>(i)]);
        if (!isFileNameChar(c)) {
            // A zero is the normal end of a name. Another refused code drops the rest, so "MY
            // FILE.TXT" is stored as "MY" and flagged as cut.
            b.cut[index] = c != 0;
            break;
        }
        entry[i] = c;
    }
}
}  // namespace

bool isFileNameChar(std::uint8_t c) {
    if (c < 0x22) return false;
    return std::find(kRefusedFileNameChars.begin(), kRefusedFileNameChars.end(), c) ==
           kRefusedFileNameChars.end();
}

void listDirectory(App& app) {
    BrowserState& b = app.browser;
    FileSystem* fs = app.platform.files;
    assert(fs);
    b.entryCount = 0;
    b.directoryCount = 0;
    b.names.fill(0);
    b.cut.fill(false);

    // Every search result uses one unit, listed or not, so the list can never overflow.
    int budget = BrowserState::kMaxEntries;
    FoundEntry found;
    bool more = fs->findFirst("*.*", kSearchAllMask, &found);
    for (; more; more = budget > 0 && fs->findNext(&found)) {
        --budget;
        // Ordinary files skipped here have already cost a unit: 5000 results of either kind leave
        // 461 for the *.TXT search.
        if (!(found.attributes & kFileAttrDirectory)) continue;
        appendEntry(b, found);
        ++b.directoryCount;
    }
    // What the budget left out is looked for only to say so at the list's foot.
    b.listCut = false;
    if (budget == 0) {
        while (!b.listCut && fs->findNext(&found)) b.listCut = (found.attributes & kFileAttrDirectory) != 0;
        // With no budget left for title files, a single match is enough to call the list cut.
        if (!b.listCut) b.listCut = fs->findFirst("*.TXT", kSearchFilesMask, &found);
    } else {
        for (more = fs->findFirst("*.TXT", kSearchFilesMask, &found); more;
             more = budget > 0 && fs->findNext(&found)) {
            --budget;
            appendEntry(b, found);
        }
        // Exactly 5461 results still make a complete list, so one more has to turn up before it
        // counts as cut.
        b.listCut = budget == 0 && fs->findNext(&found);
    }
    b.topEntry = 0;
    drawFileList(app);
    const std::uint8_t* foot = b.listCut ? kListCutFoot.data() : &kBrowserText.cell(kBrowserRows - 1, 0);
    for (int c = 0; c < kBrowserCols; ++c) app.screen.text.putChar(kListFoot + Cell{0, c}, foot[c]);
}

void drawFileList(App& app) {
    const BrowserState& b = app.browser;
    TextScreen& t = app.screen.text;
    for (int column = 0; column < BrowserState::kSlotColumns; ++column) {
        for (int row = 0; row < BrowserState::kSlotRows; ++row) {
            // Names run down one column before the next begins.
            const int i = b.topEntry + BrowserState::kSlotRows * column + row;
            const Cell slot = slotCell(row, column);
            const bool shown = i < b.entryCount;
            const bool directory = shown && i < b.directoryCount;
            t.putChar(slot, directory ? '[' : ' ');
            t.putChar(slot + Cell{0, kSlotNameCells + 1}, directory ? ']' : ' ');
            for (int k = 0; k < kSlotNameCells; ++k) {
                std::uint8_t c = ' ';
                if (shown)
                    c = b.names[static_cast<std::size_t>(i) * BrowserState::kEntryBytes +
                                static_cast<std::size_t>(k)];
                // The zeros after a short name become blanks. Slots past the last entry are
                // blanked as well, which wipes names left from an earlier drawing.
                t.putChar(slot + Cell{0, 1 + k}, c < 0x20 ? ' ' : c);
            }
        }
    }
}
