#pragma once
// Work that must still happen when a signal ends the program, run by the code that handles
// the signal (the terminal's handlers, terminal_signals.h). Each routine may make only
// async-signal-safe calls.

using SignalCleanup = void (*)();

/// Registers a routine once; registering it again does nothing.
void addSignalCleanup(SignalCleanup cleanup);
/// Runs every registered routine. Safe inside a signal handler.
void runSignalCleanups();
