#include "image_tool/link_commands.h"

#include <ostream>

#include "codeplug/codeplug_image.h"
#include "image_tool/json_reports.h"
#include "image_tool/link_run.h"
#include "image_tool/number_text.h"
#include "image_tool/sha256.h"
#include "image_tool/text_parse.h"
#include "image_tool/tool_files.h"
#include "platform/file_replace.h"

namespace {

/// "port", "device" and "speed" of the session, once it is open.
void addPort(JsonResult& json, const CommandArgs& args, const PagerSession& session) {
    json.field("port", session.portName())
        .field("device", session.deviceName())
        .field("speed", "/S" + std::to_string(args.link.speedIndex + 1));
}

/// One read, tried again after a link failure, each attempt logged.
struct ReadAttempts {
    LinkOutcome outcome = LinkOutcome::noAnswer;
    int attempts = 0;
    std::string error, stage;
};
ReadAttempts readWithRetries(ToolContext& ctx, PagerSession& session, BatchLog& log, int retries,
                             CodeplugImage* image, const std::function<void(LogRow&, bool ok)>& row) {
    ReadAttempts r;
    for (int attempt = 1; attempt <= retries + 1; ++attempt) {
        r.attempts = attempt;
        r.stage.clear();
        r.outcome = session.readImage(image, &r.error, &r.stage);
        const bool ok = r.outcome == LinkOutcome::ok;
        if (log.isOpen()) {
            LogRow entry{.attempt = attempt, .result = "failed", .stage = r.stage};
            if (ok) entry.serial = sevenDigits(readSerialNumber(*image));
            if (!ok) entry.reason = r.error;
            row(entry, ok);
            std::string logErr;
            if (!log.append(entry, &logErr)) warn(ctx, logErr);
        }
        if (r.outcome != LinkOutcome::noAnswer || attempt > retries) break;
        say(ctx) << "rv417k-image: attempt " << attempt << " failed: " << r.error << "; trying again\n";
    }
    return r;
}

}  // namespace

int pagerReadCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& out = *args.output;
    JsonResult json(ctx, args.json);
    json.field("file", out);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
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
    if (!openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err)) {
        abandonReplacement(output);
        return json.finish(code, err);
    }
    addPort(json, args, session);
    CodeplugImage image;
    const ReadAttempts r = readWithRetries(ctx, session, log, retries, &image, [&](LogRow& row, bool ok) {
        row.imageFile = out;
        if (ok) {
            row.imageSha256 = sha256Hex(image.bytes);
            row.result = "read";
        }
    });
    json.field("attempts", r.attempts);
    if (r.outcome != LinkOutcome::ok) {
        abandonReplacement(output);
        json.field("result", "failed").field("stage", r.stage);
        return json.finish(fail(ctx, exitCodeOf(r.outcome), r.error), r.error);
    }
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
    say(ctx) << "Read the pager, serial number " << serial << ", into " << outputName(out) << "\n";
    json.field("result", "read").field("serial_number", serial).field("image_sha256", sha256Hex(image.bytes));
    return json.finish(kExitOk);
}

int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.field("file", file);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    PagerWrite w;
    if (args.serial) {
        std::uint32_t serial = 0;
        std::string why;
        if (!args.force)
            why = "--serial is for --force, where the pager's own serial number is lost";
        else if (args.serial->size() > 7 || !parseUnsigned(*args.serial, &serial) || serial > kMaxAddress)
            why = "--serial needs a serial number of up to seven digits, at most 2097151";
        if (!why.empty()) return json.finish(fail(ctx, kExitUsage, why), why);
        w.serial = serial;
    }
    w.force = args.force;
    std::string err;
    if (!checkBackupFolder(ctx, args, &code, &err) || !loadWritable(ctx, file, &w.image, &code, &err))
        return json.finish(code, err);
    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err))
        return json.finish(code, err);
    addPort(json, args, session);
    w.file = file;
    w.fileSha256 = sha256Hex(w.image.bytes);
    w.backups = backupPlace(file, args.backupDir);
    w.retries = retries;
    const PagerWritten done = writePagerAsToolDoes(ctx, args, session, &log, w);
    json.field("attempts", done.attempts).field("result", linkResultWord(done.outcome));
    if (done.serial) json.field("serial_number", sevenDigits(*done.serial));
    json.field("backup_file", done.backup);
    if (json.enabled())
        addDifferences(json.writer(), "tail_differences", done.tailDifferences, "written", "read_back");
    if (!done.restoreCommand.empty()) json.field("restore_command", done.restoreCommand);
    if (done.outcome != LinkOutcome::ok) json.field("stage", done.last.stage);
    if (done.signal) {
        ctx.signal = done.signal;
        return json.finish(128 + done.signal, done.error);
    }
    if (done.outcome != LinkOutcome::ok) return json.finish(exitCodeOf(done.outcome), done.error);
    say(ctx) << "Wrote " << inputName(file) << " into the pager, serial number "
             << sevenDigits(done.serial.value_or(0)) << "; the read-back matches\n";
    return json.finish(kExitOk);
}

int pagerVerifyCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.field("file", file);
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return json.finish(kExitUsage, "bad --retries");
    CodeplugImage image;
    std::string err;
    if (!loadToolImage(ctx, file, &image, &err)) return json.finish(fail(ctx, kExitBadFile, err), err);
    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code, &err) ||
        !openLog(ctx, args.log.value_or(""), &log, &code, &err))
        return json.finish(code, err);
    addPort(json, args, session);
    CodeplugImage pager;
    VerifyReport report;
    const ReadAttempts r = readWithRetries(ctx, session, log, retries, &pager, [&](LogRow& row, bool ok) {
        row.imageFile = file;
        row.imageSha256 = sha256Hex(image.bytes);
        if (!ok) return;
        report = verifyImage(image, pager);
        row.result = report.differences.empty() ? "verified" : "differs";
        for (const SettingDifference& d : report.differences)
            row.reason += (row.reason.empty() ? "" : ", ") + d.name;
    });
    json.field("attempts", r.attempts);
    if (r.outcome != LinkOutcome::ok) {
        json.field("result", "failed").field("stage", r.stage);
        return json.finish(fail(ctx, exitCodeOf(r.outcome), r.error), r.error);
    }
    if (!log.isOpen()) report = verifyImage(image, pager);
    const bool same = report.differences.empty();
    const std::string serial = sevenDigits(readSerialNumber(pager));
    if (json.enabled()) {
        json.field("result", same ? "same" : "differs").field("same", same).field("serial_number", serial);
        addDifferences(json.writer(), "differences", report.differences, "file", "pager");
        addDifferences(json.writer(), "pager_owned", report.pagerOwned, "file", "pager");
        return json.finish(same ? kExitOk : kExitDiffers);
    }
    if (same) {
        ctx.out << "The pager, serial number " << serial << ", holds the settings of " << inputName(file)
                << ".\n";
    } else {
        ctx.out << "The pager, serial number " << serial << ", differs from " << inputName(file) << " in "
                << report.differences.size() << (report.differences.size() == 1 ? " setting" : " settings")
                << ":\n"
                << diffText(report.differences, inputName(file), "pager");
    }
    if (!report.pagerOwned.empty())
        ctx.out << "\nThe pager's own bytes, which a write keeps as the pager has them:\n"
                << diffText(report.pagerOwned, inputName(file), "pager");
    return same ? kExitOk : kExitDiffers;
}
