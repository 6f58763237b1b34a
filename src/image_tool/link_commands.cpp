#include "image_tool/link_commands.h"

#include <ctime>
#include <istream>
#include <ostream>

#include "image_tool/cap_code_step.h"
#include "image_tool/image_file.h"
#include "image_tool/image_report.h"
#include "image_tool/number_text.h"
#include "image_tool/pager_session.h"
#include "image_tool/text_parse.h"
#include "image_tool/value_format.h"

namespace {

const LinkEnvironment& environmentOf(const ToolContext& ctx) {
    static const LinkEnvironment kSystem;
    return ctx.link ? *ctx.link : kSystem;
}

bool openSession(ToolContext& ctx, const CommandArgs& args, PagerSession* session, int* code) {
    std::string err;
    if (session->open(environmentOf(ctx), args.link, ctx.err, &err)) return true;
    *code = fail(ctx, kExitNoPort, err);
    return false;
}

/// The image to be written: a file that a pager could not give back is refused, since no
/// read (and so no later write) would accept the pager afterwards.
bool loadWritable(ToolContext& ctx, const std::string& path, CodeplugImage* image, int* code) {
    std::string err;
    if (!loadImageFile(path, image, &err)) {
        *code = fail(ctx, kExitBadFile, err);
        return false;
    }
    const std::vector<std::string> broken = validityFailures(*image);
    if (broken.empty()) return true;
    for (const std::string& b : broken) ctx.err << path << ": " << b << "\n";
    *code =
        fail(ctx, kExitBadFile, path + " fails the validity test; a pager written with it could not be read");
    return false;
}

/// Saves the pager's image beside the file before the write: FILE.before-SERIAL.eeprom, or
/// with -2, -3, ... when that name is taken, so that no earlier backup is ever replaced.
struct BackupPlace {
    std::string file;
    std::ostream* report;
    std::string saved;
};
bool saveBackup(void* context, const CodeplugImage& pagerImage, std::string* err) {
    auto& place = *static_cast<BackupPlace*>(context);
    const std::string stem = place.file + ".before-" + sevenDigits(readSerialNumber(pagerImage));
    for (int n = 1; n < 1000; ++n) {
        std::string name = stem;
        if (n > 1) name.append("-").append(std::to_string(n));
        name += ".eeprom";
        bool exists = false;
        if (createFileAtomically(name, pagerImage.bytes, &exists, err)) {
            place.saved = name;
            *place.report << "  the pager's image before the write: " << name << "\n";
            return true;
        }
        if (!exists) {
            *err = "cannot save the pager's image before the write, so nothing was written: " + *err;
            return false;
        }
    }
    *err = "no free name for the pager's image beside " + place.file + "; nothing was written";
    return false;
}

std::string timeNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

// "MAP:SLOT": map 1..3, slot A1..A6 (or 1..6).
bool parseSlot(std::string_view text, int* map, int* slot) {
    if (text.size() < 3 || text[1] != ':' || text[0] < '1' || text[0] > '3') return false;
    std::string_view s = text.substr(2);
    if (s.size() == 2 && (s[0] == 'A' || s[0] == 'a')) s.remove_prefix(1);
    if (s.size() != 1 || s[0] < '1' || s[0] > '6') return false;
    *map = text[0] - '1';
    *slot = s[0] - '1';
    return true;
}

bool parseCount(std::string_view text, int* count) {
    std::uint32_t n = 0;
    if (text.size() > 6 || !parseUnsigned(text, &n) || n == 0) return false;
    *count = static_cast<int>(n);
    return true;
}

std::string resultWord(LinkOutcome o) {
    switch (o) {
        case LinkOutcome::ok:
            return "written";
        case LinkOutcome::noPort:
            return "port not accessible";
        case LinkOutcome::noAnswer:
            return "no answer or link failed";
        case LinkOutcome::differs:
            return "read-back differs";
        case LinkOutcome::backupFailed:
            return "backup failed; not written";
    }
    return "failed";
}

}  // namespace

