#pragma once
// One pager on one port, as the command-line tool drives it: the App whose link state the
// read and write protocols use, the table of ports, the clock, and the progress of every
// run on the error stream.

#include <iosfwd>
#include <memory>
#include <string>

#include "app/app.h"
#include "codeplug/codeplug_image.h"
#include "platform/link_clock.h"
#include "platform/port_table.h"
#include "shell/command_line.h"

/// What a link step came to, with the exit code it gives.
enum class LinkOutcome : std::uint8_t {
    ok,
    noPort,        ///< nothing behind the port, or it may not be opened or claimed (exit 5)
    noAnswer,      ///< the pager missed a budget, or its image failed the tests (exit 3)
    differs,       ///< the read-back is not what was written (exit 4)
    backupFailed,  ///< the pager's image could not be saved; nothing was written (exit 2)
};
int exitCodeOf(LinkOutcome outcome);

/// Where the link commands find their ports and their time; tests give a virtual clock and
/// their own probe.
struct LinkEnvironment {
    LinkClock* clock = nullptr;        ///< null: the monotonic clock
    const PortProbe* probe = nullptr;  ///< null: the system's environment and /dev
};

struct ProgressTerminal;

class PagerSession {
  public:
    PagerSession();
    ~PagerSession();
    PagerSession(const PagerSession&) = delete;
    PagerSession& operator=(const PagerSession&) = delete;

    /// Builds the port table and takes the port and speed of the switches. False, with the
    /// reason, when RV417K_LPTn is malformed or nothing stands behind the chosen port.
    bool open(const LinkEnvironment& env, const CommandLine& link, std::ostream& progress, std::string* err);

    /// A plain read; the pager's whole image in *image.
    LinkOutcome readImage(CodeplugImage* image, std::string* err);
    /// The write of `image` as F2 makes it: read before write (the pager keeps its serial number
    /// and byte 0xCA), then `backup` with the pager's image before anything is written, the
    /// write, the read back and the compare of bytes 0x00..0xEE. *written is the image as
    /// sent (with the pager's bytes and the checksum).
    using Backup = bool (*)(void* context, const CodeplugImage& pagerImage, std::string* err);
    LinkOutcome writeImage(const CodeplugImage& image, Backup backup, void* context, CodeplugImage* written,
                           std::string* err);

    /// The serial number of the pager on the cable, once a read before write has been
    /// accepted in the last writeImage; -1 before.
    long pagerSerial() const { return pagerSerial_; }

    App& app() { return *app_; }
    PortTable& ports() { return ports_; }
    int portIndex() const { return app_->portIndex; }
    LinkClock* clock() { return clock_; }

  private:
    LinkOutcome runRead(bool beforeWrite, const char* what, std::string* err);
    std::string failureText(const char* what, bool write) const;

    std::unique_ptr<App> app_;
    std::unique_ptr<LinkClock> ownClock_;
    LinkClock* clock_ = nullptr;
    PortTable ports_;
    std::unique_ptr<ProgressTerminal> progress_;
    long pagerSerial_ = -1;
};
