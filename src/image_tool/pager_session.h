#pragma once
// One pager on one port, as the command-line tool drives it: the App whose link state the
// read and write protocols use, the table of ports, the clock, and the progress of every
// run on the error stream.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/app.h"
#include "codeplug/codeplug_image.h"
#include "link/link_switches.h"
#include "platform/link_clock.h"
#include "platform/port_table.h"

enum class Verbosity : unsigned char;

/// What a link step came to, with the exit code it gives.
enum class LinkOutcome : std::uint8_t {
    ok,
    noPort,        ///< nothing behind the port, or it may not be opened or claimed (exit 5)
    noAnswer,      ///< the pager missed a budget, or its image failed the tests (exit 3)
    differs,       ///< the read-back is not what was written (exit 4)
    backupFailed,  ///< the pager's image could not be saved; nothing was written (exit 2)
    refused,       ///< the caller turned the pager down after the read before write; nothing written
    interrupted,   ///< a signal came during the write; it was let end, and nothing more was done
};
int exitCodeOf(LinkOutcome outcome);

/// Where the link commands find their ports and their time; tests give a virtual clock and
/// their own probe.
struct LinkEnvironment {
    LinkClock* clock = nullptr;        ///< null: the monotonic clock
    const PortProbe* probe = nullptr;  ///< null: the system's environment and /dev
};

/// The session's write of one pager: as F2 makes it, with the look at the pager that the
/// command-line tool adds before anything is written.
struct SessionWriteRequest {
    CodeplugImage image;
    /// A pager whose own image fails the tests is written all the same; its serial number and
    /// byte 0xCA then come from `ownBytes` instead of from the pager.
    bool force = false;
    CodeplugImage ownBytes;
    /// After the read before write and before anything is written, with the pager's image
    /// (`accepted`: it passed the tests) and the image about to be written, which the caller may
    /// still change (a series sets the cap codes its books hand this pager, whose serial number
    /// is known only now). Anything but ok stops the write with that outcome and the reason in
    /// *err; the backup is made here. No link budget runs during it.
    std::function<LinkOutcome(const CodeplugImage& pager, bool accepted, CodeplugImage* image,
                              std::string* err)>
        beforeWrite;
    /// After a write run that the pager took in full, before the read-back.
    std::function<void()> afterWrite;
};

/// What the session's write came to, step by step.
struct SessionWriteResult {
    CodeplugImage pager;     ///< the pager's image as the read before write received it
    bool pagerRead = false;  ///< the read before write received an image (accepted or not)
    bool pagerAccepted = false;
    bool writeBegan = false;  ///< the write run started: the pager may no longer hold its old image
    /// The write run reached its data phase: the pager may hold the new image, or part of it.
    /// False after a run that ended before: the pager holds what it held.
    bool dataPhaseBegan = false;
    CodeplugImage written;   ///< as sent: the pager's bytes taken over, the checksum set
    CodeplugImage readBack;  ///< valid once the read-back was accepted
    bool readBackDone = false;
    std::string stage;  ///< of a failure: "read before write Connect", "write DataB", ...
    int signal = 0;     ///< the signal held during the write, for outcome interrupted
};

class ProgressLine;

class PagerSession {
  public:
    PagerSession();
    ~PagerSession();
    PagerSession(const PagerSession&) = delete;
    PagerSession& operator=(const PagerSession&) = delete;

    /// Builds the port table and takes the port and speed of the switches. False, with the
    /// reason, when RV417K_LPTn is malformed or nothing stands behind the chosen port. The
    /// progress of each run goes to `progress`: one line rewritten in place when `inPlace`
    /// (a terminal), else a line per stage; nothing under -q.
    bool open(const LinkEnvironment& env, const LinkSwitches& link, std::ostream& progress,
              Verbosity verbosity, bool inPlace, std::string* err);

    /// A plain read; the pager's whole image in *image. *stage names the stage of a failure.
    LinkOutcome readImage(CodeplugImage* image, std::string* err, std::string* stage = nullptr);
    /// The write as F2 makes it: read before write (the pager keeps its serial number and byte
    /// 0xCA), the caller's look at the pager, the write, the read back and the compare of bytes
    /// 0x00..0xEE. The ending signals are held for the length of the write run, so that no
    /// pager is left half written by them; one that came ends the command after it.
    LinkOutcome writeImage(const SessionWriteRequest& request, SessionWriteResult* result, std::string* err);

    /// "LPT1", and what stands behind it.
    std::string portName() const;
    std::string deviceName() const;
    App& app() { return *app_; }
    PortTable& ports() { return ports_; }
    int portIndex() const { return app_->portIndex; }
    LinkClock* clock() { return clock_; }

  private:
    LinkOutcome runRead(bool beforeWrite, const char* what, std::string* err);
    /// The steps of writeImage; each says of its failure the stage it reached in result->stage.
    /// ok from the read before write: the pager's image was accepted, or the write is forced.
    LinkOutcome readBeforeWrite(const SessionWriteRequest& request, SessionWriteResult* result,
                                std::string* err);
    LinkOutcome runWrite(SessionWriteResult* result, std::string* err);
    LinkOutcome readBackAndCompare(SessionWriteResult* result, std::string* err);
    std::string failureText(const char* what, bool write) const;
    std::string stageText(const char* run, bool write) const;
    std::int64_t expectedRead() const;
    std::int64_t expectedWrite() const;

    std::unique_ptr<App> app_;
    std::unique_ptr<LinkClock> ownClock_;
    LinkClock* clock_ = nullptr;
    PortTable ports_;
    std::unique_ptr<ProgressLine> progress_;
    /// How long the last read and the last write run of the session took, for the progress's
    /// expected time of the next (0: none yet, an estimate from the budgets instead).
    std::int64_t readNs_ = 0, writeNs_ = 0;
};
