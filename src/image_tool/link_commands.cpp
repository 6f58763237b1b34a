/*
 * Runs the commands that work on a pager over the link: read it into a file, write a file into it,
 * compare it with a file. Each one checks its options and file, then opens the books, the session
 * and the log, in that order, before the pager is read. Read and verify share readWithRetries,
 * which lets a callback of the command complete the log row of an attempt; write leaves its
 * attempts to writePagerWithBackupAndLog and hears of them through callbacks. What a signal should
 * leave behind is prepared ahead of the step it may cut short. An attempt that the log or the
 * ledger did not take ends the command as a failure, even when the link did its work.
 */
#include "image_tool/link_commands.h"

#include <ostream>

#include "codeplug/codeplug_image.h"
#include "image_tool/command_books.h"
#include "image_tool/json_reports.h"
#include "image_tool/link_run.h"
#include "image_tool/sha256.h"
#include "image_tool/signal_epilogue.h"
#include "image_tool/tool_files.h"
#include "platform/ending_signals.h"
#include "platform/file_replace.h"
#include "settings/image_report.h"
#include "settings/number_text.h"
#include "settings/text_parse.h"

namespace {

/// "port", "device" and "speed" of the session, once it is open.
void addPort(JsonResult& json, const CommandArgs& args, const PagerSession& session) {
    // The speed index counts from zero and the name from one: index 0 is shown as "/S1".
    json.field("port", session.portName())
        .field("device", session.deviceName())
        .field("speed", "/S" + std::to_string(args.link.speedIndex + 1));
}

// Shared by the JSON object and the log row, so that both give the same reason for one ending.
constexpr const char* kReadCutShort = "a signal ended the command during the read";

/// What a signal that ends the command during this read attempt says in --json.
void prepareReadEnding(JsonResult& json, int attempt) {
    // Prepared anew before each attempt, so the count it names is that of the attempt under way,
    // not of those finished.
    json.prepareSignalEnding(
        [attempt](JsonWriter& j) {
            j.field("attempts", attempt).field("result", "interrupted").field("stage", "read");
        },
        kReadCutShort);
}

/// How a read attempt ended, for its log row; `unfinished` is the row a signal leaves.
enum class ReadEnd : std::uint8_t {
    // Passed to the callback before the attempt starts, when the image holds nothing of this
    // attempt yet; a callback must not take a hash or a serial number from it.
    unfinished,
    // No whole image came, so a callback leaves the row's "failed" as it is.
    failed,
    refusedImage,  ///< the pager sent all 256 bytes, and they fail the validity test or the checksum
    accepted,
};
using ReadRow = std::function<void(LogRow&, ReadEnd)>;

/// What a signal that ends the command during this read attempt leaves in the log.
void keepEpilogueOfRead(BatchLog& log, int attempt, const ReadRow& row) {
    // With no log there is no descriptor to leave a row on.
    if (!log.isOpen()) return;
    LogRow entry{.attempt = attempt, .result = "failed", .stage = "read", .reason = kReadCutShort};
    // The callback runs after the defaults are set and may add to them, such as the file's name;
    // with `unfinished` both callbacks here leave the result at "failed".
    row(entry, ReadEnd::unfinished);
    // The row is made into text now, ahead of the read, so that the ending needs nothing but the
    // descriptor and this text.
    setEpilogueLogRow(log.fd(), log.rowText(entry));
}

/// What a signal that ends `read` once the pager was read says in --json: the image is not saved.
void prepareSaveEnding(JsonResult& json, int attempts, const CodeplugImage& image) {
    // Takes the place of the ending prepared for the read. The serial number and the hash come
    // from the image, so it must hold the received bytes by now, those of a refused image
    // included.
    json.prepareSignalEnding(
        [&](JsonWriter& j) {
            j.field("attempts", attempts).field("result", "interrupted").field("stage", "save");
            j.field("serial_number", sevenDigits(readSerialNumber(image)))
                .field("image_sha256", sha256Hex(image.bytes));
        },
        "a signal ended the command before the image read was saved");
}

/// One read, tried again after a link failure, each attempt logged; a signal's ending of each
/// attempt is prepared before it.
struct ReadAttempts {
    // Starts as a failure, so that a result which no attempt filled in does not pass for a good
    // read.
    LinkOutcome outcome = LinkOutcome::noAnswer;
    int attempts = 0;
    std::string error, stage;
    bool refusedImage = false;  ///< the last attempt's bytes, as received, are in the image
    // Empty when the row was taken or no log is open; the commands test it before they look at the
    // outcome.
    std::string logError;       ///< why the log did not take the last attempt's row
};

/// A row that the log did not take ends the command there: what it did would not be in the books.
int endForLog(ToolContext& ctx, JsonResult& json, const std::string& logError) {
    const std::string why = logError + "; the command ends here, without this attempt in the log";
    return json.finish(fail(ctx, kExitBadFile, why), why);
}

/// The command's books, before the pager is touched; on failure the message is out.
bool openBooks(ToolContext& ctx, const CommandArgs& args, CommandBooks& books, const char* command,
               const std::string& file, const BatchLog& log, int* code, std::string* err) {
    // Runs before the log is opened and uses nothing of it but its run id. When it fails, the
    // message has been printed and `code` and `err` are set, so the caller only finishes the JSON
    // object and must not print again.
    if (books.open(args, command, file, log.runId(), code, err)) return true;
    fail(ctx, *code, *err);
    return false;
}

/// So does an attempt that the ledger did not take.
int endForBooks(ToolContext& ctx, JsonResult& json, const CommandBooks& books) {
    const std::string why = books.lost() + "; the command ends here, without this attempt in the books";
    return json.finish(fail(ctx, kExitLedger, why), why);
}
// Makes up to retries + 1 attempts: with retries 2, attempts 1, 2 and 3. The order within an
// attempt matters: prepare the signal's endings, read, withdraw the prepared row, complete the
// real row, append it to the log, record it in the books, and only then decide whether to go on.
// On return the image holds the last attempt's bytes if that read was accepted or refused by the
// tests.
ReadAttempts readWithRetries(ToolContext& ctx, PagerSession& session, BatchLog& log, CommandBooks& books,
                             JsonResult& json, int retries, CodeplugImage* image, const ReadRow& row) {
    ReadAttempts r;
    for (int attempt = 1; attempt <= retries + 1; ++attempt) {
        r.attempts = attempt;
        // Otherwise the stage of a failed attempt could stand in the row of the one after it.
        r.stage.clear();
        prepareReadEnding(json, attempt);
        keepEpilogueOfRead(log, attempt, row);
        r.outcome = session.readImage(image, &r.error, &r.stage);
        // From here on the attempt gets its real row; the prepared one, left in place, could give
        // a signal a second row for the same attempt.
        setEpilogueLogRow(-1, {});
        const bool ok = r.outcome == LinkOutcome::ok;
        // A read that failed in its last stage received every byte; the tests refused them.
        r.refusedImage = r.outcome == LinkOutcome::noAnswer && session.app().link.stage == LinkStage::check;
        // Copied before the callback runs, since the callback, the books and the saving of the
        // file all take the refused bytes from `image`.
        if (r.refusedImage) *image = session.app().receive;
        LogRow entry{.attempt = attempt, .result = "failed", .stage = r.stage};
        if (ok) entry.serial = sevenDigits(readSerialNumber(*image));
        if (!ok) entry.reason = r.error;
        // Called last, so the callback has the final say over the row: read turns "failed" into
        // "invalid" for a refused image it is allowed to keep, and verify sets "verified" or
        // "differs". The reason set just above stays unless the callback changes it.
        row(entry, ok ? ReadEnd::accepted : r.refusedImage ? ReadEnd::refusedImage : ReadEnd::failed);
        // The log comes first. If it does not take the row, the loop ends before the books are
        // told, and no further attempt is made.
        if (log.isOpen() && !log.append(entry, &r.logError)) break;
        // The books get the bytes of a refused image as well; a read that broke off is recorded
        // without one.
        books.recordRead(entry, ok || r.refusedImage ? std::optional(*image) : std::nullopt);
        if (!books.lost().empty()) break;
        // Only `noAnswer` is tried again. A refused image counts as that too, so with retries 1 a
        // pager whose bytes fail the tests is read a second time before the command gives up or
        // saves them.
        if (r.outcome != LinkOutcome::noAnswer || attempt > retries) break;
        say(ctx) << "rv417k-image: attempt " << attempt << " failed: " << r.error << "; trying again\n";
    }
    return r;
}

/// The image a read received, into -o: the pager's accepted image, or with --allow-invalid one
/// that the tests refuse, saved as it came so that its serial number can be read.
int saveReadImage(ToolContext& ctx, const std::string& out, Replacement& output, JsonResult& json,
                  const ReadAttempts& r, const CodeplugImage& image) {
    // Must come before the first byte is written: until the file is in place, a signal's object
    // has to say that the image was read but not saved.
    prepareSaveEnding(json, r.attempts, image);
    std::string err;
    // Standard output is written directly. A file is written to its temporary first and then put
    // in place, and the image counts as kept only when both steps went well.
    const bool kept = out == "-" ? writeToolFile(ctx, out, image.bytes, false, &err)
                                 : writeReplacement(output, image.bytes, &err) &&
                                       commitReplacement(output, &err) == ReplaceOutcome::done;
    if (!kept) {
        abandonReplacement(output);
        err = "cannot write " + err;
        json.field("result", "failed");
        return json.finish(fail(ctx, kExitBadFile, err), err);
    }
    const std::string serial = sevenDigits(readSerialNumber(image));
    // A refused image is saved like a good one but is not a success: the result is "invalid", and
    // the command ends with its own exit code and the link's error as the reason.
    json.field("result", r.refusedImage ? "invalid" : "read")
        .field("serial_number", serial)
        .field("image_sha256", sha256Hex(image.bytes));
    if (!r.refusedImage) {
        say(ctx) << "Read the pager, serial number " << serial << ", into " << outputName(out) << "\n";
        return json.finish(kExitOk);
    }
    say(ctx) << verdictText(image);
    // The bytes of a pager unplugged in the data phase fail the tests too: the label decides.
    warn(ctx, "the pager's image fails the validity test or the checksum; saved as it came into " +
                  outputName(out) + ": serial number " + serial + " (see that the pager's label says so)");
    return json.finish(kExitInvalidImage, r.error);
}

// Once the replacement has begun, each way out must either commit it, which saveReadImage does, or
// abandon it; a new early return needs the same. With -o - the replacement is never begun, yet the
// failure paths still hand it to abandonReplacement.
int pagerReadCommand(const CommandArgs& args, ToolContext& ctx) {
    // Taken without a check: the command's entry lists the option under `.needs`.
    const std::string& out = *args.output;
    JsonResult json(ctx, args.json);
    json.keys({"file", "port", "device", "speed", "attempts", "result", "serial_number", "image_sha256",
               "stage", "signal"});
    json.field("file", out);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    // The raw image bytes and the JSON object would be mixed in one stream; refused before
    // anything is opened.
    if (out == "-" && args.json)
        return json.finish(fail(ctx, kExitUsage, "-o - and --json both want standard output"),
                           "-o - and --json both want standard output");
    // The output is checked, and its temporary file made, before the pager is read: a read
    // that could not be kept is a read for nothing.
    Replacement output;
    std::string err;
    if (out != "-" &&
        beginReplacement(out, ReplaceRules{.force = args.force}, &output, &err) != ReplaceOutcome::done) {
        err = "cannot write " + err + "; the pager was not read";
        return json.finish(fail(ctx, kExitBadFile, err), err);
    }
    PagerSession session;
    BatchLog log;
    CommandBooks books;
    // The chain stops at the first failure, so `code` and `err` belong to that step. The log comes
    // last: a port that does not open leaves the log unopened. Each step prints its own message,
    // which is why only the JSON object is finished below.
    if (!openBooks(ctx, args, books, "read", out, log, &code, &err) ||
        !openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err)) {
        abandonReplacement(output);
        return json.finish(code, err);
    }
    addPort(json, args, session);
    CodeplugImage image;
    const ReadAttempts r =
        readWithRetries(ctx, session, log, books, json, retries, &image, [&](LogRow& row, ReadEnd end) {
            // Runs twice for an attempt: before the read with `unfinished`, when the file's name
            // is all it may add, and after it with the real ending.
            row.imageFile = out;
            // Without --allow-invalid a refused image is an ordinary failure: its row stays
            // "failed" and carries neither hash nor serial number.
            if (end != ReadEnd::accepted && !(end == ReadEnd::refusedImage && args.allowInvalid)) return;
            row.imageSha256 = sha256Hex(image.bytes);
            row.serial = sevenDigits(readSerialNumber(image));
            row.result = end == ReadEnd::accepted ? "read" : "invalid";
        });
    json.field("attempts", r.attempts);
    // Tested before the outcome: a good read that the log or the books did not take is not saved
    // either. If the log failed, the stage is "log", otherwise "ledger".
    if (!r.logError.empty() || !books.lost().empty()) {
        abandonReplacement(output);
        json.field("result", "failed").field("stage", r.logError.empty() ? "ledger" : "log");
        return r.logError.empty() ? endForBooks(ctx, json, books) : endForLog(ctx, json, r.logError);
    }
    if (r.outcome == LinkOutcome::ok || (r.refusedImage && args.allowInvalid))
        return saveReadImage(ctx, out, output, json, r, image);
    abandonReplacement(output);
    json.field("result", "failed").field("stage", r.stage);
    code = fail(ctx, exitCodeOf(r.outcome), r.error);
    // Printed just for a pager that sent its whole image; after a broken link there would be
    // nothing to save.
    if (r.refusedImage)
        ctx.err << "rv417k-image: read --allow-invalid -o FILE saves what the pager sent, so that its serial "
                   "number can be read\n";
    return json.finish(code, r.error);
}

