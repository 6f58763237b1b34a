#include "image_tool/series_command.h"

#include <istream>
#include <ostream>

#include "codeplug/cap_code_step.h"
#include "codeplug/codeplug_image.h"
#include "image_tool/link_run.h"
#include "image_tool/number_text.h"
#include "image_tool/sha256.h"
#include "image_tool/signal_epilogue.h"
#include "image_tool/text_parse.h"

namespace {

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

// A cap code as the map screen takes it: up to seven digits, within the 21 bits.
bool parseCapCode(std::string_view text, std::uint32_t* code) {
    return text.size() <= 7 && parseUnsigned(text, code) && *code <= kMaxAddress;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string pagersText(int n) {
    return std::to_string(n) + (n == 1 ? " pager" : " pagers");
}

// Where the series stands, as it is said at its end and when a signal ends it.
std::string summary(int programmed, int count, std::uint32_t next, const std::string& slotName) {
    return (count ? std::to_string(programmed) + " of " + pagersText(count) : pagersText(programmed)) +
           " programmed; the next cap code is " + sevenDigits(next) + " in " + slotName + "\n";
}

}  // namespace

int seriesCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    int map = 0, slot = 0, count = 0, retries = 0, code = kExitOk;
    if (!args.slot || !parseSlot(*args.slot, &map, &slot))
        return fail(ctx, kExitUsage,
                    "--slot MAP:SLOT is needed, e.g. --slot 1:A1 (map 1 to 3, slot A1 to A6)");
    if (args.count && !parseCount(*args.count, &count))
        return fail(ctx, kExitUsage, "--count needs a number of pagers, 1 or more");
    std::uint32_t start = 0;
    if (args.start && !parseCapCode(*args.start, &start))
        return fail(ctx, kExitUsage, "--start needs a cap code of up to seven digits, at most 2097151");
    if (!parseRetries(ctx, args, &retries)) return kExitUsage;
    if (file == "-")
        return fail(ctx, kExitUsage, "series reads its answers from standard input; give FILE by name");

    ToolWriteRequest w;
    if (!checkBackupFolder(ctx, args, &code) || !loadWritable(ctx, file, &w.image, &code)) return code;

    // The books: what the logs show as done, then what this series does.
    LogBooks books;
    std::string err;
    const std::string logPath = args.log ? *args.log : args.resume.value_or("");
    if (args.resume && !readLogBooks(*args.resume, &books, &err)) return fail(ctx, kExitBadFile, err);
    if (!logPath.empty() && logPath != args.resume.value_or("")) {
        std::string
            ignored;  // a log that is not there yet holds nothing; one that is bad fails to open below
        readLogBooks(logPath, &books, &ignored);
    }
    CodeplugImage next = w.image;
    if (args.start) {
        writeCapCodeAddress(next, map, slot, start);
    } else if (args.resume) {
        if (!books.lastCapCode)
            return fail(
                ctx, kExitBadFile,
                "the log " + *args.resume + " shows no cap code issued to carry on from; give --start");
        writeCapCodeAddress(next, map, slot, *books.lastCapCode);
        stepCapCode(next, map, slot);
    }

    PagerSession session;
    BatchLog log;
    if (!openSession(ctx, args, &session, &code) || !openLog(ctx, logPath, &log, &code)) return code;
    w.file = file;
    w.fileSha256 = sha256Hex(w.image.bytes);
    w.backups = backupPlace(file, args.backupDir);
    w.retries = retries;
    w.row.slot = std::to_string(map + 1) + ":A" + std::to_string(slot + 1);
    const std::string slotName = "Map" + std::to_string(map + 1) + " A" + std::to_string(slot + 1);
    if (args.resume)
        say(ctx) << "Carrying on from " << *args.resume << ": "
                 << pagersText(static_cast<int>(books.programmed.size())) << " and " << books.issued.size()
                 << " cap codes in it\n";

