/*
 * Runs a program in a detached tmux session and lets a test type into it and look at its screen.
 * Each action is one tmux command, spawned without a shell and waited for; a capture comes back as
 * text with escape sequences, which is parsed into a grid of styled cells. The waiting methods
 * poll such captures, or a status file, until a deadline. The session and the script in its pane
 * talk through files in the scratch folder: one lets the program begin, one holds its exit status,
 * one its recorded output. The session has to be started before keys, captures or waits mean
 * anything.
 */
#include "support/tmux_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "charset/utf8.h"

extern char** environ;

namespace {

// Runs argv without a shell; its standard output goes to *out. Returns the exit status, or -1.
int run(const std::vector<std::string>& argv, std::string* out) {
    // Close-on-exec keeps both pipe ends out of spawned programs; the copy that dup2 makes on
    // descriptor 1 does not carry the flag, so the child still has its output.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn; nothing is copied.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must go before the reading starts, or read() would never report
    // the end of the output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buf[4096];
    // The pipe is drained before waitpid, since a child with more output than the pipe holds would
    // block and not exit. With a null out the bytes are still read, then dropped.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (out != nullptr) out->append(buf, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1, the same as one that could not be spawned.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Within single quotes the shell takes everything literally except the quote itself, so that one
// is written as close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Applies one SGR sequence's parameters to the cell style.
void applySgr(std::string_view params, PaneCell& style) {
    // A missing number counts as 0, so an empty sequence is a reset and "1;;4" reads as 1, 0, 4.
    // "1;38;5;208" reads as 1, 38, 5, 208: bold, then palette colour 208 as the foreground.
    std::vector<int> p;
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else {  // ';' or ':' separate parameters
            p.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    p.push_back(any ? value : 0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        // Reads the numbers after 38 or 48 and moves i past them, so that they are not taken for
        // attributes of their own. 5;208 gives 208; 2;255;128;0 gives 0xFF8000 marked with kRgb. A
        // cut-off sequence leaves the colour and i alone.
        auto extended = [&](int* colour) {
            if (i + 2 < p.size() && p[i + 1] == 5) {
                *colour = p[i + 2];
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                *colour = PaneCell::kRgb | p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                i += 4;
            }
        };
        if (v == 0) {
            // The reset covers the style alone; the character is carried over.
            style = PaneCell{.ch = style.ch};
        } else if (v == 1) {
            style.bold = true;
        } else if (v == 4) {
            style.underline = true;
        } else if (v == 7) {
            style.reverse = true;
        } else if (v == 22) {
            style.bold = false;
        } else if (v == 24) {
            style.underline = false;
        } else if (v == 27) {
            style.reverse = false;
        } else if (v >= 30 && v <= 37) {
            style.fg = v - 30;
        } else if (v == 38) {
            extended(&style.fg);
        } else if (v == 39) {
            style.fg = -1;
        } else if (v >= 40 && v <= 47) {
            style.bg = v - 40;
        } else if (v == 48) {
            extended(&style.bg);
        } else if (v == 49) {
            style.bg = -1;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight plain ones: 94 becomes 12, which colourName
            // calls "bright blue".
            style.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            style.bg = v - 100 + 8;
        }
        // Other attributes (dim, italic, blink, ...) do not matter to the tests.
    }
}

}  // namespace

namespace {

// A character of the VT100's line drawing set as the glyph it shows; the others stay.
std::string_view lineDrawingGlyph(char c) {
    // The two tables pair up by position: 'q' is at index 5, and so is its glyph "─". An added
    // character needs its glyph at the same place.
    static constexpr std::string_view kFrom = "jklmnqtuvwxa`~0";
    static constexpr std::array<std::string_view, kFrom.size()> kTo{"┘", "┐", "┌", "└", "┼", "─", "├", "┤",
                                                                    "┴", "┬", "│", "▒", "◆", "·", "█"};
    const std::size_t at = kFrom.find(c);
    return at == std::string_view::npos ? std::string_view() : kTo[at];
}

}  // namespace

// The grid has rows by cols cells whatever the capture holds: cells it does not reach keep their
// defaults, and what lies beyond the edges is dropped. The style and the line drawing state carry
// over from one row to the next.
PaneScreen parseCapture(std::string_view captured, int rows, int cols) {
    PaneScreen screen;
    bool lineDrawing = false;  // between SO and SI, as capture-pane marks the terminal's line drawing
    screen.rows.assign(static_cast<std::size_t>(rows), std::vector<PaneCell>(static_cast<std::size_t>(cols)));
    PaneCell style;
    int r = 0, c = 0;
    for (std::size_t i = 0; i < captured.size() && r < rows;) {
        const auto b = static_cast<unsigned char>(captured[i]);
        if (b == '\n') {
            ++r;
            c = 0;
            ++i;
        } else if (b == 0x0E || b == 0x0F) {
            lineDrawing = b == 0x0E;
            ++i;
        } else if (b == 0x1B) {
            // CSI ... final; only SGR (final 'm') changes the style. Other escapes are skipped.
            std::size_t j = i + 1;
            if (j < captured.size() && captured[j] == '[') {
                ++j;
                // For ESC [ 1 ; 3 1 m, start is at the '1' and j stops at the 'm', so the
                // parameters are "1;31". If the capture ends within the sequence, j is at its end
                // and the loop finishes.
                const std::size_t start = j;
                while (j < captured.size() && !(captured[j] >= 0x40 && captured[j] <= 0x7E)) ++j;
                if (j < captured.size() && captured[j] == 'm')
                    applySgr(captured.substr(start, j - start), style);
                i = j + 1;
            } else {
                i = j + 1;
            }
        } else {
            const auto n = static_cast<std::size_t>(decodeUtf8(captured.substr(i)).length);
            // Characters past the right edge are still counted and consumed, so that parsing stays
            // in step up to the newline.
            if (c < cols) {
                PaneCell cell = style;
                cell.ch = std::string(captured.substr(i, n));
                if (const std::string_view g = lineDrawing && n == 1 ? lineDrawingGlyph(captured[i]) : "";
                    !g.empty())
                    cell.ch = std::string(g);
                screen.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell;
            }
            ++c;
            i += n;
        }
    }
    return screen;
}

std::string PaneScreen::text(int r) const {
    std::string s;
    for (const PaneCell& cell : rows[static_cast<std::size_t>(r)]) s += cell.ch;
    return s;
}

std::string PaneScreen::dump() const {
    std::string s;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Room for the 20 digits of the largest 64-bit index, the bar and the final zero, 22 bytes
        // in all.
        char label[24];
        std::snprintf(label, sizeof label, "%2zu|", r);
        s += label + text(static_cast<int>(r)) + "|\n";
    }
    return s;
}

// Rows are searched one at a time, so a text that wraps onto the next row is not found.
bool PaneScreen::contains(std::string_view utf8) const {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (text(static_cast<int>(r)).find(utf8) != std::string::npos) return true;
    return false;
}

std::string colourName(int colour) {
    static const char* const kNames[8] = {"black", "red",     "green", "yellow",
                                          "blue",  "magenta", "cyan",  "white"};
    if (colour < 0) return "default";
    // Palette numbers below 16 share their names with the basic colours: SGR 91 and 38;5;9 both
    // store 9, "bright red".
    if (colour < 8) return kNames[colour];
    if (colour < 16) return std::string("bright ") + kNames[colour - 8];
    if (colour & PaneCell::kRgb) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%06X", colour & 0xFFFFFF);
        return buf;
    }
    return "colour " + std::to_string(colour);
}

