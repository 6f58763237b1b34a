/*
 * Puts a pager back to the image the ledger last recorded for its serial number. restoreCommand
 * checks the operand and options, opens the ledger and has lastImageOf copy the stored bytes into
 * RestoreBooks, all before the port is opened. writeBack then opens the session and the log,
 * passes the image to the shared write routine with a hook that turns away another serial number,
 * and has recordRestore book the outcome. Both functions leave through json.finish, so the exit
 * code and the reason reach the JSON result on failures too.
 */
#include "image_tool/restore_command.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include "charset/control_escape.h"
#include "image_tool/json_reports.h"
#include "image_tool/ledger_choice.h"
#include "image_tool/link_run.h"
#include "image_tool/sha256.h"
#include "image_tool/tool_version.h"
#include "ledger/run_identity.h"
#include "settings/number_text.h"
#include "settings/text_parse.h"

namespace {

/// SERIAL as the pager holds it: up to seven digits, at most 21 bits.
bool parseSerialOperand(const std::string& text, std::uint32_t* serial) {
    // The length is tested before the number is parsed. Seven digits can still be too many:
    // 2097151 passes, 2097152 is turned down.
    return !text.empty() && text.size() <= 7 && parseUnsigned(text, serial) && *serial <= kMaxAddress;
}

/// The image the books say the pager was last given; false, with the reason, when they hold none
/// that a pager could be written with.
bool lastImageOf(Ledger& ledger, std::uint32_t serial, PagerRecord* record, CodeplugImage* image, int* code,
                 std::string* err) {
    // A ledger that fails or does not know the pager gives its own exit code here; the two
    // refusals further down share kExitBadFile.
    const LedgerResult r = ledger.lastRecordOf(serial, record, err);
    if (r != LedgerResult::ok) {
        *code = exitOfLedger(r);
        return false;
    }
    *code = kExitBadFile;
    // The code stays at kExitBadFile even when the function succeeds, so a caller must go by the
    // returned bool and not by the code.
    const std::string pager = "the pager with serial number " + sevenDigits(serial);
    if (record->image.empty()) {
        *err =
            "the ledger " + ledger.shown() + " holds no image written to " + pager + "; nothing was written";
        return false;
    }
    // The image is a fixed block of bytes, so the copy runs only when the sizes agree: a longer
    // record would write past its end, a shorter one would leave bytes unset. The size is tested
    // again below so that such a record is reported as invalid.
    if (record->image.size() == image->bytes.size())
        std::copy(record->image.begin(), record->image.end(), image->bytes.begin());
    if (record->image.size() != image->bytes.size() || !passesValidityAndChecksum(*image)) {
        *err = "the ledger's image of " + pager + " fails the validity test; nothing was written";
        return false;
    }
    return true;
}

/// The pager on the cable must be the one named: restore writes no other.
std::string refuseAnother(std::uint32_t serial, std::uint32_t onTheCable) {
    // An empty text lets the write go on; any other text is the reason for refusing it.
    if (onTheCable == serial) return {};
    return "the pager on the cable has serial number " + sevenDigits(onTheCable) + ", not " +
           sevenDigits(serial) + "; restore writes only the pager it names, and nothing was written";
}

/// The attempt in the books, with the bytes the pager was sent once the write began.
void recordRestore(ToolContext& ctx, Ledger& ledger, const PagerSession& session, const BatchLog& log,
                   const ToolWriteResult& done, std::optional<std::uint32_t> onTheCable,
                   const std::string& file) {
    LedgerAttempt a;
    a.command = "restore";
    // The number the refuse hook saw on the cable comes first. When the hook never ran, the write
    // result's serial stands in, which may be empty as well.
    a.serial = onTheCable ? onTheCable : done.serial;
    // A run that ended before its first try reports 0 attempts and is booked as attempt 1.
    a.attempt = std::max(done.attempts, 1);
    a.imageFile = file;
    a.result = linkResultWord(done.outcome);
    a.stage = done.outcome == LinkOutcome::ok ? "" : done.last.stage;
    a.reason = done.error;
    a.backupFile = done.backup;
    a.bench = thisBench(session.portName(), log.runId(), std::string(toolVersion()));
    // Without a write the image stays empty, so the books do not claim bytes the pager was never
    // sent.
    if (done.writeBegan) a.image.assign(done.last.written.bytes.begin(), done.last.written.bytes.end());
    std::string err;
    // A ledger that fails here gives a warning only: the pager has been dealt with already, and
    // the exit code still tells what happened to it.
    if (ledger.recordAttempt(a, &err) != LedgerResult::ok)
        warn(ctx, "the ledger " + ledger.shown() + " could not record the restore: " + err);
}

/// What a restore needs of the books: the pager's last image, and where to record the attempt.
struct RestoreBooks {
    std::unique_ptr<Ledger> ledger;
    PagerRecord record;
    CodeplugImage image;
};

/// The write of the books' image into the pager on the cable, which must be the one named.
ToolWriteRequest restoreRequest(const CommandArgs& args, std::uint32_t serial, const CodeplugImage& image,
                                int retries) {
    ToolWriteRequest w;
    w.image = image;
    w.file = "the ledger's image of pager " + sevenDigits(serial);
    // The indexes count from 0 and the switches from 1, so portIndex 0 is printed as /P1.
    w.againCommand = "rv417k-image restore " + sevenDigits(serial) + " /P" +
                     std::to_string(args.link.portIndex + 1) + " /S" +
                     std::to_string(args.link.speedIndex + 1);
    w.backups = backupPlace("pager-" + sevenDigits(serial), args.backupDir);
    w.force = true;  // a returned pager's own image fails the tests: it gets its serial number back
    w.serial = serial;
    w.retries = retries;
    return w;
}

// Expects books.ledger to be open and books.image to be filled by lastImageOf; neither is checked
// again here.
int writeBack(const CommandArgs& args, ToolContext& ctx, JsonResult& json, RestoreBooks& books,
              std::uint32_t serial, int retries) {
    PagerSession session;
    BatchLog log;
    int code = kExitOk;
    std::string err;
    // The session is opened before the log, and the first of the two to fail ends the command with
    // its code and reason, before any write.
    if (!openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err))
        return json.finish(code, err);
    ToolWriteRequest w = restoreRequest(args, serial, books.image, retries);
    std::optional<std::uint32_t> onTheCable;  // as the pager sent it, also when its image failed the tests
    // The hook notes the serial number before it judges it, so that a refused pager is booked
    // under its own number and not under the one asked for. It holds onTheCable by reference, so
    // that variable must outlive the write call.
    w.refuse = [serial, &onTheCable](std::uint32_t sent) {
        onTheCable = sent;
        return refuseAnother(serial, sent);
    };
    const ToolWriteResult done = writePagerWithBackupAndLog(ctx, args, session, &log, w);
    // Booked before any of the returns below, so that refused, failed and interrupted restores
    // leave a record too.
    recordRestore(ctx, *books.ledger, session, log, done, onTheCable, w.file);
    json.field("attempts", done.attempts).field("result", linkResultWord(done.outcome));
    json.field("backup_file", done.backup);
    if (!done.restoreCommand.empty()) json.field("restore_command", done.restoreCommand);
    // Tested before the outcome, since a signal ends the command with 128 plus its number (SIGINT,
    // 2, gives 130) whatever the write came to.
    if (done.signal) {
        ctx.signal = done.signal;
        return json.finish(128 + done.signal, done.error);
    }
    // A refusal has its own exit code, which tells a script that the wrong pager is connected; the
    // other failures take theirs from the outcome.
    if (done.outcome == LinkOutcome::refused)
        return json.finish(fail(ctx, kExitOtherPager, done.error), done.error);
    if (done.outcome != LinkOutcome::ok) return json.finish(exitCodeOf(done.outcome), done.error);
    say(ctx) << "Restored the pager, serial number " << sevenDigits(serial)
             << ", with the image it was last given; "
             << "the read-back matches\n";
    return json.finish(kExitOk);
}

