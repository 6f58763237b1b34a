#pragma once
// The file browser's state in the App: the names of the last directory search, where the
// list and the Name box stand, and the title file being loaded or saved.

#include <array>
#include <cstdint>

#include "app/field_handler.h"

/// What a name chosen in the file browser is for. The values are the File menu's item
/// numbers of "Load Power ON display text" and "Save Power ON display text".
enum class TitleFileAction : std::uint8_t { load = 4, save = 5 };

/// The file browser: the list of names found by the last directory search, the list box
/// position, the Name box cursor, and the title file buffer.
struct BrowserState {
    static constexpr int kMaxEntries = 5461;
    static constexpr int kEntryBytes = 12;
    static constexpr int kSlotRows = 10;
    static constexpr int kSlotColumns = 3;
    static constexpr int kTitleFileBytes = 17;

    /// Names of up to 12 bytes, zero-filled after the name (65,532 bytes).
    std::array<std::uint8_t, std::size_t{kMaxEntries} * kEntryBytes> names{};
    /// Entries whose name was cut at a character a file name cannot hold: what is left of
    /// it names some other file or folder, or none.
    std::array<bool, kMaxEntries> cut{};
    int entryCount = 0;
    int directoryCount = 0;  ///< entries [0, directoryCount) are directories
    int topEntry = 0;        ///< entry shown in the first slot
    int slotRow = 0;         ///< highlighted slot: row 0..9
    int slotColumn = 0;      ///< highlighted slot: column 0..2
    int namePosition = 0;    ///< Name box cell under the text cursor, 0..7
    /// The search budget left out a folder or title file that the list would have shown.
    bool listCut = false;

    TitleFileAction action = TitleFileAction::load;
    /// The key handler to give the keyboard back to on closing (the File menu's).
    FieldHandler returnHandler = nullptr;
    bool open = false;

    std::array<std::uint8_t, kTitleFileBytes> fileBuffer{};
};
