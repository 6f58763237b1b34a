#pragma once
// What the link commands share: the session on the port of the switches, the log, the
// retries, and the tool's write of one pager as `write` and every pager of `series` make it:
// the session's write with its backup, its retries, its log rows, its warnings and the command
// that puts a pager back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image_tool/backup_files.h"
#include "image_tool/batch_log.h"
#include "image_tool/command_args.h"
#include "image_tool/pager_session.h"
#include "settings/image_report.h"

/// Opens the session on the port and speed of the switches; on failure the message is out
/// and *code holds the exit code.
bool openSession(ToolContext& ctx, const CommandArgs& args, PagerSession* session, int* code,
                 std::string* err = nullptr);
/// Opens -l LOG when it is given (and `path` when not empty, in its place).
bool openLog(ToolContext& ctx, const std::string& path, BatchLog* log, int* code, std::string* err = nullptr);
/// --retries N: 0 when not given. False (message out) when malformed.
bool parseRetries(ToolContext& ctx, const CommandArgs& args, int* retries);

/// --backup-dir DIR, when given, must be a folder: checked before the pager is touched.
bool checkBackupFolder(ToolContext& ctx, const CommandArgs& args, int* code, std::string* err = nullptr);

/// The image to be written: a file that a pager could not give back is refused, since no
/// read (and so no later write) would accept the pager afterwards.
bool loadWritable(ToolContext& ctx, const std::string& path, CodeplugImage* image, int* code,
                  std::string* err = nullptr);

/// The slot ("1:A1") and cap code that the rows of a plain write carry: the image's first
/// enabled slot, maps in order, A1 to A6; none when every slot is disabled.
void rowSlotOfFirstEnabled(const CodeplugImage& image, LogRow* row);

/// The word for a write's outcome in the log and in --json: written, refused, interrupted,
/// differs or failed.
const char* linkResultWord(LinkOutcome o);

/// How far the tool's write of one pager has come, at the start of each of its stages: what a
/// signal that ends the command there must say.
struct WriteProgress {
    const char* stage = "";  ///< "read before write", "write" or "read-back"
    int attempt = 1;
    bool writeBegan = false;  ///< this attempt or an earlier one began to write the pager
    bool written = false;     ///< this attempt's write was taken in full; not read back yet
    std::optional<std::uint32_t> serial;
    std::optional<bool> serialUsed;  ///< as in ToolWriteResult
    std::string backup;
    std::string restoreCommand;  ///< what puts the pager back, once the write began
    std::string reason;          ///< why the command ended, should a signal end it now
};

/// How one attempt of the tool's write of a pager ended.
struct WriteAttemptEnd {
    int attempt = 1;
    LinkOutcome outcome = LinkOutcome::noAnswer;
    const std::string& error;
    const SessionWriteResult& run;
    std::optional<std::uint32_t> serial;
    const std::string& backup;
};

/// The tool's write of one pager: the session's write (SessionWriteRequest) with what the tool
/// adds around it.
struct ToolWriteRequest {
    CodeplugImage image;
    std::string file;  ///< the image file's name, for messages, the log and the restore hint
    /// The command that writes this image again after a failure, when it is not `write` of
    /// `file` (`restore SERIAL`, whose image is in the books); the backup is then not offered.
    std::string againCommand;
    BackupPlace backups;
    /// What the log rows of the pager carry besides the attempt (the slot and cap code of a series).
    LogRow row;
    /// A pager whose own image fails the tests is written with the serial number (given, or
    /// else the file's) and byte 0xCA of the file.
    bool force = false;
    std::optional<std::uint32_t> serial;
    int retries = 0;
    /// After the read before write, with the serial number the pager sent (also when its image
    /// failed the tests and a forced write gives it another): a reason to turn the pager down
    /// (nothing is written), or empty to go on.
    std::function<std::string(std::uint32_t serial)> refuse;
    /// A pager whose read before write holds what would be written is left as it is (outcome
    /// refused, `same` set).
    bool skipSame = false;
    /// After the backup, just before the write run (no link budget runs): the books hand this
    /// pager what it gets, and its cap codes go into *image and the log rows' *capCode, since
    /// its serial number is known only now. Anything but ok stops the attempt with nothing
    /// written, that outcome and the reason in *err.
    std::function<LinkOutcome(std::uint32_t serial, CodeplugImage* image, std::string* capCode,
                              std::string* err)>
        handOut;
    /// After each attempt, with what it came to: where the books settle the hand-out
    /// (SessionWriteResult::dataPhaseBegan says whether the pager may hold it) and record it.
    std::function<void(const WriteAttemptEnd&)> afterAttempt;
    /// Once the pager has taken the whole write, before it is read back (a signal may still
    /// end the command then, and what is said about it must count this pager).
    std::function<void()> onWritten;
    /// At the start of each stage of each attempt (after onWritten for the read-back).
    std::function<void(const WriteProgress&)> onStage;
};

struct ToolWriteResult {
    LinkOutcome outcome = LinkOutcome::noAnswer;
    std::string error;
    std::optional<std::uint32_t> serial;             ///< the pager's, once a read before write received it
    std::string backup;                              ///< the backup file of the pager's image, when made
    std::vector<SettingDifference> tailDifferences;  ///< bytes 0xEF..0xFB read back otherwise
    int attempts = 0;
    int signal = 0;
    bool writeBegan = false;
    bool dataPhaseBegan = false;  ///< an attempt's write reached its data phase: the pager may hold it
    std::string restoreCommand;   ///< after a failure once the write began: what puts the pager back
    /// With --serial: whether the pager took that serial number (its own image failed the
    /// tests); empty until a read before write has shown the pager.
    std::optional<bool> serialUsed;
    SessionWriteResult last;  ///< of the last attempt
    /// Why the log did not take the last attempt's row; no further attempt was made.
    std::string logError;
    /// The last read before write held what the write sends (every byte a read takes).
    bool same = false;
};

/// Writes the pager after saving its image, tries again after a link failure up to `retries`
/// times, logs every attempt, says what it did and, after a failure once the write began, how
/// to put the pager back. The caller says what success means to it.
ToolWriteResult writePagerWithBackupAndLog(ToolContext& ctx, const CommandArgs& args, PagerSession& session,
                                           BatchLog* log, const ToolWriteRequest& request);