// Each step returns at its first failure, cheapest checks first: operand and options, backup
// folder, ledger, stored image. The port comes last, in writeBack.
int restoreCommand(const CommandArgs& args, ToolContext& ctx) {
    JsonResult json(ctx, args.json);
    std::uint32_t serial = 0;
    // files[0] relies on the command table below, which asks for exactly one operand.
    if (!parseSerialOperand(args.files[0], &serial)) {
        const std::string why = "SERIAL needs a serial number of up to seven digits, at most 2097151";
        return json.finish(fail(ctx, kExitUsage, why), why);
    }
    json.field("serial_number", sevenDigits(serial));
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    std::string err;
    if (!checkBackupFolder(ctx, args, &code, &err)) return json.finish(code, err);
    // openToolLedger reports through err and code, and a null ledger is the sign of failure.
    // RestoreBooks owns the ledger until the command returns.
    RestoreBooks books{.ledger = openToolLedger(args, &err, &code), .record = {}, .image = {}};
    if (!books.ledger) return json.finish(fail(ctx, code, err), err);
    say(ctx) << "Ledger: " << escapeControls(books.ledger->shown()) << "\n";
    json.field("ledger", books.ledger->shown());
    if (!lastImageOf(*books.ledger, serial, &books.record, &books.image, &code, &err))
        return json.finish(fail(ctx, code, err), err);
    // A reference into books, which stays in place until writeBack has returned.
    const PagerRecord& r = books.record;
    say(ctx) << "The image pager " << sevenDigits(serial) << " was last given: " << escapeControls(r.time)
             << (r.order.empty() ? "" : ", order " + escapeControls(r.order)) << ", bench "
             << escapeControls(r.bench) << "\n";
    json.field("image_sha256", sha256Hex(books.image.bytes)).field("given", r.time);
    // The writer is used directly only when JSON is on; with JSON off, an empty order takes the
    // else branch as well.
    if (r.order.empty() && json.enabled())
        json.writer().key("order").null();  // a write outside a series
    else
        json.field("order", r.order);
    return writeBack(args, ctx, json, books, serial, retries);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kRestoreCommand{
    .name = "restore",
    .operands = "SERIAL",
    .summary = "writes a pager back with the image the ledger says it got",
    .help =
        "Writes into the pager with serial number SERIAL exactly the image the ledger says it was\n"
        "last given (by `series`, `write` or an earlier `restore`), as `write` writes a file:\n"
        "the read before write, a backup of what the pager holds (pager-SERIAL.before-SERIAL.eeprom\n"
        "in the current folder, or in --backup-dir DIR), the write and the read-back compare. A\n"
        "pager on the cable whose serial number is another is refused, and nothing is written\n"
        "(exit 8). A returned pager whose own image fails the tests (a write that broke off) is\n"
        "written all the same, with its own serial number SERIAL: `read --allow-invalid -o FILE`\n"
        "saves what such a pager sends, so that its serial number can be read. The attempt is\n"
        "recorded in the ledger (command restore); after a failure once the write began, the\n"
        "command that tries again is named.\n"
        "\n"
        "JSON (--json): serial_number; ledger; image_sha256, given and order of the ledger's\n"
        "image; attempts; result (written, refused, failed, differs, interrupted); backup_file;\n"
        "restore_command after a failure once the write began; exit_code, and reason when it\n"
        "failed.\n",
    .optionsHelp =
        "  -l, --log LOG   append a row for every attempt to the CSV file LOG (as `series`)\n"
        "  --retries N     after a link failure, try up to N times more (default 0)\n"
        "  --backup-dir DIR  keep the backup in DIR instead of the current folder\n"
        "  --json          what came of it as one JSON object on standard output\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::log, Option::retries, Option::backupDir, Option::json) |
             options(Option::ledger, Option::noLedger),
    .port = true,
    .speed = true,
    .run = restoreCommand};
