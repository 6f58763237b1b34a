/*
 * Computes the cap codes of a position straight from its sequence and builds the image that
 * carries them. Nothing depends on the position before, so positions can be asked for in any
 * order.
 */
#include "image_tool/series_positions.h"

#include "codeplug/cap_code_step.h"

std::vector<SlotCode> codesAt(const SteppedSlots& stepped, std::int64_t sequence) {
    std::vector<SlotCode> codes;
    // Widened before multiplying: position 5000 at step 999999 is 4999995000 steps, more than 32
    // bits hold. The sequence must not be negative.
    const std::uint64_t steps = static_cast<std::uint64_t>(sequence) * stepped.step;
    for (const StepSlot& s : stepped.slots)
        codes.push_back({.map = s.map, .slot = s.slot, .code = capCodeAfterSteps(s.start, steps)});
    return codes;
}

void writeCodes(CodeplugImage& image, const std::vector<SlotCode>& codes) {
    for (const SlotCode& c : codes) writeCapCodeAddress(image, c.map, c.slot, c.code);
    // Set last, as the cap codes just written change the sum.
    image[kOffChecksum] = ImageChecksum(image);
}

std::string slotText(int map, int slot) {
    return std::to_string(map + 1) + ":A" + std::to_string(slot + 1);
}

std::string mapSlotName(int map, int slot) {
    return "Map" + std::to_string(map + 1) + " A" + std::to_string(slot + 1);
}

OrderPositions steppedPositions(const CodeplugImage& image, const SteppedSlots& stepped) {
    OrderPositions p;
    p.codesOf = [stepped](std::int64_t sequence) { return codesAt(stepped, sequence); };
    p.imageOf = [image, stepped](std::int64_t sequence) {
        CodeplugImage out = image;
        writeCodes(out, codesAt(stepped, sequence));
        return out;
    };
    return p;
}