/// "old" before the write began, "new" once the pager took the whole write, else "unknown".
const char* pagerState(bool writeBegan, bool written) {
    // `written` is looked at first, as a finished write has also begun. A write that broke off has
    // begun but is not written, which gives "unknown".
    return written ? "new" : writeBegan ? "unknown" : "old";
}

/// What a signal that ends the write in this stage says in --json.
void prepareWriteEnding(JsonResult& json, const WriteProgress& p) {
    // Called at each stage the write reports, so the object follows the progress: early on it says
    // "old" and has no serial number, and later stages fill in more.
    json.prepareSignalEnding(
        [&p](JsonWriter& j) {
            j.field("attempts", p.attempt).field("result", "interrupted");
            // Known only once the pager was read; before that the key is left out instead of
            // showing a zero.
            if (p.serial) j.field("serial_number", sevenDigits(*p.serial));
            if (p.serialUsed) j.field("serial_used", *p.serialUsed);
            j.field("backup_file", p.backup);
            // Left out while empty, unlike `backup_file`, which is put in even when no backup was
            // made.
            if (!p.restoreCommand.empty()) j.field("restore_command", p.restoreCommand);
            j.field("stage", p.stage).field("write_began", p.writeBegan);
            j.field("pager", pagerState(p.writeBegan, p.written));
        },
        p.reason);
}