// ------------------------------------------------------------------------------------------------

bool TmuxSession::available() {
    // A missing tmux cannot give status 0, so it counts as not available.
    return run({"tmux", "-V"}, nullptr) == 0;
}

TmuxSession::TmuxSession() : TmuxSession(Options{}) {}

TmuxSession::TmuxSession(Options options) : options_(std::move(options)) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter the sessions within one
    // of them. The name selects the tmux server, so sessions do not share one.
    name_ = "rv417k-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

TmuxSession::~TmuxSession() {
    if (started_) tmux({"kill-server"});
}

int TmuxSession::tmux(std::vector<std::string> args, std::string* out) {
    // With -L the commands reach this session's own server, and /dev/null as the configuration
    // keeps the user's settings out.
    std::vector<std::string> argv{"tmux", "-L", name_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, out);
}

bool TmuxSession::start(const std::string& command, std::string* err) {
    // The script keeps the pane open after the program, so that the screen it leaves behind
    // can be read, and records the exit status where the test can find it.
    const std::string script = scratchPath("run.sh");
    const std::string go = scratchPath("go");
    {
        // The inner block closes the stream, so the script is fully written before tmux runs it.
        std::ofstream s(script);
        // What the test's own terminal says of itself is not the pane's.
        s << "unset COLORTERM XTERM_VERSION NO_COLOR\n";
        // A UTF-8 locale, as the pane shows UTF-8, unless the test names another.
        s << "export LC_ALL=C.UTF-8\n";
        // These exports come after LC_ALL, so an entry of the test's own replaces it.
        for (const std::string& e : options_.env) s << "export " << shellQuote(e) << "\n";
        if (options_.recordOutput) s << "while [ ! -e " << shellQuote(go) << " ]; do sleep 0.02; done\n";
        s << "printf '%s\\n' " << shellQuote(options_.banner) << "\n";
        s << command << "\n";
        // The status is written under another name and then renamed, so waitForExit does not find
        // a file that exists but is still empty.
        s << "echo $? > " << shellQuote(scratchPath("status.tmp")) << "\n";
        s << "mv " << shellQuote(scratchPath("status.tmp")) << " " << shellQuote(scratchPath("status"))
          << "\n";
        s << "exec sleep 86400\n";
    }
    std::string out;
    int rc = tmux({"new-session", "-d", "-x", std::to_string(options_.cols), "-y",
                   std::to_string(options_.rows), "-s", "e2e", "sh " + shellQuote(script)},
                  &out);
    if (rc != 0) {
        *err = "tmux new-session failed (" + std::to_string(rc) + "): " + out;
        return false;
    }
    // Set once the server exists, as it tells the destructor that there is one to kill.
    started_ = true;
    if (options_.recordOutput) {
        // The program waits for the go file, so that the pipe is there before its first byte.
        tmux({"pipe-pane", "-O", "-t", "e2e", "cat > " + shellQuote(scratchPath("output"))});
        std::ofstream{go};
    }
    return true;
}

