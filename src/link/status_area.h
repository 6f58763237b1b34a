#pragma once
// The link's status area on the menu bar, row 1, columns 57..79: the mark ("Wait!",
// "Error!" or blanks) in columns 57..63, the run's message in columns 64..79 and over its
// columns 72..78 the label of the stage the run has reached. Its columns and its texts are
// written here and nowhere else.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "app/link_state.h"
#include "screen/screen.h"

constexpr int kStatusRow = 1, kStatusFirstCol = 57, kStatusLastCol = 79;

/// Attributes of columns 57..79 to the menu bar's own, then "Wait!" and two blanks.
void showWaitMark(Screen& s);
/// "Error!" in columns 57..62 and the error attribute over columns 57..79.
void showErrorMark(Screen& s);
/// After a plain read is accepted: columns 57..62 blank, characters only; the message stays.
void clearWaitMark(Screen& s);
/// After a write is read back unchanged: columns 57..63 blank and "Save" over the first four
/// characters of the message, which the read-back left at "Read code OK !!!".
void showSaveMark(Screen& s);

/// The messages of a run, 16 characters each.
enum class LinkMessage : std::uint8_t { readStart, readOk, writeStart, writeOk };
/// Columns 64..79, characters only.
void showLinkMessage(Screen& s, LinkMessage message);

/// A stage label: seven characters in columns 72..78.
using StageLabel = std::array<std::uint8_t, 7>;
/// The label of a read's or a write's stage from connect on.
std::span<const std::uint8_t, 7> readStageLabel(LinkStage stage);
std::span<const std::uint8_t, 7> writeStageLabel(LinkStage stage);
/// The stage's label in columns 72..78, characters only; the later control steps write only
/// their step digit, the last character of the label.
void showLinkStage(Screen& s, std::span<const std::uint8_t, 7> label, LinkStage stage);

/// The characters of the status area, columns 57..79, from a screen's cells.
std::string statusAreaText(std::span<const std::uint8_t, kScreenBytes> cells);
