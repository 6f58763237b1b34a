#pragma once
// The progress of the tool's link runs on the error stream: the link's status area whenever the
// link shows it, as a line per stage, or on a terminal as one line rewritten in place with how
// far the whole command has come; and what a run is expected to take before one was measured.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "image_tool/tool_commands.h"
#include "platform/link_clock.h"
#include "platform/terminal.h"

/// What a read takes at speed index `speedIndex`, in ns, when the pager answers at once: the
/// protocol's pauses and bit cycles, and the tone.
std::int64_t expectedReadNs(int speedIndex);
/// The same of a write, whose bits go at the pager's pace: until a write has been measured,
/// half a millisecond a bit.
std::int64_t expectedWriteNs(int speedIndex);

class ProgressLine : public Terminal {
  public:
    /// Nothing under Verbosity::quiet; the time of each stage under verbose (a line per stage).
    ProgressLine(std::ostream& out, Verbosity verbosity, bool inPlace, LinkClock* clock)
        : out_(out), verbosity_(verbosity), inPlace_(inPlace), clock_(clock) {}
    bool monochrome() const override { return true; }
    void setCursor(bool, int, int) override {}
    void present(std::span<const std::uint8_t, 4000> cells) override;

    /// A command of link runs that together are expected to take `expectedNs`.
    void beginCommand(std::int64_t expectedNs);
    /// A run of the command, named on the line rewritten in place ("read before write").
    void beginRun(const char* run);
    /// Ends the line rewritten in place, so that other messages start on a line of their own.
    void endLine();
    /// A run that waits, before it touches the pager, for a processor that no other transfer
    /// holds: says so on a line of its own, with how many transfers are running.
    void waitingForProcessor(int running);

  private:
    void rewriteLine(const std::string& status, std::int64_t elapsed);

    std::ostream& out_;
    Verbosity verbosity_;
    bool inPlace_;
    LinkClock* clock_;
    std::string last_;
    std::string run_;
    std::int64_t commandStart_ = 0, expected_ = 0;
    bool lineOpen_ = false;
};
