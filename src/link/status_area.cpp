/*
 * Writes the link's progress into one row of the menu bar and keeps the label tables for it. A
 * write run puts down its 16-character message first; each stage label then covers seven of those
 * characters, until the closing message replaces the lot. Characters and attributes are written
 * separately, so the colour set with the wait or error mark stays under later text. Labels are
 * looked up by LinkStage, and the start stage has none.
 */
#include "link/status_area.h"

#include <cassert>

#include "screen/text_block.h"

namespace {
constexpr int kMessageCol = 64, kStageCol = 72, kStepCol = 78;
constexpr auto kWaitMark = cp437Row<7>("Wait!");
constexpr auto kErrorMark = cp437Row<6>("Error!");
constexpr auto kSave = cp437Row<4>("Save");

// In the order of LinkMessage, whose value is the index here.
constexpr std::array kMessages{cp437Row<16>("   Read-Start   "), cp437Row<16>("Read code OK !!!"),
                               cp437Row<16>("   Write-Start  "), cp437Row<16>("Write code OK !!")};

/// The label of a later control step: the first one's with another step digit.
constexpr StageLabel withStepDigit(StageLabel label, char digit) {
    label.back() = static_cast<std::uint8_t>(digit);
    return label;
}
/// The stage labels of a run by LinkStage, from connect on.
using StageLabels = std::array<StageLabel, 7>;
// Labels are stored at stage - 1, so check, the last stage, must have the value 7. A stage
// inserted before it without a label stops the build.
static_assert(static_cast<int>(LinkStage::check) == StageLabels{}.size());

constexpr StageLabel kReadControl = cp437Row<7>("Contrl1");
constexpr StageLabels kReadStages{cp437Row<7>("Connect"),
                                  cp437Row<7>("Synch. "),
                                  kReadControl,
                                  withStepDigit(kReadControl, '2'),
                                  withStepDigit(kReadControl, '3'),
                                  cp437Row<7>("DataBit"),
                                  cp437Row<7>("Check-B")};
// Only the first control step shows 0; the later two become "-SetB-2" and "-SetB-3".
constexpr StageLabel kWriteControl = cp437Row<7>("-SetB-0");
constexpr StageLabels kWriteStages{cp437Row<7>("-Cont-B"),
                                   cp437Row<7>("-Sync.B"),
                                   kWriteControl,
                                   withStepDigit(kWriteControl, '2'),
                                   withStepDigit(kWriteControl, '3'),
                                   cp437Row<7>("-DataB "),
                                   cp437Row<7>("-CheckB")};

void putChars(Screen& s, int col, std::span<const std::uint8_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        s.text.putChar({kStatusRow, col + static_cast<int>(i)}, text[i]);
}

void blank(Screen& s, int lastCol) {
    for (int c = kStatusFirstCol; c <= lastCol; ++c) s.text.putChar({kStatusRow, c}, ' ');
}

void paintAttributes(Screen& s, std::uint8_t attribute) {
    for (int c = kStatusFirstCol; c <= kStatusLastCol; ++c) s.text.putAttr({kStatusRow, c}, attribute);
}

std::span<const std::uint8_t, 7> stageLabel(const StageLabels& labels, LinkStage stage) {
    // start has no label: its index would fall before connect, the first entry.
    assert(stage != LinkStage::start);
    return labels[static_cast<std::size_t>(stage) - 1];
}
}  // namespace

void showWaitMark(Screen& s) {
    paintAttributes(s, s.attr(kAttrMenuBar));
    putChars(s, kStatusFirstCol, kWaitMark);
}

void showErrorMark(Screen& s) {
    putChars(s, kStatusFirstCol, kErrorMark);
    paintAttributes(s, s.attr(kAttrBoxFrame));
}

void clearWaitMark(Screen& s) {
    // Column 63 can be left out, since showWaitMark already wrote a blank there.
    blank(s, kMessageCol - 2);
}

void showSaveMark(Screen& s) {
    // Stops just short of the message, so "Save" replaces only "Read" and the row ends as "Save
    // code OK !!!".
    blank(s, kMessageCol - 1);
    putChars(s, kMessageCol, kSave);
}

void showLinkMessage(Screen& s, LinkMessage message) {
    putChars(s, kMessageCol, kMessages[static_cast<std::size_t>(message)]);
}

std::span<const std::uint8_t, 7> readStageLabel(LinkStage stage) {
    return stageLabel(kReadStages, stage);
}

std::span<const std::uint8_t, 7> writeStageLabel(LinkStage stage) {
    return stageLabel(kWriteStages, stage);
}

void showLinkStage(Screen& s, std::span<const std::uint8_t, 7> label, LinkStage stage) {
    // Relies on control1 having been shown just before: only column 78 changes, and the other six
    // characters are still that step's.
    if (stage == LinkStage::control2 || stage == LinkStage::control3)
        s.text.putChar({kStatusRow, kStepCol}, label.back());
    else
        putChars(s, kStageCol, label);
}

std::string statusAreaText(std::span<const std::uint8_t, kScreenBytes> cells) {
    std::string text;
    for (int col = kStatusFirstCol; col <= kStatusLastCol; ++col)
        text += static_cast<char>(cells[static_cast<std::size_t>(TextScreen::offset({kStatusRow, col}))]);
    return text;
}
