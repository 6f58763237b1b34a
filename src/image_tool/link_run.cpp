#include "image_tool/link_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string_view>

#include "charset/control_escape.h"
#include "image_tool/image_file.h"
#include "image_tool/restore_hint.h"
#include "image_tool/sha256.h"
#include "image_tool/signal_epilogue.h"
#include "image_tool/tool_files.h"
#include "settings/number_text.h"
#include "settings/text_parse.h"

namespace {

// The fallback is static because callers get a reference, which must outlive this call.
const LinkEnvironment& environmentOf(const ToolContext& ctx) {
    static const LinkEnvironment kSystem;
    return ctx.link ? *ctx.link : kSystem;
}

// The first bytes that the read-back compare leaves out, up to the reserved ones that a read
// never takes from the pager.
constexpr int kFirstTailByte = kLastComparedByte + 1, kLastTailByte = 0xFB;

}  // namespace

bool openSession(ToolContext& ctx, const CommandArgs& args, PagerSession* session, int* code,
                 std::string* err) {
    std::string why;
    if (session->open(environmentOf(ctx), args.link, ctx.err, ctx.verbosity, ctx.errIsTerminal, &why))
        return true;
    *code = fail(ctx, kExitNoPort, why);
    if (err) *err = why;
    return false;
}

// An empty path is success with the log left closed, which is why later code asks isOpen() before
// it writes a row. The name "-" is turned down before open is tried, and counts as a usage error
// rather than a bad file.
bool openLog(ToolContext& ctx, const std::string& path, BatchLog* log, int* code, std::string* err) {
    if (path.empty()) return true;
    std::string why = "the log is appended to and read back, so it must be a file, not standard output";
    if (path != "-" && log->open(path, &why)) return true;
    *code = fail(ctx, path == "-" ? kExitUsage : kExitBadFile, why);
    if (err) *err = why;
    return false;
}

bool parseRetries(ToolContext& ctx, const CommandArgs& args, int* retries) {
    *retries = 0;
    if (!args.retries) return true;
    std::uint32_t n = 0;
    // The upper bound keeps the cast to int and the later retries + 1 from overflowing.
    if (parseUnsigned(*args.retries, &n) && n <= 99) {
        *retries = static_cast<int>(n);
        return true;
    }
    fail(ctx, kExitUsage, "--retries needs a number of further attempts, 0 to 99");
    return false;
}

bool checkBackupFolder(ToolContext& ctx, const CommandArgs& args, int* code, std::string* err) {
    if (!args.backupDir) return true;
    struct stat st {};
    std::string why;
    if (::stat(args.backupDir->c_str(), &st) != 0)
        why = "--backup-dir " + *args.backupDir + ": " + std::strerror(errno) + "; the pager was not touched";
    else if (!S_ISDIR(st.st_mode))
        why = "--backup-dir " + *args.backupDir + " is not a folder; the pager was not touched";
    // An empty text is the sign that both tests passed.
    if (why.empty()) return true;
    *code = fail(ctx, kExitBadFile, why);
    if (err) *err = why;
    return false;
}

bool loadWritable(ToolContext& ctx, const std::string& path, CodeplugImage* image, int* code,
                  std::string* err) {
    std::string why;
    if (!loadToolImage(ctx, path, image, &why)) {
        *code = fail(ctx, kExitBadFile, why);
        if (err) *err = why;
        return false;
    }
    const std::vector<std::string> broken = validityFailures(*image);
    if (broken.empty()) return true;
    for (const std::string& b : broken) ctx.err << inputName(path) << ": " << escapeControls(b) << "\n";
    why = inputName(path) + " fails the validity test; a pager written with it could not be read";
    *code = fail(ctx, kExitBadFile, why);
    if (err) *err = why;
    return false;
}

