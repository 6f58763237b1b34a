/*
 * Takes one pager through read before write, backup, write, read-back and logging, with retries,
 * and makes the checks that come before. A failing check reports through fail and returns false,
 * passing on the exit code and text where its caller gave places for them. writePagerAsToolDoes
 * hands control to PagerSession::writeImage, which calls back before the write, to settle serial
 * number, refusal and backup, and after it, to arm the messages for a signal. Both callbacks work
 * on one PagerWritten, which also feeds the log rows and the closing advice. The session must be
 * open already; the log may be null or closed.
 */
#include "image_tool/link_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "image_tool/image_file.h"
#include "image_tool/number_text.h"
#include "image_tool/signal_words.h"
#include "image_tool/text_parse.h"
#include "image_tool/tool_files.h"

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
    // Each failed test gets its own line first; the summary that follows goes through fail and is
    // the only text handed to the caller.
    for (const std::string& b : broken) ctx.err << inputName(path) << ": " << b << "\n";
    why = inputName(path) + " fails the validity test; a pager written with it could not be read";
    *code = fail(ctx, kExitBadFile, why);
    if (err) *err = why;
    return false;
}

// Inside single quotes a shell takes everything literally except the quote itself, so that one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// name is quoted too, or it would vanish from the command line.
std::string shellWord(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./+-:=@%,") == std::string::npos;
    if (plain) return text;
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The indices count from 0 and the switches from 1: portIndex 0 with speedIndex 1 gives /P1 /S2.
std::string writeCommandLine(const CommandArgs& args, const std::string& file, bool force) {
    return std::string("rv417k-image write ") + (force ? "--force " : "") + shellWord(file) + " /P" +
           std::to_string(args.link.portIndex + 1) + " /S" + std::to_string(args.link.speedIndex + 1);
}

PagerWritten writePagerAsToolDoes(ToolContext& ctx, const CommandArgs& args, PagerSession& session,
                                  BatchLog* log, const PagerWrite& w) {
    PagerWritten out;
    // The serial number goes into a copy, so w.image stays as the caller gave it. The copy
    // supplies the pager's own bytes when no accepted read of the pager is at hand.
    CodeplugImage fileBytes = w.image;
    if (w.serial) writeSerialNumber(fileBytes, *w.serial);
    // The pager's own bytes, once a read before write has shown them: a later attempt at the
    // same pager, which a broken write may have left with an image the tests refuse, uses them.
    std::optional<CodeplugImage> pagerOwn;
    bool backupAccepted = false;
    // The count is of further attempts: retries 2 allows attempts 1, 2 and 3.
    for (int attempt = 1; attempt <= w.retries + 1; ++attempt) {
        out.attempts = attempt;
        // This attempt's log row, as far as it is known when the row is written.
        const auto attemptRow = [&] {
            // The lambda reads out by reference, so a row made after beforeWrite has run carries
            // the serial number and backup name found there.
            LogRow row = w.row;
            row.attempt = attempt;
            row.serial = out.serial ? sevenDigits(*out.serial) : "";
            row.imageFile = w.file;
            row.imageSha256 = w.fileSha256;
            row.backupFile = out.backup;
            return row;
        };
        // Once an earlier attempt has read a valid image from the pager, force is on even without
        // --force: a half-finished write may have spoilt that image, and the retry would otherwise
        // stop at its read before write.
        WriteRequest request{.image = w.image,
                             .force = w.force || pagerOwn.has_value(),
                             .ownBytes = pagerOwn ? *pagerOwn : fileBytes,
                             .beforeWrite = nullptr,
                             .afterWrite = nullptr};
        request.beforeWrite = [&](const CodeplugImage& pager, bool accepted, std::string* err) {
            // With a refused image the serial number is taken from the bytes that will be written
            // in place of the pager's own.
            const std::uint32_t serial = readSerialNumber(accepted ? pager : request.ownBytes);
            out.serial = serial;
            if (!accepted)
                say(ctx) << "rv417k-image: the pager's own image fails the validity test or the checksum; as "
                         << (pagerOwn ? "it was read before this attempt" : "--force asks")
                         << ", it is written all the same, with serial number " << sevenDigits(serial)
                         << " and byte 0xCA from "
                         << (pagerOwn   ? "that read"
                             : w.serial ? "--serial and " + w.file
                                        : w.file)
                         << "\n";
            // The refusal is asked before the backup, so a pager turned down leaves no new backup
            // file.
            if (w.refuse) {
                if (std::string why = w.refuse(serial); !why.empty()) {
                    *err = why;
                    return LinkOutcome::refused;
                }
            }
            if (!out.backup.empty()) return LinkOutcome::ok;  // the pager as it was before the first attempt
            bool reused = false;
            if (!saveBackup(w.backups, pager, serial, &out.backup, &reused, err)) {
                *err = "cannot save the pager's image before the write, so nothing was written: " + *err;
                return LinkOutcome::backupFailed;
            }
            // Kept for the closing advice: only a backup that passed the tests is offered for
            // putting the pager back.
            backupAccepted = accepted;
            say(ctx) << "  the pager's image before the write" << (reused ? " is saved already: " : ": ")
                     << out.backup << (accepted ? "" : " (it fails the tests)") << "\n";
            return LinkOutcome::ok;
        };
        // A signal during the read-back ends the command at once, as during any read: the log
        // and the error stream must still learn that this pager was written.
        request.afterWrite = [&] {
            if (w.onWritten) w.onWritten();
            if (log && log->isOpen()) {
                LogRow row = attemptRow();
                row.result = "interrupted";
                row.stage = "read-back";
                row.reason = "a signal ended the command after the write, before the read-back";
                setSignalLogRow(log->fd(), log->rowText(row));
            }
            if (!out.backup.empty() && backupAccepted)
                setSignalNote(
                    "\nrv417k-image: the pager was written, and not read back; its image of before the "
                    "write is in " +
                    out.backup + ". To put it back:\n  " + writeCommandLine(args, out.backup, true) + "\n");
        };
        WriteResult result;
        out.outcome = session.writeImage(request, &result, &out.error);
        // Both signal texts are withdrawn before the ordinary row is appended, so that a later
        // signal does not report this attempt as interrupted as well.
        setSignalNote({});
        setSignalLogRow(-1, {});
        // Stays true across attempts: if attempt 1 breaks off while writing and attempt 2 fails at
        // its read, the pager may still be altered.
        out.writeBegan = out.writeBegan || result.writeBegan;
        out.signal = result.signal;
        // The first accepted read is kept and later ones do not replace it.
        if (result.pagerAccepted && !pagerOwn) pagerOwn = result.pager;
        if (out.outcome == LinkOutcome::ok)
            out.tailDifferences = differences(result.written, result.readBack, kFirstTailByte, kLastTailByte);
        out.last = result;

        if (log && log->isOpen()) {
            LogRow row = attemptRow();
            row.result = linkResultWord(out.outcome);
            row.stage = result.stage;
            row.reason = out.error;
            for (const SettingDifference& d : out.tailDifferences)
                row.reason += (row.reason.empty() ? "read back otherwise: " : ", ") + d.name;
            std::string err;
            // A log that cannot be written brings a warning only; the outcome of the write stands.
            if (!log->append(row, &err)) warn(ctx, err);
        }
        // Only a missing answer is worth another attempt; a port error, a refusal or a differing
        // read-back ends the loop, and so does a signal caught during the write. With retries 0,
        // attempt 1 is already the last.
        if (out.outcome != LinkOutcome::noAnswer || out.signal || attempt > w.retries) break;
        say(ctx) << "rv417k-image: attempt " << attempt << " failed: " << out.error << "; trying again\n";
    }

    for (const SettingDifference& d : out.tailDifferences)
        warn(ctx, "the pager holds another " + d.name + " than was written (written " + d.a + ", read back " +
                      d.b + "); bytes 0xEF..0xFB are not part of the read-back compare");
    if (out.outcome == LinkOutcome::ok || out.outcome == LinkOutcome::refused) return out;
    ctx.err << "rv417k-image: " << out.error << "\n";
    // Here the pager answered in full but its image was refused, and nothing was written, so the
    // advice is to force the same file.
    if (out.last.pagerRead && !out.last.pagerAccepted && !out.writeBegan)
        ctx.err << "rv417k-image: when a write broke off and left the pager so, this writes it all the same, "
                   "with "
                   "the serial number and byte 0xCA of the file (or --serial N):\n  "
                << writeCommandLine(args, w.file, true) << "\n";
    // Without a begun write the pager is unchanged, and restoreCommand stays empty.
    if (!out.writeBegan) return out;
    if (!out.backup.empty() && backupAccepted) {
        // The command carries --force because a broken write may leave an image that the read
        // before write refuses.
        out.restoreCommand = writeCommandLine(args, out.backup, true);
        ctx.err << "rv417k-image: the pager may not hold its image of before the write any more; that image "
                   "is in "
                << out.backup << ". To put it back:\n  " << out.restoreCommand << "\n";
    } else {
        out.restoreCommand = writeCommandLine(args, w.file, true);
        ctx.err << "rv417k-image: the pager may hold part of the new image; to write it again:\n  "
                << out.restoreCommand << "\n";
    }
    return out;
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
