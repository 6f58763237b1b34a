#pragma once
// The signals an open terminal holds. Every signal that ends the program (fatal_signals.h)
// first runs the clean-ups of signal_cleanup.h (a tone still sounding, a temporary file), then
// gives the terminal back, then ends the program as it would have; so does exit(). SIGWINCH
// wakes the key wait, which then follows the new size. The handlers make only
// async-signal-safe calls: everything they write is prepared beforehand.

#include <termios.h>

#include <span>
#include <string_view>

/// True while a terminal holds the signals; only one at a time may.
bool terminalSignalsHeld();
/// Installs the handlers for `owner`. A resize writes a byte to `wakeFd` (-1: nowhere). A
/// signal the shell ignores (nohup) stays ignored.
void holdTerminalSignals(const void* owner, int wakeFd);
/// What giving the terminal back then does: write the sequences one after the other to
/// `outFd` (one that no longer fits the fixed buffer is left out) and put `modes` back on
/// `ttyFd` (-1: no modes).
void armTerminalRestore(int outFd, std::span<const std::string_view> sequences, int ttyFd,
                        const termios& modes);
/// Run after the terminal is given back by a signal or exit(), with `context`: what the
/// sequences cannot give back (the console's keyboard mode). Async-signal-safe calls only.
void setTerminalRestoreEpilogue(void (*epilogue)(void*), void* context);
/// Puts back the handlers that were there before and disarms the restore, when `owner`
/// holds the signals; otherwise does nothing.
void releaseTerminalSignals(const void* owner);