// A separate cat process fills this file, so it may lag behind the screen. The result is empty
// when there is no recording.
std::string TmuxSession::rawOutput() const {
    std::ifstream f(scratchPath("output"), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys", "-t", "e2e"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::sendText(const std::string& text) {
    // With -l the text is typed literally: "Enter" is five letters here, but the Enter key in
    // sendKeys.
    tmux({"send-keys", "-t", "e2e", "-l", text});
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    // capture() sizes its grid from these, so they have to follow the window.
    options_.cols = cols;
    options_.rows = rows;
}

bool TmuxSession::cursor(int* row, int* col, bool* visible) {
    std::string out;
    // The reply "5 12 1" means row 5, column 12, visible; tmux counts both from 0.
    if (tmux({"display-message", "-p", "-t", "e2e", "#{cursor_y} #{cursor_x} #{cursor_flag}"}, &out) != 0)
        return false;
    std::istringstream in(out);
    int shown = 0;
    if (!(in >> *row >> *col >> shown)) return false;
    *visible = shown != 0;
    return true;
}

PaneScreen TmuxSession::capture() {
    std::string out;
    // -e keeps the colours as escape sequences and -N the trailing spaces. If the command fails,
    // the empty output parses to a blank grid, and a waiting caller just tries again.
    tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}, &out);
    return parseCapture(out, options_.rows, options_.cols);
}

bool TmuxSession::waitForText(std::string_view utf8, std::chrono::milliseconds timeout, PaneScreen* seen) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PaneScreen s = capture();
        const bool found = s.contains(utf8);
        if (seen != nullptr) *seen = std::move(s);
        if (found) return true;
        // The deadline is tested after the look, so even a zero timeout gets one capture, and seen
        // holds the last screen also on failure.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::waitForSettled(std::string_view utf8, std::chrono::milliseconds timeout, PaneScreen* seen) {
    return waitUntilSettled([utf8](const PaneScreen& s) { return s.contains(utf8); }, timeout, seen);
}

bool TmuxSession::waitUntilSettled(const std::function<bool(const PaneScreen&)>& fact,
                                   std::chrono::milliseconds timeout, PaneScreen* seen) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    PaneScreen last;
    for (bool first = true;; first = false) {
        PaneScreen s = capture();
        // Settled takes two successive captures with equal cells, about 40 ms apart, and the fact
        // true of the later one; this keeps a half-drawn screen from passing. The first capture
        // has nothing to be compared with.
        const bool settled = !first && s.rows == last.rows && fact(s);
        last = std::move(s);
        if (settled || std::chrono::steady_clock::now() >= deadline) {
            if (seen != nullptr) *seen = last;
            return settled;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

bool TmuxSession::waitForExit(std::chrono::milliseconds timeout, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The file is opened anew in each round, as it appears only after the program has ended.
        std::ifstream f(scratchPath("status"));
        if (f && (f >> *status)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