namespace {

/// What the tool's write of one pager keeps from one attempt to the next.
struct WriteAttempts {
    ToolContext& ctx;
    const CommandArgs& args;
    BatchLog* log;
    const ToolWriteRequest& request;
    ToolWriteResult& out;
    CodeplugImage fileBytes;  ///< the file's image with --serial, for a forced write
    /// The pager's own bytes, once a read before write has shown them: a later attempt at the
    /// same pager, which a broken write may have left with an image the tests refuse, uses them.
    std::optional<CodeplugImage> pagerOwn;
    bool backupAccepted = false;  ///< the backup holds an image that passed the tests
    /// The serial number the pager had when it first answered (the one --serial gives it, when its
    /// image failed the tests): what every command that puts the pager back writes into it.
    std::optional<std::uint32_t> ownSerial;
    int attempt = 0;
    LogRow row;  ///< the request's, with the cap code the books handed this pager
    /// The hash of the image this attempt sends to the pager, once it is known: after the read
    /// before write, the backup and the cap codes handed out.
    std::string sentSha256;
};

/// This attempt's log row, as far as it is known when the row is written.
LogRow attemptRow(const WriteAttempts& a) {
    LogRow row = a.row;
    row.attempt = a.attempt;
    row.serial = a.out.serial ? sevenDigits(*a.out.serial) : "";
    row.imageFile = a.request.file;
    row.imageSha256 = a.sentSha256;
    row.backupFile = a.out.backup;
    return row;
}

void sayForcedOverRefusedImage(const WriteAttempts& a, std::uint32_t serial) {
    say(a.ctx) << "rv417k-image: the pager's own image fails the validity test or the checksum; as "
               << (a.pagerOwn ? "it was read before this attempt" : "--force asks")
               << ", it is written all the same, with serial number " << sevenDigits(serial)
               << " and byte 0xCA from "
               << (a.pagerOwn         ? "that read"
                   : a.request.serial ? "--serial and " + a.request.file
                                      : a.request.file)
               << "\n";
}

/// The backup of the pager's image before the first attempt writes it.
LinkOutcome backUpPager(WriteAttempts& a, const CodeplugImage& pager, std::uint32_t serial, bool accepted,
                        std::string* err) {
    if (!a.out.backup.empty()) return LinkOutcome::ok;  // the pager as it was before the first attempt
    bool reused = false;
    if (!saveBackup(a.request.backups, pager, serial, &a.out.backup, &reused, err)) {
        *err = "cannot save the pager's image before the write, so nothing was written: " + *err;
        return LinkOutcome::backupFailed;
    }
    a.backupAccepted = accepted;
    say(a.ctx) << "  the pager's image before the write" << (reused ? " is saved already: " : ": ")
               << escapeControls(a.out.backup) << (accepted ? "" : " (it fails the tests)") << "\n";
    return LinkOutcome::ok;
}

/// Whether the pager is put back with its backup rather than by writing the new image again.
bool backToTheBackup(const WriteAttempts& a) {
    return !a.out.backup.empty() && a.backupAccepted && a.request.againCommand.empty();
}

/// What puts the pager back once the write began: its backup, or else the new image again.
std::string restoreCommandOf(const WriteAttempts& a) {
    if (!a.request.againCommand.empty() && !backToTheBackup(a)) return a.request.againCommand;
    const std::uint32_t serial = a.ownSerial.value_or(a.out.serial.value_or(0));
    return backToTheBackup(a) ? writeCommandLine(a.args.link, a.out.backup, serial)
                              : writeCommandLine(a.args.link, a.request.file, serial);
}

/// At the start of a stage: the log row and what the caller says, should a signal end the
/// command in it. The write itself is held from the ending signals; only a crash ends it.
void keepEpilogueOfStage(const WriteAttempts& a, const char* stage, bool written, const char* reason) {
    const bool thisAttemptWrites = written || std::string_view(stage) == "write";
    if (a.log && a.log->isOpen()) {
        LogRow row = attemptRow(a);
        // The books count an interrupted write's cap code as issued; before the write began,
        // the attempt put nothing on the pager.
        row.result = thisAttemptWrites ? "interrupted" : "failed";
        row.stage = stage;
        row.reason = reason;
        setEpilogueLogRow(a.log->fd(), a.log->rowText(row));
    }
    if (!a.request.onStage) return;
    const bool began = a.out.writeBegan || thisAttemptWrites;
    a.request.onStage(WriteProgress{.stage = stage,
                                    .attempt = a.attempt,
                                    .writeBegan = began,
                                    .written = written,
                                    .serial = a.out.serial,
                                    .serialUsed = a.out.serialUsed,
                                    .backup = a.out.backup,
                                    .restoreCommand = began ? restoreCommandOf(a) : "",
                                    .reason = reason});
}

/// Whether the pager holds what the write sends: every byte that a read takes from it (the image
/// has the pager's own bytes already).
bool holdsAlready(const CodeplugImage& pager, const CodeplugImage& image) {
    for (int i = 0; i <= kLastTailByte; ++i)
        if (pager[i] != image[i]) return false;
    return true;
}

/// The tool's look at the pager after the read before write: its serial number, the caller's
/// reason to turn it down, and the backup.
LinkOutcome lookAtPager(WriteAttempts& a, const CodeplugImage& pager, bool accepted,
                        const CodeplugImage& ownBytes, CodeplugImage* image, std::string* err) {
    const std::uint32_t serial = readSerialNumber(accepted ? pager : ownBytes);
    a.out.serial = serial;
    if (!a.ownSerial) a.ownSerial = accepted ? serial : a.request.serial.value_or(readSerialNumber(pager));
    if (!accepted) sayForcedOverRefusedImage(a, serial);
    if (a.request.serial && !a.out.serialUsed) {
        a.out.serialUsed = !accepted;
        // Whoever asked for a serial number must not believe the pager got it.
        if (accepted)
            say(a.ctx)
                << "rv417k-image: --serial was not used: the pager's own image passes the tests, so it "
                   "keeps its serial number "
                << sevenDigits(serial) << "\n";
    }
    if (a.request.refuse) {
        // The serial number the pager sent, also when its image failed the tests: a forced
        // write must not take the pager for the one whose serial number it is about to get.
        if (std::string why = a.request.refuse(readSerialNumber(pager)); !why.empty()) {
            *err = why;
            return LinkOutcome::refused;
        }
    }
    a.out.same = accepted && holdsAlready(pager, *image);
    if (a.out.same && a.request.skipSame) {
        *err = "the pager holds " + a.request.file + " already; --skip-same leaves it as it is";
        return LinkOutcome::refused;
    }
    LinkOutcome o = backUpPager(a, pager, serial, accepted, err);
    if (o == LinkOutcome::ok && a.request.handOut) o = a.request.handOut(serial, image, &a.row.capCode, err);
    if (o == LinkOutcome::ok) {
        // The pager's own bytes are in the image already; the write sets the checksum.
        CodeplugImage sent = *image;
        sent[kOffChecksum] = ImageChecksum(sent);
        a.sentSha256 = sha256Hex(sent.bytes);
        a.out.same = accepted && holdsAlready(pager, sent);
        if (a.out.same)
            say(a.ctx) << "  the pager holds " << escapeControls(a.request.file)
                       << " already; it is written all the same (--skip-same leaves such a pager as it is)\n";
    }
    if (o == LinkOutcome::ok) keepEpilogueOfStage(a, "write", false, "the command ended during the write");
    return o;
}

/// Once the pager has taken the write: a signal during the read-back ends the command at once,
/// as during any read, so the epilogue must still log that this pager was written and name
/// its backup.
void keepEpilogueOfWrittenPager(const WriteAttempts& a) {
    if (a.request.onWritten) a.request.onWritten();
    keepEpilogueOfStage(a, "read-back", true,
                        "a signal ended the command after the write, before the read-back");
    if (!a.out.backup.empty() && a.backupAccepted)
        setEpilogueNote(
            "\nrv417k-image: the pager was written, and not read back; its image of before the "
            "write is in " +
            escapeControls(a.out.backup) + ". To put it back:\n  " +
            writeCommandLine(a.args.link, a.out.backup, a.ownSerial.value_or(0)) + "\n");
}

void logAttempt(const WriteAttempts& a) {
    if (!a.log || !a.log->isOpen()) return;
    LogRow row = attemptRow(a);
    row.result = a.out.outcome == LinkOutcome::refused && a.out.same ? "same" : linkResultWord(a.out.outcome);
    row.stage = a.out.last.stage;
    row.reason = a.out.error;
    for (const SettingDifference& d : a.out.tailDifferences)
        row.reason += (row.reason.empty() ? "read back otherwise: " : ", ") + d.name;
    if (!a.log->append(row, &a.out.logError)) return;
    a.out.logError.clear();
}

/// One attempt: the session's write, what it came to, and its log row.
void attemptWrite(WriteAttempts& a, PagerSession& session) {
    ToolWriteResult& out = a.out;
    SessionWriteRequest sessionRequest{.image = a.request.image,
                                       .force = a.request.force || a.pagerOwn.has_value(),
                                       .ownBytes = a.pagerOwn ? *a.pagerOwn : a.fileBytes,
                                       .beforeWrite = nullptr,
                                       .afterWrite = nullptr};
    sessionRequest.beforeWrite = [&](const CodeplugImage& pager, bool accepted, CodeplugImage* image,
                                     std::string* err) {
        return lookAtPager(a, pager, accepted, sessionRequest.ownBytes, image, err);
    };
    sessionRequest.afterWrite = [&] { keepEpilogueOfWrittenPager(a); };
    a.sentSha256.clear();
    keepEpilogueOfStage(a, "read before write", false,
                        "a signal ended the command during the read before write");
    SessionWriteResult result;
    out.outcome = session.writeImage(sessionRequest, &result, &out.error);
    setEpilogueNote({});
    setEpilogueLogRow(-1, {});
    out.writeBegan = out.writeBegan || result.writeBegan;
    out.dataPhaseBegan = out.dataPhaseBegan || result.dataPhaseBegan;
    out.signal = result.signal;
    if (result.pagerAccepted && !a.pagerOwn) a.pagerOwn = result.pager;
    if (out.outcome == LinkOutcome::ok)
        out.tailDifferences = differences(result.written, result.readBack, kFirstTailByte, kLastTailByte);
    out.last = result;
    if (a.request.afterAttempt)
        a.request.afterAttempt(WriteAttemptEnd{.attempt = a.attempt,
                                               .outcome = out.outcome,
                                               .error = out.error,
                                               .run = result,
                                               .serial = out.serial,
                                               .backup = out.backup});
    logAttempt(a);
}

/// After a failure: how to write a pager that a broken write left refused, and once the
/// write began, what puts the pager back.
void adviseAfterFailure(const WriteAttempts& a) {
    ToolWriteResult& out = a.out;
    a.ctx.err << "rv417k-image: " << escapeControls(out.error) << "\n";
    if (out.last.pagerRead && !out.last.pagerAccepted && !out.writeBegan)
        a.ctx.err
            << "rv417k-image: when a write broke off and left the pager so, this writes it all the same, "
               "with the serial number the pager sent and byte 0xCA of the file:\n  "
            << writeCommandLine(a.args.link, a.request.file, readSerialNumber(out.last.pager)) << "\n";
    if (!out.writeBegan) return;
    out.restoreCommand = restoreCommandOf(a);
    if (backToTheBackup(a)) {
        a.ctx.err
            << "rv417k-image: the pager may not hold its image of before the write any more; that image "
               "is in "
            << escapeControls(out.backup) << ". To put it back:\n  " << out.restoreCommand << "\n";
    } else {
        a.ctx.err << "rv417k-image: the pager may hold part of the new image; to write it again:\n  "
                  << out.restoreCommand << "\n";
    }
}

}  // namespace

