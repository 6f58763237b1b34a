#pragma once
// The signals that end a program: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ, SIGTRAP and the crash signals. Held, each first
// runs the clean-ups of signal_cleanup.h (a tone still sounding, a temporary file, a claimed
// port), then the program's last word (the screen program gives the terminal back), then ends
// the program as the signal would have, with its usual exit status. A signal that is ignored
// when they are taken (nohup, SIGXFSZ set aside by main) stays ignored.

/// Installs the handlers; each call must be matched by releaseFatalSignals().
void holdFatalSignals();
/// Puts back the handlers that were there before, when the last holder releases them.
void releaseFatalSignals();
/// From now on an ending signal (ending_signals.h) ends the program without a core file, SIGQUIT
/// and SIGXCPU included, with the status of that signal all the same; a crash still leaves one.
void endWithoutCoreOnEndingSignals();
/// What runs after the clean-ups, in the handler (async-signal-safe calls only), with the
/// signal; nullptr: nothing.
void setFatalSignalEpilogue(void (*epilogue)(int sig));
