#pragma once
// The handshake that opens every read and write run after its first pause: the pager's first
// answer, connect, sync and the three control steps, each within its own budget of ticks.

#include <cstdint>
#include <span>

#include "app/app.h"

/// How a step drives the PC line before it waits, and what it waits for on the pager line.
enum class PcDrive : std::uint8_t { none, high, low };
enum class PagerAwait : std::uint8_t { high, low, pulse };

/// One step of a handshake: set the countdown, drive the PC line if the step drives it,
/// then wait for the pager; false when the pager missed the budget.
bool handshakeStep(App& app, std::uint16_t ticks, PcDrive drive, PagerAwait await);

/// The label of each stage of a run: readStageLabel or writeStageLabel.
using StageLabelOf = std::span<const std::uint8_t, 7> (*)(LinkStage stage);

/// The whole handshake; false when the pager missed a budget. A read and a write differ only in
/// how the PC line is driven in the first step (`first`) and in the last (`last`: a write
/// raises it, so that the pager sees a write coming), and in the labels of their stages.
bool runHandshake(App& app, PcDrive first, PcDrive last, StageLabelOf labelOf);