ToolWriteResult writePagerWithBackupAndLog(ToolContext& ctx, const CommandArgs& args, PagerSession& session,
                                           BatchLog* log, const ToolWriteRequest& request) {
    ToolWriteResult out;
    WriteAttempts a{.ctx = ctx,
                    .args = args,
                    .log = log,
                    .request = request,
                    .out = out,
                    .fileBytes = request.image,
                    .pagerOwn = std::nullopt,
                    .backupAccepted = false,
                    .ownSerial = std::nullopt,
                    .attempt = 0,
                    .row = request.row,
                    .sentSha256 = {}};
    if (request.serial) writeSerialNumber(a.fileBytes, *request.serial);
    for (a.attempt = 1; a.attempt <= request.retries + 1; ++a.attempt) {
        out.attempts = a.attempt;
        attemptWrite(a, session);
        if (out.outcome != LinkOutcome::noAnswer || out.signal || !out.logError.empty() ||
            a.attempt > request.retries)
            break;
        say(ctx) << "rv417k-image: attempt " << a.attempt << " failed: " << out.error << "; trying again\n";
    }
    for (const SettingDifference& d : out.tailDifferences)
        warn(ctx, "the pager holds another " + d.name + " than was written (written " + d.a + ", read back " +
                      d.b + "); bytes 0xEF..0xFB are not part of the read-back compare");
    if (out.outcome != LinkOutcome::ok && out.outcome != LinkOutcome::refused) adviseAfterFailure(a);
    return out;
}

void rowSlotOfFirstEnabled(const CodeplugImage& image, LogRow* row) {
    for (int map = 0; map < 3; ++map)
        for (int slot = 0; slot < 6; ++slot)
            if (const CapCode c = readCapCode(image, map, slot); !c.disabled) {
                row->slot = std::to_string(map + 1) + ":A" + std::to_string(slot + 1);
                row->capCode = sevenDigits(c.address);
                return;
            }
}

// The default takes in noPort, noAnswer and backupFailed, which all read "failed"; the row's stage
// and reason tell them apart.
const char* linkResultWord(LinkOutcome o) {
    switch (o) {
        case LinkOutcome::ok:
            return "written";
        case LinkOutcome::refused:
            return "refused";
        case LinkOutcome::interrupted:
            return "interrupted";
        case LinkOutcome::differs:
            return "differs";
        default:
            return "failed";
    }
}