int pagerReadCommand(const CommandArgs& args, ToolContext& ctx) {
    PagerSession session;
    int code = kExitOk;
    if (!openSession(ctx, args, &session, &code)) return code;
    CodeplugImage image;
    std::string err;
    if (LinkOutcome o = session.readImage(&image, &err); o != LinkOutcome::ok)
        return fail(ctx, exitCodeOf(o), err);
    if (!writeImageFile(*args.output, image, args.force, &err)) return fail(ctx, kExitBadFile, err);
    ctx.err << "Read the pager, serial number " << sevenDigits(readSerialNumber(image)) << ", into "
            << *args.output << "\n";
    return kExitOk;
}

int pagerWriteCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    CodeplugImage image;
    int code = kExitOk;
    if (!loadWritable(ctx, file, &image, &code)) return code;
    PagerSession session;
    if (!openSession(ctx, args, &session, &code)) return code;
    BackupPlace backup{file, &ctx.err, {}};
    CodeplugImage written;
    std::string err;
    if (LinkOutcome o = session.writeImage(image, saveBackup, &backup, &written, &err); o != LinkOutcome::ok)
        return fail(ctx, exitCodeOf(o), err);
    ctx.err << "Wrote " << file << " into the pager, serial number " << sevenDigits(readSerialNumber(written))
            << "; the read-back matches\n";
    return kExitOk;
}

int seriesCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    int map = 0, slot = 0, count = 0;
    if (!args.slot || !parseSlot(*args.slot, &map, &slot))
        return fail(ctx, kExitUsage,
                    "--slot MAP:SLOT is needed, e.g. --slot 1:A1 (map 1 to 3, slot A1 to A6)");
    if (args.count && !parseCount(*args.count, &count))
        return fail(ctx, kExitUsage, "--count needs a number of pagers, 1 or more");
    CodeplugImage image;
    int code = kExitOk;
    if (!loadWritable(ctx, file, &image, &code)) return code;
    PagerSession session;
    if (!openSession(ctx, args, &session, &code)) return code;

    std::FILE* log = nullptr;
    if (args.log) {
        log = std::fopen(args.log->c_str(), "a");
        if (!log) return fail(ctx, kExitBadFile, "cannot open the log " + *args.log);
        std::fseek(log, 0, SEEK_END);
        if (std::ftell(log) == 0) std::fputs("time,serial number,cap code,result\n", log);
        std::fflush(log);
    }

    // The image of the next pager, its cap code stepped as F3 steps it on the map screen.
    CodeplugImage next = image;
    const std::string slotName = "Map" + std::to_string(map + 1) + " A" + std::to_string(slot + 1);
    int programmed = 0, lastFailure = kExitOk;
    for (int pager = 1; count == 0 || programmed < count; ++pager) {
        const std::uint32_t cap = readCapCode(next, map, slot).address;
        ctx.err << "Pager " << pager << ": cap code " << sevenDigits(cap) << " in " << slotName
                << ". Connect it and press Enter (q and Enter ends): " << std::flush;
        std::string answer;
        const bool more = static_cast<bool>(std::getline(ctx.in, answer));
        if (!ctx.inputEchoes || !more) ctx.err << answer << "\n";  // the prompt's line ends as on a terminal
        if (!more || answer == "q" || answer == "Q") break;
        BackupPlace backup{file, &ctx.err, {}};
        CodeplugImage written;
        std::string err;
        const LinkOutcome o = session.writeImage(next, saveBackup, &backup, &written, &err);
        const long serial = session.pagerSerial();
        const std::string serialText = serial < 0 ? "" : sevenDigits(static_cast<std::uint32_t>(serial));
        if (log) {
            std::fprintf(log, "%s,%s,%s,%s\n", timeNow().c_str(), serialText.c_str(),
                         sevenDigits(cap).c_str(), resultWord(o).c_str());
            std::fflush(log);
        }
        if (o != LinkOutcome::ok) {
            lastFailure = exitCodeOf(o);
            ctx.err << "rv417k-image: pager " << pager << ": " << err << "\n"
                    << "  The cap code stays " << sevenDigits(cap) << ": Enter tries again.\n";
            if (o == LinkOutcome::noPort) break;  // no later pager can do better on this port
            continue;
        }
        ++programmed;
        lastFailure = kExitOk;
        ctx.err << "  written, serial number " << serialText << "\n";
        stepCapCode(next, map, slot);
    }
    if (log) std::fclose(log);
    ctx.err << programmed << (programmed == 1 ? " pager" : " pagers") << " programmed\n";
    return lastFailure;
}
