#pragma once
// What a position of a series' order gives its pager: the cap codes of every stepped slot, each
// from its own start, and the image that carries them. Position 0 is the order's first pager.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codeplug/codeplug_image.h"
#include "ledger/ledger.h"

/// The slots a series steps together, and the F3 presses from one pager to the next.
struct SteppedSlots {
    std::vector<StepSlot> slots;
    std::uint32_t step = 1;
};

/// The cap codes of position `sequence`: each slot's start, `sequence` times `step` F3 presses on.
std::vector<SlotCode> codesAt(const SteppedSlots& stepped, std::int64_t sequence);
/// `image` with `codes` in their slots (the slots' flag bits kept) and its checksum set.
void writeCodes(CodeplugImage& image, const std::vector<SlotCode>& codes);

/// "1:A1", as the log's slot column and --slot write it.
std::string slotText(int map, int slot);
/// "Map1 A1", as the series says it.
std::string mapSlotName(int map, int slot);

/// The positions of an order: what each gives its pager, and how many there are.
struct OrderPositions {
    std::function<std::vector<SlotCode>(std::int64_t sequence)> codesOf;
    std::function<CodeplugImage(std::int64_t sequence)> imageOf;
    /// Whether the position may go to the pager with this serial number (a row bound to another
    /// may not); null: any.
    std::function<bool(std::int64_t sequence, std::uint32_t serial)> fits;
    std::int64_t limit = -1;  ///< -1: no end
    /// What the pager given position `sequence` is told it got; null: its cap codes say it.
    std::function<std::string(std::int64_t sequence)> describe;
};

/// The positions of a stepped series from `image`.
OrderPositions steppedPositions(const CodeplugImage& image, const SteppedSlots& stepped);
