/*
 * Sorts out which signals are requests to end and gives signals their names. Both functions only
 * walk constant tables, without allocating or locking, since the handler in fatal_signals.cpp
 * calls isEndingSignal.
 */
#include "platform/ending_signals.h"

#include <algorithm>

namespace {

struct NamedSignal {
    int number;
    const char* name;
};

// Wider than kEndingSignals: SIGXFSZ, SIGTRAP and the crash signals have names here, though
// isEndingSignal is false for them.
constexpr NamedSignal kNames[] = {
    {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
    {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"}, {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
    {SIGTRAP, "SIGTRAP"},     {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},       {SIGILL, "SIGILL"},   {SIGSYS, "SIGSYS"},
};

}  // namespace

bool isEndingSignal(int sig) {
    return std::find(kEndingSignals.begin(), kEndingSignals.end(), sig) != kEndingSignals.end();
}

const char* signalName(int sig) {
    for (const NamedSignal& s : kNames)
        if (s.number == sig) return s.name;
    return "signal";
}