/// The object of a write that a held signal ends: the write ran to its end, or failed.
int finishWriteBySignal(JsonResult& json, ToolContext& ctx, const ToolWriteResult& done) {
    ctx.signal = done.signal;
    // The outcome tells the two cases apart: `interrupted` means the held signal was let through
    // after the whole write, so the pager is "new"; with another outcome the write itself failed,
    // and the pager is "unknown" if it had begun.
    json.field("write_began", done.writeBegan)
        .field("pager", pagerState(done.writeBegan, done.outcome == LinkOutcome::interrupted))
        .field("signal", signalName(done.signal));
    // The shell's way of showing a signal: SIGINT, number 2, gives 130, and SIGTERM, number 15,
    // gives 143.
    return json.finish(128 + done.signal, done.error);
}

/// --serial N, which only --force takes: why it is wrong, or empty.
std::string serialOption(const CommandArgs& args, std::optional<std::uint32_t>* serial) {
    // Without the option the serial number stays unset and no complaint is returned, so the caller
    // can tell "not given" from serial number 0.
    if (!args.serial) return {};
    std::uint32_t n = 0;
    if (!args.force) return "--serial is for --force, where the pager's own serial number is lost";
    // The length is tested on the text, so "00000012" is refused although its value is small;
    // "9999999" has seven digits and is refused for its value.
    if (args.serial->size() > 7 || !parseUnsigned(*args.serial, &n) || n > kMaxAddress)
        return "--serial needs a serial number of up to seven digits, at most 2097151";
    *serial = n;
    return {};
}

