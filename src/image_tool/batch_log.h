#pragma once
// The log of the link commands: CSV with a header, one row per attempt at a pager, appended
// and flushed to the disk row by row, so that a day's series keeps its books also when the
// machine goes down. A series reads its books back from the log to carry on and to refuse
// what it already did.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// One attempt at a pager. time, run id and tool version are filled in by the log.
struct LogRow {
    int attempt = 1;
    std::string serial = {};  ///< seven digits; empty when the pager gave none
    std::string slot = {};    ///< "1:A1" in a series
    std::string capCode = {};
    std::string imageFile = {};
    std::string imageSha256 = {};
    std::string backupFile = {};
    std::string result = {};  ///< read, written, verified, differs, refused, failed, interrupted
    std::string stage = {};   ///< the link stage a failure came to
    std::string reason = {};
};

/// The columns, in order, as the header names them.
const std::vector<std::string>& logColumns();

class BatchLog {
  public:
    BatchLog();
    ~BatchLog();
    BatchLog(const BatchLog&) = delete;
    BatchLog& operator=(const BatchLog&) = delete;

    /// Opens the file for appending, creating it with the header; a file whose header is
    /// not this one is refused (its rows would not line up). False, with the reason.
    bool open(const std::string& path, std::string* err);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    /// Appends the row and flushes it to the disk; false, with the reason, when it cannot.
    bool append(const LogRow& row, std::string* err);
    const std::string& runId() const { return runId_; }
    /// The row as append writes it, for a signal handler to write when it must; the file.
    std::string rowText(const LogRow& row) const;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::string path_;
    std::string runId_;
};

/// Whether the file `fd` is empty or ends in a line break; false after a row cut short.
/// Async-signal-safe.
bool endsInLineBreak(int fd);

/// The books of a series: the pagers programmed and the cap codes issued, as its logs show
/// them and as the series adds to them.
struct SeriesBooks {
    struct Entry {
        std::string serial = {}, capCode = {}, time = {};
    };
    std::map<std::string, Entry> programmed;   ///< by serial number
    std::map<std::uint32_t, Entry> issued;     ///< by cap code
    std::optional<std::uint32_t> lastCapCode;  ///< of the last row that issued one
    std::string lastSlot;                      ///< that row's slot
    std::string lastSerial, lastImageSha256;   ///< that row's; the hash empty when not whole
    std::string lastLog;                       ///< the log that row stands in
    int lastLine = 0;                          ///< and its line there
    /// What the reading named and took as the worst it can mean: rows cut short, CR LF.
    std::vector<std::string> notes;
};

/// Adds what the log at `path` shows as done (in this version's or the first version's
/// columns) to `books`. A missing file is an error; so is anything but a plain file (never
/// waited on), one without a known header, and a line that is no row of the log (more fields
/// than the header, no time first, a result the tool does not write). A row cut short counts
/// what it holds whole and is named in the notes.
bool readBooksFromLog(const std::string& path, SeriesBooks* books, std::string* err);

/// UTC now as ISO 8601 with its offset: 2026-05-01T09:14:03+00:00.
std::string utcNow();
/// One CSV field, quoted when it must be.
std::string csvField(const std::string& text);
/// The fields of one CSV line (no line breaks inside fields).
std::vector<std::string> csvFields(const std::string& line);
