#pragma once
// End-to-end tests of a real program in a real terminal: tmux, one private server per test, as
// tmux tests itself. The pane's screen is read through `capture-pane -e` and an SGR-state parser,
// so characters and colours of every cell can be checked.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/scratch_folder.h"

/// One cell of a captured pane.
struct PaneCell {
    std::string ch = " ";  // the glyph as UTF-8
    int fg = -1, bg = -1;  // -1 the terminal's default, 0..255 palette, kRgb | 0xRRGGBB direct
    bool bold = false, reverse = false, underline = false;

    static constexpr int kRgb = 1 << 24;
    bool operator==(const PaneCell&) const = default;
};

/// A pane's screen: rows of cells.
struct PaneScreen {
    std::vector<std::vector<PaneCell>> rows;

    /// The characters of row `r` as UTF-8.
    std::string text(int r) const;
    /// All rows, one line each, for failure messages.
    std::string dump() const;
    bool contains(std::string_view utf8) const;
    const PaneCell& at(int r, int c) const {
        return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    }
};

/// Parses `capture-pane -p -e` output. SGR state carries over from line to line, as tmux writes it.
PaneScreen parseCapture(std::string_view captured, int rows, int cols);

/// Colour names of the 16-colour palette for failure messages ("blue", "bright white").
std::string colourName(int colour);

class TmuxSession {
  public:
    struct Options {
        int cols = 80, rows = 25;
        /// Environment for the program, as NAME=value.
        std::vector<std::string> env;
        /// A line printed before the program starts, to see the shell's screen come back.
        std::string banner = "rv417k-e2e-shell-screen";
        /// Keep every byte the program writes to the pane (tmux's pipe-pane), to be read with
        /// rawOutput(): for sequences that leave no trace on the screen.
        bool recordOutput = false;
    };

    /// True when tmux can be run.
    static bool available();

    TmuxSession();
    explicit TmuxSession(Options options);
    ~TmuxSession();  // kills the private server
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// Starts `command` (run by sh) in a new pane. After it ends, the pane stays with the shell
    /// screen it left, and its exit status is kept.
    bool start(const std::string& command, std::string* err);

    /// Keys by tmux name: "F10", "C-F1", "M-f", "Escape", "Enter", "Up", "a".
    void sendKeys(const std::vector<std::string>& keys);
    /// Text typed as it is.
    void sendText(const std::string& text);

    PaneScreen capture();
    /// Waits until the screen shows `utf8`; the last capture is left in *seen.
    bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout, PaneScreen* seen = nullptr);
    /// Waits until the screen shows `utf8` and has stopped changing (a terminal takes in a
    /// program's output in pieces, so a capture may catch a screen half drawn).
    bool waitForSettled(std::string_view utf8, std::chrono::milliseconds timeout, PaneScreen* seen = nullptr);
    /// Waits until `fact` holds of a screen that has stopped changing.
    bool waitUntilSettled(const std::function<bool(const PaneScreen&)>& fact,
                          std::chrono::milliseconds timeout, PaneScreen* seen = nullptr);
    /// Waits until the program has ended; its exit status (128 + signal for a signal).
    bool waitForExit(std::chrono::milliseconds timeout, int* status);

    /// Where the pane's cursor is, and whether it is shown.
    bool cursor(int* row, int* col, bool* visible);
    /// Resizes the window, as a user dragging the terminal's corner would.
    void resize(int cols, int rows);
    /// What the pane was sent since the start, when Options::recordOutput is set.
    std::string rawOutput() const;
    /// A path in the session's private temporary folder (for a pid file, say).
    std::string scratchPath(const std::string& name) const { return folder_.path(name); }

    const std::string& serverName() const { return name_; }

  private:
    int tmux(std::vector<std::string> args, std::string* out = nullptr);

    Options options_;
    std::string name_;
    ScratchFolder folder_{ScratchFolder::Place::aside};
    bool started_ = false;
};