/// What came of the write, in its object; `skipped`: --skip-same left the pager as it was.
void addWriteFields(JsonResult& json, const ToolWriteResult& done, bool skipped) {
    // A skipped write comes back with the outcome `refused`; "same" replaces that word here, and
    // the stage is left out further down, because nothing went wrong.
    json.field("attempts", done.attempts).field("result", skipped ? "same" : linkResultWord(done.outcome));
    json.field("same", done.same);
    if (done.serial) json.field("serial_number", sevenDigits(*done.serial));
    if (done.serialUsed) json.field("serial_used", *done.serialUsed);
    json.field("backup_file", done.backup);
    // These go straight to the JSON writer and not through `field`, hence the test that JSON was
    // asked for.
    if (json.enabled())
        addDifferences(json.writer(), "tail_differences", done.tailDifferences, "written", "read_back");
    if (!done.restoreCommand.empty()) json.field("restore_command", done.restoreCommand);
    if (done.outcome != LinkOutcome::ok && !skipped) json.field("stage", done.last.stage);
}

// Everything that can be refused without the pager is refused first: the retries, the serial
// number, the backup folder and the image file. The callbacks put into the request hold references
// to `books` and `json`, which therefore have to live until the write call has returned.
int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.keys({"file", "port", "device", "speed", "attempts", "result", "same", "serial_number",
               "serial_used", "backup_file", "tail_differences", "restore_command", "stage", "write_began",
               "pager", "signal"});
    json.field("file", file);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    ToolWriteRequest w;
    if (const std::string why = serialOption(args, &w.serial); !why.empty())
        return json.finish(fail(ctx, kExitUsage, why), why);
    w.force = args.force;
    std::string err;
    if (!checkBackupFolder(ctx, args, &code, &err) || !loadWritable(ctx, file, &w.image, &code, &err))
        return json.finish(code, err);
    PagerSession session;
    BatchLog log;
    CommandBooks books;
    if (!openBooks(ctx, args, books, "write", file, log, &code, &err) ||
        !openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err))
        return json.finish(code, err);
    addPort(json, args, session);
    // The write makes its own attempts, so the books hear of each through this callback, where
    // read and verify get theirs recorded by readWithRetries. What the books did not take is
    // noticed after the write, through `lost`.
    w.afterAttempt = [&books](const WriteAttemptEnd& end) { books.recordWrite(end); };
    w.file = file;
    rowSlotOfFirstEnabled(w.image, &w.row);
    w.backups = backupPlace(file, args.backupDir);
    w.retries = retries;
    w.skipSame = args.skipSame;
    w.onStage = [&json](const WriteProgress& p) { prepareWriteEnding(json, p); };
    const ToolWriteResult done = writePagerWithBackupAndLog(ctx, args, session, &log, w);
    // Both parts are needed. `same` alone is also true for a pager that held the image already and
    // was written all the same, and `refused` alone is a real refusal.
    const bool skipped = done.outcome == LinkOutcome::refused && done.same;
    addWriteFields(json, done, skipped);
    // A signal decides the ending before the log and the books are asked, so the exit code is that
    // of the signal.
    if (done.signal) return finishWriteBySignal(json, ctx, done);
    // Said before the log and the books are tested: the pager has been written by now, and the
    // user should hear so even if the command then ends with an error about its records.
    if (done.outcome == LinkOutcome::ok || skipped)
        say(ctx) << (skipped ? "The pager, serial number "
                             : "Wrote " + inputName(file) + " into the pager, serial number ")
                 << sevenDigits(done.serial.value_or(0))
                 << (skipped ? ", holds " + inputName(file) + " already; nothing was written (--skip-same)\n"
                             : "; the read-back matches\n");
    // The records come before the link's own outcome: a write that went well but has no row still
    // ends as a failure, and a failed write with no row is reported by what the log said.
    if (!done.logError.empty()) return endForLog(ctx, json, done.logError);
    if (!books.lost().empty()) return endForBooks(ctx, json, books);
    if (done.outcome != LinkOutcome::ok && !skipped) return json.finish(exitCodeOf(done.outcome), done.error);
    return json.finish(kExitOk);
}