    int programmed = 0, exitCode = kExitOk;
    bool failedLast = false;  // the pager at the prompt was tried and not programmed
    for (;;) {
        if (count && programmed == count) break;
        const std::uint32_t cap = readCapCode(next, map, slot).address;
        if (const auto it = books.issued.find(cap); it != books.issued.end() && !args.force) {
            fail(ctx, kExitIncomplete,
                 "cap code " + sevenDigits(cap) + " was issued already (to the pager with serial number " +
                     it->second.serial + ", " + it->second.time +
                     "); the series stops. --start another cap code, "
                     "or --force to issue it again");
            exitCode = kExitIncomplete;
            break;
        }
        setEpilogueSummary("\n" + summary(programmed, count, cap, slotName));

        // Only Enter, q and the words the help names act; anything else asks again.
        bool again = args.again, more = true, write = false;
        while (more && !write) {
            ctx.err << "Pager " << programmed + 1;
            if (count) ctx.err << " of " << count;
            ctx.err << ": cap code " << sevenDigits(cap) << ", Enter to write, q to end: " << std::flush;
            std::string answer;
            more = static_cast<bool>(std::getline(ctx.in, answer));
            if (!ctx.inputEchoes || !more)
                ctx.err << answer << "\n";  // the prompt's line ends as on a terminal
            const std::string word = lowered(trim(answer, " \t\r"));
            if (!more || word == "q" || word == "quit") {
                more = false;
            } else if (word.empty() || word == "again") {
                write = true;
                again = again || word == "again";
            } else {
                ctx.err
                    << "  Enter writes the pager, q ends the series, again writes a pager once more that was "
                       "programmed before\n";
            }
        }
        if (!write) break;

        w.image = next;
        w.row.capCode = sevenDigits(cap);
        w.refuse = [&](std::uint32_t serial) -> std::string {
            const auto it = books.programmed.find(sevenDigits(serial));
            if (again || it == books.programmed.end()) return {};
            return "the pager with serial number " + sevenDigits(serial) +
                   " was programmed already (cap code " + it->second.capCode + ", " + it->second.time + ")";
        };
        w.onWritten = [&] {
            CodeplugImage after = next;
            stepCapCode(after, map, slot);
            setEpilogueSummary(
                "\n" + summary(programmed + 1, count, readCapCode(after, map, slot).address, slotName));
        };
        const ToolWriteResult done = writePagerWithBackupAndLog(ctx, args, session, &log, w);
        if (done.outcome == LinkOutcome::refused) {
            ctx.err << "rv417k-image: " << done.error << "; nothing was written, and cap code "
                    << sevenDigits(cap)
                    << " is still the next. Connect another pager, or answer again to write this one once "
                       "more.\n";
            failedLast = false;
            continue;
        }
        if (done.signal) {
            ctx.signal = done.signal;
            if (done.outcome == LinkOutcome::interrupted) {
                const LogBooks::Entry entry{sevenDigits(done.serial.value_or(0)), sevenDigits(cap), utcNow()};
                books.issued[cap] = entry;
                ++programmed;
                stepCapCode(next, map, slot);
            }
            exitCode = 128 + done.signal;
            break;
        }
        if (done.outcome != LinkOutcome::ok) {
            failedLast = true;
            exitCode = exitCodeOf(done.outcome);
            ctx.err << "  The cap code stays " << sevenDigits(cap) << ": Enter tries again.\n";
            if (done.outcome == LinkOutcome::noPort) break;  // no later pager can do better on this port
            continue;
        }
        failedLast = false;
        exitCode = kExitOk;
        ++programmed;
        const LogBooks::Entry entry{sevenDigits(done.serial.value_or(0)), sevenDigits(cap), utcNow()};
        books.programmed[entry.serial] = entry;
        books.issued[cap] = entry;
        say(ctx) << "  written, serial number " << entry.serial << "\n";
        stepCapCode(next, map, slot);
    }
    setEpilogueSummary({});

    const std::uint32_t nextCap = readCapCode(next, map, slot).address;
    say(ctx) << summary(programmed, count, nextCap, slotName);
    if (ctx.signal || exitCode == kExitNoPort) return exitCode;
    const bool finished = count ? programmed == count : !failedLast && exitCode != kExitIncomplete;
    if (finished) return kExitOk;
    return fail(ctx, kExitIncomplete,
                "the series ended before every pager was programmed: " +
                    (count ? std::to_string(programmed) + " of " + std::to_string(count)
                           : std::to_string(programmed)) +
                    " programmed");
}

// The entry of the command, for the tool's table.
constexpr CommandInfo kSeriesCommand{
    .name = "series",
    .operands = "FILE",
    .summary = "programs pagers one after another, stepping a cap code",
    .help =
        "Programs pagers one after another from the image FILE, each as `write` does (backup\n"
        "included). Before each pager it asks, counting the pagers programmed:\n"
        "  Pager 3 of 10: cap code 0500002, Enter to write, q to end:\n"
        "Enter writes the pager; q (or quit, or the end of the input) ends the series; again\n"
        "writes it even when it was programmed before. Any other answer asks again.\n"
        "\n"
        "After each pager written, the cap code of MAP:SLOT (e.g. 1:A1, map 1 to 3, slot A1 to\n"
        "A6) goes up by one, as F3 steps it on the map screen, the 21-bit range rule included\n"
        "(2097151 is followed by 0097152). After a failure the cap code stays, and Enter tries\n"
        "again.\n"
        "\n"
        "The books: a pager whose serial number this series or its log has programmed already\n"
        "is refused (nothing is written, the cap code is not used) unless --again or the answer\n"
        "again allows it; a cap code that the log shows as issued is refused unless --force. At\n"
        "the end, also after q, the end of the input or a signal, it says how many pagers were\n"
        "programmed and the next cap code to use. Exit 0 only when every pager asked for (--count)\n"
        "was programmed, or, without --count, when the series ended at a prompt with no failed\n"
        "pager on the cable; 6 when it ended before, with the count on the error stream; 5 when\n"
        "the port cannot be used.\n"
        "\n"
        "The log is CSV with a header; its columns: time (UTC, with its offset), run_id, attempt,\n"
        "serial_number, slot, cap_code, image_file, image_sha256 (as sha256sum gives it),\n"
        "backup_file, result (read, written, verified, refused, failed, differs, interrupted),\n"
        "stage and reason of a failure, tool_version.\n",
    .optionsHelp =
        "  --slot MAP:SLOT  the cap code to step (needed)\n"
        "  --count N       end after N pagers programmed\n"
        "  --start CAPCODE  the cap code of the first pager (else the one of FILE)\n"
        "  --resume LOG    carry on after the last cap code that LOG issued, and append to LOG\n"
        "                  unless -l names another log\n"
        "  --again         write a pager even when it was programmed before\n"
        "  --force         issue a cap code even when the log shows it as issued\n"
        "  -l, --log LOG   append a row for every attempt to the CSV file LOG; its pagers and cap\n"
        "                  codes count as done\n"
        "  --retries N     after a link failure, try up to N times more before asking again\n"
        "  --backup-dir DIR  keep the backups in DIR instead of beside FILE\n",
    .minFiles = 1,
    .maxFiles = 1,
    .takes = kEvery | options(Option::slot, Option::count, Option::start, Option::resume, Option::again,
                              Option::force, Option::log, Option::retries, Option::backupDir),
    .needs = options(Option::slot),
    .port = true,
    .speed = true,
    .run = seriesCommand};
