#include "image_tool/link_commands.h"

#include <ostream>

#include "image_tool/image_file.h"
#include "image_tool/link_run.h"
#include "image_tool/number_text.h"
#include "image_tool/sha256.h"
#include "image_tool/text_parse.h"
#include "platform/file_replace.h"

int pagerReadCommand(const CommandArgs& args, ToolContext& ctx) {
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return kExitUsage;
    // The output is checked, and its temporary file made, before the pager is read: a read
    // that could not be kept is a read for nothing.
    Replacement output;
    std::string err;
    if (beginReplacement(*args.output, ReplaceRules{.force = args.force}, &output, &err) !=
        ReplaceOutcome::done)
        return fail(ctx, kExitBadFile, "cannot write " + err + "; the pager was not read");
    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code) || !openLog(ctx, args.log.value_or(""), &log, &code)) {
        abandonReplacement(output);
        return code;
    }
    CodeplugImage image;
    LinkOutcome o = LinkOutcome::noAnswer;
    for (int attempt = 1; attempt <= retries + 1; ++attempt) {
        std::string stage;
        o = session.readImage(&image, &err, &stage);
        if (log.isOpen()) {
            LogRow row{.attempt = attempt, .imageFile = *args.output, .result = "failed", .stage = stage};
            if (o == LinkOutcome::ok) {
                row.serial = sevenDigits(readSerialNumber(image));
                row.imageSha256 = sha256Hex(image.bytes);
                row.result = "read";
            } else {
                row.reason = err;
            }
            std::string logErr;
            if (!log.append(row, &logErr)) warn(ctx, logErr);
        }
        if (o != LinkOutcome::noAnswer || attempt > retries) break;
        say(ctx) << "rv417k-image: attempt " << attempt << " failed: " << err << "; trying again\n";
    }
    if (o != LinkOutcome::ok) {
        abandonReplacement(output);
        return fail(ctx, exitCodeOf(o), err);
    }
    if (!writeReplacement(output, image.bytes, &err) ||
        commitReplacement(output, &err) != ReplaceOutcome::done) {
        abandonReplacement(output);
        return fail(ctx, kExitBadFile, "cannot write " + err);
    }
    say(ctx) << "Read the pager, serial number " << sevenDigits(readSerialNumber(image)) << ", into "
             << *args.output << "\n";
    return kExitOk;
}

int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return kExitUsage;
    PagerWrite w;
    if (args.serial) {
        std::uint32_t serial = 0;
        if (!args.force)
            return fail(ctx, kExitUsage,
                        "--serial is for --force, where the pager's own serial number is lost");
        if (args.serial->size() > 7 || !parseUnsigned(*args.serial, &serial) || serial > 2'097'151)
            return fail(ctx, kExitUsage,
                        "--serial needs a serial number of up to seven digits, at most 2097151");
        w.serial = serial;
    }
    w.force = args.force;
    if (!loadWritable(ctx, file, &w.image, &code)) return code;
    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code) || !openLog(ctx, args.log.value_or(""), &log, &code))
        return code;
    w.file = file;
    w.fileSha256 = sha256Hex(w.image.bytes);
    w.backups = backupPlace(file, args.backupDir);
    w.retries = retries;
    const PagerWritten done = writePagerAsToolDoes(ctx, args, session, &log, w);
    if (done.signal) {
        ctx.signal = done.signal;
        return 128 + done.signal;
    }
    if (done.outcome != LinkOutcome::ok) return exitCodeOf(done.outcome);
    say(ctx) << "Wrote " << file << " into the pager, serial number " << sevenDigits(done.serial.value_or(0))
             << "; the read-back matches\n";
    return kExitOk;
}

int pagerVerifyCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    int retries = 0, code = kExitOk;
    if (!parseRetries(ctx, args, &retries)) return kExitUsage;
    CodeplugImage image;
    std::string err;
    if (!loadImageFile(file, &image, &err)) return fail(ctx, kExitBadFile, err);
    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code) || !openLog(ctx, args.log.value_or(""), &log, &code))
        return code;
    CodeplugImage pager;
    LinkOutcome o = LinkOutcome::noAnswer;
    VerifyReport report;
    for (int attempt = 1; attempt <= retries + 1; ++attempt) {
        std::string stage;
        o = session.readImage(&pager, &err, &stage);
        if (o == LinkOutcome::ok) report = verifyImage(image, pager);
        if (log.isOpen()) {
            LogRow row{.attempt = attempt,
                       .imageFile = file,
                       .imageSha256 = sha256Hex(image.bytes),
                       .result = "failed",
                       .stage = stage};
            if (o == LinkOutcome::ok) {
                row.serial = sevenDigits(readSerialNumber(pager));
                row.result = report.differences.empty() ? "verified" : "differs";
                for (const SettingDifference& d : report.differences)
                    row.reason += (row.reason.empty() ? "" : ", ") + d.name;
            } else {
                row.reason = err;
            }
            std::string logErr;
            if (!log.append(row, &logErr)) warn(ctx, logErr);
        }
        if (o != LinkOutcome::noAnswer || attempt > retries) break;
        say(ctx) << "rv417k-image: attempt " << attempt << " failed: " << err << "; trying again\n";
    }
    if (o != LinkOutcome::ok) return fail(ctx, exitCodeOf(o), err);

    const std::string serial = sevenDigits(readSerialNumber(pager));
    if (report.differences.empty()) {
        ctx.out << "The pager, serial number " << serial << ", holds the settings of " << file << ".\n";
    } else {
        ctx.out << "The pager, serial number " << serial << ", differs from " << file << " in "
                << report.differences.size() << (report.differences.size() == 1 ? " setting" : " settings")
                << ":\n"
                << diffText(report.differences, file, "pager");
    }
    if (!report.pagerOwned.empty())
        ctx.out << "\nThe pager's own bytes, which a write keeps as the pager has them:\n"
                << diffText(report.pagerOwned, file, "pager");
    return report.differences.empty() ? kExitOk : kExitDiffers;
}