/// What verify found, as text: the settings that differ, then the pager's own bytes.
void printVerifyReport(ToolContext& ctx, const std::string& file, const std::string& serial,
                       const VerifyReport& report) {
    if (report.differences.empty()) {
        ctx.out << "The pager, serial number " << serial << ", holds the settings of " << inputName(file)
                << ".\n";
    } else {
        ctx.out << "The pager, serial number " << serial << ", differs from " << inputName(file) << " in "
                << report.differences.size() << (report.differences.size() == 1 ? " setting" : " settings")
                << ":\n"
                << diffText(report.differences, inputName(file), "pager");
    }
    // Listed whether or not settings differ, and without effect on the exit code, which follows
    // from `differences` alone.
    if (!report.pagerOwned.empty())
        ctx.out << "\nThe pager's own bytes, which a write keeps as the pager has them:\n"
                << diffText(report.pagerOwned, inputName(file), "pager");
}

int pagerVerifyCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.keys({"file", "port", "device", "speed", "attempts", "result", "same", "serial_number",
               "differences", "pager_owned", "stage", "signal"});
    json.field("file", file);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    CodeplugImage image;
    std::string err;
    // The file is loaded before the books and the port are opened, so a bad file costs no read of
    // the pager.
    if (!loadToolImage(ctx, file, &image, &err)) return json.finish(fail(ctx, kExitBadFile, err), err);
    PagerSession session;
    BatchLog log;
    CommandBooks books;
    if (!openBooks(ctx, args, books, "verify", file, log, &code, &err) ||
        !openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err))
        return json.finish(code, err);
    addPort(json, args, session);
    CodeplugImage pager;
    VerifyReport report;
    const ReadAttempts r =
        readWithRetries(ctx, session, log, books, json, retries, &pager, [&](LogRow& row, ReadEnd end) {
            row.imageFile = file;
            // The hash of the file compared against, not of the pager's image; it needs no read,
            // so the row that a signal leaves has it too.
            row.imageSha256 = sha256Hex(image.bytes);
            // A refused image is not compared. Verify has no option to accept one, so it ends as a
            // failed attempt.
            if (end != ReadEnd::accepted) return;
            // Filled while the row is being made, and used again after the loop for the answer. An
            // accepted read ends the loop, so the report and `pager` belong to the same attempt.
            report = verifyImage(image, pager);
            row.result = report.differences.empty() ? "verified" : "differs";
            // The names of the differing settings become the row's reason, parted by commas. An
            // accepted read comes here with an empty reason, so the list starts without a comma.
            for (const SettingDifference& d : report.differences)
                row.reason += (row.reason.empty() ? "" : ", ") + d.name;
        });
    json.field("attempts", r.attempts);
    if (!r.logError.empty() || !books.lost().empty()) {
        json.field("result", "failed").field("stage", r.logError.empty() ? "ledger" : "log");
        return r.logError.empty() ? endForBooks(ctx, json, books) : endForLog(ctx, json, r.logError);
    }
    if (r.outcome != LinkOutcome::ok) {
        json.field("result", "failed").field("stage", r.stage);
        return json.finish(fail(ctx, exitCodeOf(r.outcome), r.error), r.error);
    }
    // Reached only after an accepted read whose row was taken, so the report is filled in.
    const bool same = report.differences.empty();
    const std::string serial = sevenDigits(readSerialNumber(pager));
    // Standard output then belongs to the JSON object, so the text report is not printed.
    if (json.enabled()) {
        json.field("result", same ? "same" : "differs").field("same", same).field("serial_number", serial);
        addDifferences(json.writer(), "differences", report.differences, "file", "pager");
        // Given for information only: `same` was settled from the other list, so a pager whose
        // serial number alone differs from the file's still ends with kExitOk.
        addDifferences(json.writer(), "pager_owned", report.pagerOwned, "file", "pager");
        return json.finish(same ? kExitOk : kExitDiffers);
    }
    printVerifyReport(ctx, file, serial, report);
    return same ? kExitOk : kExitDiffers;
}

}  // namespace

