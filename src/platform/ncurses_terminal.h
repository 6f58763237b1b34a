#pragma once
// The text display and the keyboard on a Linux terminal, through ncursesw.
//
//     NcursesTerminal term;
//     std::string err;
//     if (!term.open(&err)) { /* print err, exit 1 */ }
//     term.present(screen.bytes);  Key k; while (term.waitKey(&k)) ...;
//     term.restore();              // also done by the destructor, at exit and on fatal signals
//
// One at a time: once ncurses has deleted another terminal's screen, it writes nothing more for
// a screen that was open beside it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/terminal.h"

class NcursesTerminal final : public Terminal, public KeySource {
  public:
    struct Options {
        int inFd = 0;
        int outFd = 1;
        /// Terminal type; empty means $TERM.
        std::string term;
        /// Size to assume instead of the terminal's own (for output that is not a terminal).
        int rows = 0, cols = 0;
        /// Refuse to open unless input and output are terminals.
        bool requireTerminal = true;
        /// Give the terminal back on SIGINT, SIGTERM, SIGHUP, SIGQUIT and crashes, and follow
        /// SIGWINCH. Only one open terminal at a time may do this.
        bool handleSignals = true;
        /// Milliseconds a lone ESC waits for the rest of a sequence; negative means $ESCDELAY.
        int escapeDelayMs = -1;
    };

    /// The terminal on standard input and output.
    NcursesTerminal();
    explicit NcursesTerminal(Options options);
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    /// Takes over the terminal: alternate screen, raw input, cursor hidden. Fails with a reason
    /// when input or output is not a terminal or the terminal type is unknown.
    bool open(std::string* err);
    /// Gives the terminal back as it was before open(): the shell's screen, cursor and modes.
    /// Safe to call more than once.
    void restore();

    bool monochrome() const override;
    void present(std::span<const std::uint8_t, 4000> cells) override;
    void setCursor(bool visible, int row, int col) override;
    void beep() override;

    bool waitKey(Key* key) override;
    bool keyWaiting() override;
    void discardPending() override;

    /// Clears the terminal and draws the last presented buffer whole, as after a resize.
    void repaintAll();
    /// 16 or 8 when drawing in colour, 0 in monochrome.
    int colours() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
