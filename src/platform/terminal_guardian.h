#pragma once
// A small process that outlives the program to give the terminal back what the program changed
// for its run (the console's keyboard mode, its palette, the terminal's modes) when the program
// ends without doing it itself: kill -9, a crash past every handler. It waits on a pipe that
// only the program holds open; the program's own ending dismisses it.

#include <sys/types.h>
#include <termios.h>

#include <string>

/// What the guardian gives back.
struct GuardianDuty {
    int ttyFd = -1;  ///< the terminal
    /// Where the output goes, as the terminal's input may be open for reading only; -1: ttyFd.
    int outFd = -1;
    int keyboardMode = -1;  ///< the console's keyboard mode to put back (KDSKBMODE), -1: none
    std::string output;     ///< written to the terminal (a palette given back)
    bool restoreModes = false;
    termios modes{};  ///< put back when restoreModes
};

class TerminalGuardian {
  public:
    TerminalGuardian() = default;
    ~TerminalGuardian();
    TerminalGuardian(const TerminalGuardian&) = delete;
    TerminalGuardian& operator=(const TerminalGuardian&) = delete;

    /// Starts the guardian. False, with nothing started, where it cannot be.
    bool start(const GuardianDuty& duty);
    /// The program gave everything back itself: the guardian ends without acting.
    void dismiss();
    /// The same from a signal handler, which cannot wait for the guardian's end.
    void dismissFromSignal() const;
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int pipeFd_ = -1;
};

/// What the guardian does when the program has ended: the keyboard mode, the output, the
/// modes. Where the console refuses the keyboard mode because the program led the session
/// that owned it, the console is opened again by `ttyName` in a session of its own.
void giveTerminalBack(const GuardianDuty& duty, const char* ttyName);