// The entries of the three commands, for the tool's table.

constexpr CommandInfo kReadCommand{
    .name = "read",
    .summary = "reads the pager into an image file",
    .help =
        "Reads the pager on the cable as the programming program's F4 does, with the same\n"
        "handshake and the same tests (validity test and checksum), and writes its 256 bytes\n"
        "to FILE, replacing it only once the whole image is there. Whether FILE can be written\n"
        "is made sure of before the pager is read; -o - writes standard output. The stage labels\n"
        "of the link show on the error stream as the read goes: on a terminal one line with the\n"
        "stage, how far the command has come and how long it takes, else a line per stage.\n"
        "\n"
        "A pager whose image fails the validity test or the checksum (a write that broke off)\n"
        "is refused, exit 3, as the programming program refuses it. With --allow-invalid its 256\n"
        "bytes are saved to FILE as they came, with exit 7, so that its serial number can be\n"
        "read (`show FILE`) and the pager put back with it (`restore SERIAL`).\n"
        "\n"
        "JSON (--json): file; port, device, speed; attempts; result (read, invalid, failed,\n"
        "interrupted); serial_number; image_sha256; stage of a failure; exit_code, and reason\n"
        "when it failed.\n"
        "The object comes in every ending: a signal's has result interrupted, stage read (or save,\n"
        "once the pager was read) and signal, its name (SIGINT, ...), with exit_code 128 and its\n"
        "number.\n",
    .optionsHelp =
        "  --allow-invalid  save an image that fails the tests as it came (exit 7)\n"
        "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
        "  --ledger LEDGER keep every attempt, with its image, in these books (as `series`)\n"
        "  --no-ledger     keep no books but the log's\n"
        "  --retries N     after a link failure, try up to N times more (default 0)\n"
        "  --json          what came of it as one JSON object on standard output\n",
    .takes = kEvery | options(Option::output, Option::force, Option::allowInvalid, Option::log,
                              Option::ledger, Option::noLedger, Option::retries, Option::json),
    .needs = options(Option::output),
    .port = true,
    .speed = true,
    .run = pagerReadCommand};

