#pragma once
// The signals by which someone or something asks the program to end (a key at the terminal,
// kill, a timer, a broken pipe, a CPU limit), as against the faults of the program itself:
// every catchable signal whose default action ends the program, but SIGXFSZ (which a write
// meets as EFBIG instead) and the crash signals.

#include <array>
#include <csignal>

/// In the order in which one of them that came with others is named first.
inline constexpr std::array kEndingSignals{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

bool isEndingSignal(int sig);
/// "SIGQUIT"; "signal" for any other than these and the crash signals. Async-signal-safe.
const char* signalName(int sig);