// The help of `write` names the bytes that the read-back compares.
static_assert(kLastComparedByte == 0xEE);

// pagerWriteCommand uses `args.files[0]` unchecked and so relies on the one operand asked for
// here. An option it reads has to be listed in `.takes` as well as in the help; of the entries
// here, only this one has --serial, --backup-dir and --skip-same.
constexpr CommandInfo kWriteCommand{
    .name = "write",
    .operands = "FILE",
    .summary = "programs the pager with an image file",
    .help =
        "Writes the image FILE into the pager as the programming program's F2 does: it reads the\n"
        "pager first (which must answer with a valid image) and keeps the pager's own serial\n"
        "number and byte 0xCA, writes all 256 bytes with a fresh checksum, reads the pager back\n"
        "and compares bytes 0x00..0xEE, which decide. A difference in bytes 0xEF..0xFB (a pager\n"
        "that kept its old dealer number) is a warning that names the settings. A FILE that\n"
        "fails the validity test is refused. When the read before write shows that the pager\n"
        "holds what would be written already (every byte a read takes), it says so and writes it\n"
        "all the same; --skip-same leaves such a pager as it is (no backup, no write, exit 0, the\n"
        "log row's result same).\n"
        "\n"
        "Before anything is written, the pager's image as it was is saved beside FILE as\n"
        "FILE.before-SERIAL.eeprom (FILE.before-SERIAL-2.eeprom and so on when that name is\n"
        "taken; an earlier one is never replaced, and one that would hold the same bytes as the\n"
        "newest for that serial number is not made again), so that `write` of that file puts the\n"
        "pager back; a write of such a file saves beside it under FILE's own name.\n"
        "\n"
        "A pager whose own image no longer passes the tests (a write that broke off) is refused,\n"
        "unless --force: the read before write is still made, but its refusal is not the end;\n"
        "the serial number and byte 0xCA then come from FILE, or the serial number from\n"
        "--serial N, and the tool says so; it also says when --serial was not used, since the\n"
        "pager's own image passed. `write --force` of a backup therefore puts its pager back in\n"
        "every case.\n"
        "\n"
        "Every signal that asks the tool to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,\n"
        "SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU) waits while the pager is being\n"
        "written, so that it is never left half written by one; the command then ends without\n"
        "the read-back (a signal during a read ends it at once). After any failure once the\n"
        "write began, the backup and the command that puts it back are named; that command\n"
        "carries --serial with the pager's own serial number, so that a pager whose image\n"
        "fails the tests gets its own back. FILE - reads standard input (the backups then are\n"
        "stdin.before-SERIAL.eeprom).\n"
        "\n"
        "JSON (--json): file; port, device, speed; attempts; result (written, same, failed,\n"
        "differs, interrupted); same (the pager held it already); serial_number; serial_used with --serial, "
        "once the pager was read;\n"
        "backup_file; tail_differences [{name, written, read_back}]\n"
        "of bytes 0xEF..0xFB; restore_command after a failure once the write began; stage of a\n"
        "failure; exit_code, and reason when it failed. The object comes in every ending: a\n"
        "signal's has result interrupted, stage (read before write, or read-back when the pager\n"
        "was written; a signal that came during the write waits for its end), write_began, pager\n"
        "(old, new, or unknown: a write that began and broke off) and signal, its name (SIGINT,\n"
        "...), with exit_code 128 and its number.\n",
    .optionsHelp =
        "  --force         write a pager whose own image fails the tests\n"
        "  --serial N      with --force: the serial number to give such a pager\n"
        "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
        "  --ledger LEDGER keep every attempt, with its image, in these books (as `series`)\n"
        "  --no-ledger     keep no books but the log's\n"
        "  --retries N     after a link failure, try up to N times more (default 0)\n"
        "  --backup-dir DIR  keep the backups in DIR instead of beside FILE\n"
        "  --json          what came of it as one JSON object on standard output\n"
        "  --skip-same     leave a pager that holds FILE already as it is\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::force, Option::serial, Option::log, Option::ledger, Option::noLedger,
                              Option::retries, Option::backupDir, Option::json, Option::skipSame),
    .port = true,
    .speed = true,
    .run = pagerWriteCommand};

// Takes neither --force nor --allow-invalid, in keeping with pagerVerifyCommand, which replaces no
// file and treats a refused image as a failure.
constexpr CommandInfo kVerifyCommand{
    .name = "verify",
    .operands = "FILE",
    .summary = "reads the pager and compares it with an image file",
    .help =
        "Reads the pager as `read` does and compares what it holds with the image FILE, setting\n"
        "by setting, as device programmers verify a part: every setting whose value differs is\n"
        "named with both values. The pager's own bytes (serial number, byte 0xCA), which a\n"
        "write keeps as the pager has them, are listed apart and do not count; the checksum\n"
        "follows the rest. Exit 0 when the settings are the same, 4 when some differ. FILE -\n"
        "reads standard input.\n"
        "\n"
        "JSON (--json): file; port, device, speed; attempts; result (same, differs, failed,\n"
        "interrupted); same; serial_number; differences and pager_owned [{name, file, pager}];\n"
        "stage of a failure; exit_code, and reason when it failed. The object comes in every\n"
        "ending: a signal's has result interrupted, stage read and signal, its name (SIGINT, ...),\n"
        "with exit_code 128 and its number.\n",
    .optionsHelp =
        "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
        "  --ledger LEDGER keep every attempt, with its image, in these books (as `series`)\n"
        "  --no-ledger     keep no books but the log's\n"
        "  --retries N     after a link failure, try up to N times more (default 0)\n"
        "  --json          what came of it as one JSON object on standard output\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::log, Option::ledger, Option::noLedger, Option::retries, Option::json),
    .port = true,
    .speed = true,
    .run = pagerVerifyCommand};
