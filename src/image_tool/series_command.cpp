#include "image_tool/series_command.h"

#include <sys/stat.h>

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "charset/control_escape.h"
#include "codeplug/cap_code_step.h"
#include "codeplug/codeplug_image.h"
#include "image_tool/link_run.h"
#include "image_tool/resumed_log.h"
#include "image_tool/series_json.h"
#include "image_tool/series_ledger.h"
#include "image_tool/series_list.h"
#include "image_tool/series_options.h"
#include "image_tool/series_positions.h"
#include "image_tool/sha256.h"
#include "image_tool/signal_epilogue.h"
#include "image_tool/tool_version.h"
#include "ledger/run_identity.h"
#include "settings/number_text.h"
#include "settings/text_parse.h"

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string pagersText(int n) {
    return std::to_string(n) + (n == 1 ? " pager" : " pagers");
}

// "0500002 in Map1 A1", or of several slots "0500002 in Map1 A1, 0600002 in Map1 A2".
std::string codesInSlots(const std::vector<SlotCode>& codes) {
    std::string text;
    for (const SlotCode& c : codes)
        text += (text.empty() ? "" : ", ") + sevenDigits(c.code) + " in " + mapSlotName(c.map, c.slot);
    return text;
}

// Where the series stands, as it is said at its end and when a signal ends it.
std::string summary(int programmed, int count, const std::vector<SlotCode>& next) {
    const std::string done =
        (count ? std::to_string(programmed) + " of " + pagersText(count) : pagersText(programmed)) +
        " programmed";
    if (next.empty()) return done + "\n";
    return done + "; the next cap code" + (next.size() == 1 ? " is " : "s are ") + codesInSlots(next) + "\n";
}

// Where the series stands: its books, the pager at the prompt and what came of the last.
struct Series {
    SeriesOptions options;
    SeriesBooks books;               ///< as the logs show them
    SeriesLedger* ledger = nullptr;  ///< the books of every bench; null: none kept
    SteppedSlots stepped;            ///< every slot with its start, once the file and the log are read
    OrderPositions positions;
    SeriesList list;            ///< of --list
    std::int64_t sequence = 0;  ///< the position of the pager at the prompt, without a ledger
    int programmedHere = 0;     ///< by this series
    /// Written to their end by this series and not read back, since a signal came: the books keep
    /// them as failed, the count as programmed.
    int unverifiedHere = 0;
    int exitCode = kExitOk;
    bool failedLast = false;  ///< the pager at the prompt was tried and not programmed
    bool logFailed = false;   ///< the log did not take a row: the books are not kept, the series ends

    /// Pagers programmed, and the pagers asked for (0: no end): the order's, on every bench.
    int programmed() const { return ledger ? ledger->order.programmed + unverifiedHere : programmedHere; }
    int count() const { return ledger && ledger->order.size ? ledger->order.size : options.count; }
    /// The position the next pager is likely to get; with a ledger, the hand-out decides.
    std::int64_t nextSequence() const { return ledger ? ledger->order.issued : sequence; }
    /// On a list, which row the next pager gets depends on the pager: none is named before.
    bool onList() const { return !options.listPath.empty(); }
    std::vector<SlotCode> nextCodes() const {
        return onList() ? std::vector<SlotCode>{} : positions.codesOf(nextSequence());
    }
    std::uint32_t nextCapCode() const {
        const std::vector<SlotCode> codes = nextCodes();
        return codes.empty() ? 0 : codes.front().code;
    }
    std::vector<SlotCode> codesAfterNext() const {
        return onList() ? std::vector<SlotCode>{} : positions.codesOf(nextSequence() + 1);
    }
    void stepToNextPager() { ++sequence; }
    /// The cap code the last pager was given: the hand-out's, else the one asked for.
    std::uint32_t givenCapCode(std::uint32_t asked) const {
        return ledger && ledger->last ? ledger->last->codes.front().code : asked;
    }
};

// The books as the logs show them: those of --resume, which must be there, and of the log the
// series appends to, which holds nothing while it is missing or empty (one that is not a plain
// file fails to open later). What the reading named is said before the first pager.
bool readBooks(ToolContext& ctx, const CommandArgs& args, Series* s) {
    std::string err;
    const std::string& log = s->options.logPath;
    struct stat st {};
    const bool appendedToHoldsRows = !log.empty() && log != args.resume.value_or("") &&
                                     ::stat(log.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if ((args.resume && !readBooksFromLog(*args.resume, &s->books, &err)) ||
        (appendedToHoldsRows && !readBooksFromLog(log, &s->books, &err))) {
        fail(ctx, kExitBadFile, err);
        return false;
    }
    for (const std::string& note : s->books.notes) warn(ctx, note);
    return true;
}

// A resumed log of another slot or image would hand out cap codes of another series: refused
// when the series carries on from it, said when --start chooses the cap code.
bool checkResumedLog(ToolContext& ctx, const CodeplugImage& image, const Series& s) {
    const SeriesSlot& first = s.options.slots[0];
    const std::string other = otherSeriesOfLog(
        s.books,
        {.file = image, .map = first.map, .slot = first.slot, .oneSlot = s.options.slots.size() == 1});
    if (other.empty()) return true;
    if (first.start) {
        warn(ctx, other);
        return true;
    }
    fail(ctx, kExitBadFile,
         other + "; the series would carry on from it. Give --start to choose the cap code all the same");
    return false;
}

// Each slot's start: its own, or the file's, or else for a resumed series the cap code after
// the last that its log shows as issued.
bool firstPager(ToolContext& ctx, const CommandArgs& args, const CodeplugImage& image, Series* s) {
    const SeriesOptions& o = s->options;
    if (!o.listPath.empty()) {
        if (!loadSeriesList(ctx, o.listPath, image, &s->list)) return false;
        s->positions = s->list.positions;
        return true;
    }
    s->stepped.step = o.step;
    for (const SeriesSlot& slot : o.slots)
        s->stepped.slots.push_back(
            {.map = slot.map,
             .slot = slot.slot,
             .start = slot.start.value_or(readCapCode(image, slot.map, slot.slot).address)});
    if (args.resume && !checkResumedLog(ctx, image, *s)) return false;
    // An order carries on from what it holds, the log imported into it: its start stays.
    if (args.resume && !o.slots[0].start && o.order.empty()) {
        if (!s->books.lastCapCode) {
            fail(ctx, kExitBadFile,
                 "the log " + *args.resume + " shows no cap code issued to carry on from; give --start");
            return false;
        }
        s->stepped.slots[0].start = capCodeAfterSteps(*s->books.lastCapCode, o.step);
    }
    s->positions = steppedPositions(image, s->stepped);
    return true;
}

// A slot that the image disables takes no call on its cap code: said before the first pager.
void warnOfDisabledSlots(ToolContext& ctx, const CodeplugImage& image, const Series& s) {
    for (const StepSlot& slot : s.stepped.slots)
        if (readCapCode(image, slot.map, slot.slot).disabled)
            warn(ctx, mapSlotName(slot.map, slot.slot) + " is disabled (DSB) in " + s.options.file +
                          ": its pagers will not answer to the cap codes this series steps there");
}

// What every pager's write shares: the file, the backups, the retries and the slot of the rows.
void prepareWrite(const CommandArgs& args, const SeriesOptions& o, ToolWriteRequest* w) {
    w->file = o.file;
    w->backups = backupPlace(o.file, args.backupDir);
    w->retries = o.retries;
    if (!o.slots.empty()) w->row.slot = slotText(o.slots[0].map, o.slots[0].slot);
}

// A cap code the books show as issued ends the series, unless --force issues it again.
bool issuedAlready(ToolContext& ctx, const CommandArgs& args, Series& s, std::uint32_t cap) {
    if (s.onList()) return false;  // the ledger holds a list's cap codes
    const auto it = s.books.issued.find(cap);
    if (it == s.books.issued.end() || args.force) return false;
    fail(ctx, kExitIncomplete,
         "cap code " + sevenDigits(cap) + " was issued already (to the pager with serial number " +
             it->second.serial + ", " + it->second.time +
             "); the series stops. --start another cap code, "
             "or --force to issue it again");
    s.exitCode = kExitIncomplete;
    return true;
}

enum class Answer { write, writeAgain, end };

// The prompt for the next pager: only Enter, q and the words the help names act; anything else
// asks again.
Answer askForPager(ToolContext& ctx, const Series& s, const std::vector<SlotCode>& codes) {
    std::string what = codes.size() == 1 ? "cap code " + sevenDigits(codes[0].code)
                       : codes.empty()   ? std::string("the next row of the list")
                                         : "cap codes ";
    for (std::size_t i = 0; codes.size() > 1 && i < codes.size(); ++i)
        what +=
            (i ? ", " : "") + sevenDigits(codes[i].code) + " (" + slotText(codes[i].map, codes[i].slot) + ")";
    for (;;) {
        ctx.err << "Pager " << s.programmed() + 1;
        if (s.count()) ctx.err << " of " << s.count();
        ctx.err << ": " << what << ", Enter to write, q to end: " << std::flush;
        std::string answer;
        const bool more = static_cast<bool>(std::getline(ctx.in, answer));
        if (!ctx.inputEchoes || !more)
            ctx.err << escapeControls(answer) << "\n";  // the prompt's line ends as on a terminal
        const std::string word = lowered(trim(answer, " \t\r"));
        if (!more || word == "q" || word == "quit") return Answer::end;
        if (word.empty()) return Answer::write;
        if (word == "again") return Answer::writeAgain;
        ctx.err << "  Enter writes the pager, q ends the series, again writes a pager once more that was "
                   "programmed before\n";
    }
}

// Writes the pager at the prompt; `again` lets through a pager the books show as programmed.
ToolWriteResult writeNextPager(ToolContext& ctx, const CommandArgs& args, PagerSession& session,
                               BatchLog& log, ToolWriteRequest& w, Series& s, std::uint32_t cap, bool again) {
    w.image = s.positions.imageOf(s.sequence);
    if (s.ledger) s.ledger->last.reset();  // this pager's hand-out, once it has one
    w.row.capCode = sevenDigits(cap);
    if (s.ledger) {
        w.handOut = [&ctx, &s, &args, again](std::uint32_t serial, CodeplugImage* image, std::string* capCode,
                                             std::string* err) {
            return handOutPager(ctx, *s.ledger, s.positions, serial, again, args.force, image, capCode, err);
        };
        w.afterAttempt = [&s](const WriteAttemptEnd& end) { recordSeriesAttempt(*s.ledger, end); };
    }
    w.refuse = [&s, again](std::uint32_t serial) -> std::string {
        const auto it = s.books.programmed.find(sevenDigits(serial));
        if (again || it == s.books.programmed.end()) return {};
        return "the pager with serial number " + sevenDigits(serial) + " was programmed already (cap code " +
               it->second.capCode + ", " + it->second.time + ")";
    };
    w.onWritten = [&s] {
        setEpilogueSummary("\n" + summary(s.programmed() + 1, s.count(), s.codesAfterNext()));
    };
    return writePagerWithBackupAndLog(ctx, args, session, &log, w);
}

SeriesBooks::Entry bookEntry(const ToolWriteResult& done, std::uint32_t cap) {
    return {sevenDigits(done.serial.value_or(0)), sevenDigits(cap), utcNow()};
}

// Turned down before the write: the same cap code waits for another pager.
void afterRefusal(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    s.failedLast = false;
    if (s.ledger && !s.ledger->blocked.empty()) return;  // no other pager could do better
    ctx.err << "rv417k-image: " << escapeControls(done.error) << "; nothing was written";
    if (s.onList()) {
        ctx.err << ". Connect another pager, or answer again to write this one once more.\n";
        return;
    }
    ctx.err << ", and cap code " << sevenDigits(cap)
            << " is still the next. Connect another pager, or answer again to write this one once more.\n";
}

// A signal ends the series; a write it let end may have put the cap code on the pager.
void afterSignal(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    ctx.signal = done.signal;
    if (done.outcome == LinkOutcome::interrupted) {
        s.books.issued[cap] = bookEntry(done, s.givenCapCode(cap));
        ++s.programmedHere;
        ++s.unverifiedHere;
        s.stepToNextPager();
    }
    s.exitCode = 128 + done.signal;
    if (s.ledger) refreshOrder(*s.ledger);  // for the next cap code of the summary
}

// A failed pager keeps the cap code for the next try; false when no later pager can do better.
bool afterFailure(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    s.failedLast = true;
    s.exitCode = exitCodeOf(done.outcome);
    if (s.ledger && done.dataPhaseBegan)
        ctx.err << "  Cap code " << sevenDigits(s.givenCapCode(cap))
                << " stays with this pager, which may hold it: Enter tries it again; another pager gets the "
                   "next cap code.\n";
    else if (s.onList())
        ctx.err << "  Nothing was written: Enter tries again.\n";
    else
        ctx.err << "  The cap code stays " << sevenDigits(cap) << ": Enter tries again.\n";
    return done.outcome != LinkOutcome::noPort;
}

void afterWritten(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    s.failedLast = false;
    s.exitCode = kExitOk;
    ++s.programmedHere;
    const std::uint32_t given = s.givenCapCode(cap);
    const SeriesBooks::Entry entry = bookEntry(done, given);
    s.books.programmed[entry.serial] = entry;
    s.books.issued[given] = entry;
    say(ctx) << "  written, serial number " << entry.serial;
    // Another bench may have taken the cap code the prompt named meanwhile.
    if (given != cap) say(ctx) << ", cap code " << sevenDigits(given);
    say(ctx) << "\n";
    s.stepToNextPager();
}

// What came of the pager, said and put in the books; false when the series ends with it.
bool afterPager(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    if (done.outcome == LinkOutcome::refused) {
        afterRefusal(ctx, s, done, cap);
        return true;
    }
    if (done.signal) {
        afterSignal(ctx, s, done, cap);
        return false;
    }
    if (done.outcome != LinkOutcome::ok) return afterFailure(ctx, s, done, cap);
    afterWritten(ctx, s, done, cap);
    return true;
}

// With a ledger, the order as it stands after the pager, on every bench; a ledger out of
// reach, or a hand-out no pager could get, stops the series before the next pager.
bool booksKept(ToolContext& ctx, Series& s) {
    if (!s.ledger) return true;
    SeriesLedger& l = *s.ledger;
    if (!l.blocked.empty()) {
        s.exitCode = fail(ctx, kExitIncomplete,
                          l.blocked +
                              "; nothing was written, and the series stops. --start another cap code, or "
                              "--force to issue it again");
        return false;
    }
    if (l.lost.empty() && refreshOrder(l)) return true;
    s.exitCode = fail(ctx, kExitLedger,
                      "the ledger " + l.books->shown() + " cannot keep the books (" + l.lost +
                          "); the series stops before the next pager");
    return false;
}

// What came of the pager, and whether the series goes on: its log row and its books kept.
bool pagerDone(ToolContext& ctx, Series& s, const ToolWriteResult& done, std::uint32_t cap) {
    if (!afterPager(ctx, s, done, cap)) return false;
    if (!done.logError.empty()) {
        s.exitCode = fail(ctx, kExitBadFile,
                          done.logError + "; the series stops, since its log does not hold this pager");
        s.logFailed = true;
        return false;
    }
    return booksKept(ctx, s);
}

// --json: the pager's line, once it is done with; `asked` are the cap codes of its position
// without a ledger.
void reportPager(ToolContext& ctx, const CommandArgs& args, const Series& s, int number,
                 const std::vector<SlotCode>& asked, const ToolWriteResult& done) {
    SeriesPagerReport r{.pager = number,
                        .order = s.ledger ? s.ledger->order.name : "",
                        .port = "LPT" + std::to_string(args.link.portIndex + 1),
                        .serial = done.serial,
                        .codes = {},
                        .result = linkResultWord(done.outcome),
                        .attempts = done.attempts,
                        .backup = done.backup,
                        .stage = done.outcome == LinkOutcome::ok ? "" : done.last.stage,
                        .reason = done.error,
                        .writeBegan = done.writeBegan,
                        .dataPhaseBegan = done.dataPhaseBegan,
                        .programmed = s.programmed(),
                        .count = s.count()};
    if (s.ledger && s.ledger->last) r.codes = s.ledger->last->codes;
    if (!s.ledger && done.writeBegan) r.codes = asked;
    ctx.out << seriesPagerLine(r) << std::flush;
}

// Pager after pager until the count, q, the end of the input, a cap code issued already, a
// signal or a port that cannot be used.
void writePagers(ToolContext& ctx, const CommandArgs& args, PagerSession& session, BatchLog& log,
                 ToolWriteRequest& w, Series& s) {
    for (;;) {
        if (s.count() && s.programmed() >= s.count()) break;
        const std::uint32_t cap = s.nextCapCode();
        if (issuedAlready(ctx, args, s, cap)) break;
        setEpilogueSummary("\n" + summary(s.programmed(), s.count(), s.nextCodes()));
        const Answer answer = askForPager(ctx, s, s.nextCodes());
        // The books are looked at again after the wait at the prompt, before the pager is touched.
        if (answer == Answer::end || !booksKept(ctx, s)) break;
        const bool again = args.again || answer == Answer::writeAgain;
        const int number = s.programmed() + 1;
        const std::vector<SlotCode> asked = s.nextCodes();
        const ToolWriteResult done = writeNextPager(ctx, args, session, log, w, s, cap, again);
        const bool goOn = pagerDone(ctx, s, done, cap);
        if (args.json) reportPager(ctx, args, s, number, asked, done);
        if (!goOn) break;
    }
    setEpilogueSummary({});
}

// The summary, and the exit status: a count not reached, or a pager left failed at q, is a
// series not done.
int seriesEnd(ToolContext& ctx, Series& s) {
    if (s.ledger && s.ledger->lost.empty()) refreshOrder(*s.ledger);  // other benches carried on meanwhile
    const int count = s.count(), programmed = s.programmed();
    say(ctx) << summary(programmed, count, s.nextCodes());
    if (ctx.signal || s.exitCode == kExitNoPort || s.logFailed) return s.exitCode;
    if (s.ledger && (!s.ledger->lost.empty() || !s.ledger->blocked.empty())) return s.exitCode;
    const bool finished = count ? programmed >= count : !s.failedLast && s.exitCode != kExitIncomplete;
    if (finished) return kExitOk;
    return fail(ctx, kExitIncomplete,
                "the series ended before every pager was programmed: " +
                    (count ? std::to_string(programmed) + " of " + std::to_string(count)
                           : std::to_string(programmed)) +
                    " programmed");
}

// The books of every bench: the order this series joins or makes, on the bench of its port.
bool openLedger(ToolContext& ctx, const CommandArgs& args, const ToolWriteRequest& w, const BatchLog& log,
                Series& s, SeriesLedger* l, int* code) {
    *code = kExitOk;
    if (!wantsLedger(args, ctx, code)) return *code == kExitOk;
    const OrderPlan plan{.name = s.options.order,
                         .slots = s.stepped.slots,
                         .step = s.stepped.step,
                         .size = s.options.listPath.empty() ? s.options.count : s.list.rows,
                         .imageSha256 = sha256Hex(w.image.bytes),
                         .listSha256 = s.list.sha256,
                         .listRows = s.list.rows};
    const std::string port = "LPT" + std::to_string(args.link.portIndex + 1);
    if (!openSeriesLedger(ctx, args, plan, thisBench(port, log.runId(), std::string(toolVersion())), l, code))
        return false;
    l->imageFile = s.options.file;
    s.ledger = l;
    return true;
}

int seriesCommand(const CommandArgs& args, ToolContext& ctx) {
    Series s{};
    if (!parseSeriesOptions(ctx, args, &s.options)) return kExitUsage;
    ctx.inputHoldsAnswers = true;
    int code = kExitOk;
    ToolWriteRequest w;
    if (!checkBackupFolder(ctx, args, &code) || !loadWritable(ctx, s.options.file, &w.image, &code))
        return code;
    if (!readBooks(ctx, args, &s) || !firstPager(ctx, args, w.image, &s)) return kExitBadFile;

    prepareWrite(args, s.options, &w);
    if (!s.options.listPath.empty()) w.row.slot = slotText(s.list.firstMap, s.list.firstSlot);
    PagerSession session;
    BatchLog log;
    SeriesLedger ledger;
    if (!openLedger(ctx, args, w, log, s, &ledger, &code) || !openSession(ctx, args, &session, &code) ||
        !openLog(ctx, s.options.logPath, &log, &code))
        return code;
    warnOfDisabledSlots(ctx, w.image, s);
    say(ctx) << s.list.readAs;
    for (const std::string& text : s.list.warnings) warn(ctx, text);
    if (args.resume)
        say(ctx) << "Carrying on from " << *args.resume << ": "
                 << pagersText(static_cast<int>(s.books.programmed.size())) << " and "
                 << s.books.issued.size() << " cap codes in it\n";
    writePagers(ctx, args, session, log, w, s);
    return seriesEnd(ctx, s);
}

}  // namespace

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
        "A6) goes up by one (by N with --step N), as F3 steps it on the map screen, the 21-bit\n"
        "range rule included (2097151 is followed by 0097152). Several --slot options step their\n"
        "slots together, each from its own start: --slot 1:A1=0500000 --slot 1:A2=0600000; a slot\n"
        "without =CAPCODE starts at FILE's cap code, or, when it is the only one, at --start. A\n"
        "slot that FILE disables (DSB) is named before the first pager. After a failure the cap\n"
        "code stays with the pager on the cable, and Enter tries again.\n"
        "\n"
        "With --list ROWS the series programs the pagers of a list instead: a CSV file as a\n"
        "spreadsheet saves it, whose header names the columns by the settings of `export`\n"
        "(map1.a1.address, title.text, ...), one pager per row:\n"
        "  serial_number,map1.a1.address,title.text\n"
        "  ,0500001,Dr Smith\n"
        "  1000005,0500002,Ward 3\n"
        "A cell is a value as `export` writes it, a text also as it reads; an empty cell keeps\n"
        "FILE's value. Each row gives at least one cap code, which no other row has; a title\n"
        "character the pager cannot show is refused. A serial_number binds its row to that pager\n"
        "alone and is not written. Commas or semicolons, quotes, CR LF, a UTF-8 byte order mark\n"
        "and Windows-1252 text are read as spreadsheets write them. Every row is checked before\n"
        "the first pager, each fault named by its line and column. Each pager gets the next row\n"
        "of the order not done, on every bench; the order's count is the list's rows.\n"
        "\n"
        "The books are the ledger, which its first line names with the order. --order NAME makes\n"
        "the order (its slots, their starts, --step and --count as this series has them) or\n"
        "joins it, on any bench and any day, and refuses a series that disagrees with what the\n"
        "order holds; without --order a series has an order of its own. The prompt counts the\n"
        "order's pagers. After the read before write and before the write begins, the ledger\n"
        "hands the pager its cap codes: a cap code counts as issued from the moment the data phase\n"
        "of its write began (a failed read-back, a signal or a power cut after it changes nothing),\n"
        "and goes back to the order only when the write ended before; the same pager brought again\n"
        "gets its own cap code back. A cap code the ledger holds as issued, in any order, stops\n"
        "the series unless --force; a ledger that cannot be reached stops it before the next\n"
        "pager. A pager that the order, this series or its log has programmed already is refused\n"
        "(nothing is written, the cap code is not used) unless --again or the answer again\n"
        "allows it; a cap code that the log shows as issued is refused unless --force. At the\n"
        "end, also after q, the end of the input or a signal, it says how many pagers were\n"
        "programmed and the next cap code to use. Exit 0 only when every pager asked for (--count)\n"
        "was programmed, or, without --count, when the series ended at a prompt with no failed\n"
        "pager on the cable; 6 when it ended before, with the count on the error stream; 5 when\n"
        "the port cannot be used.\n"
        "\n"
        "JSON (--json): an object for each pager, on a line of its own, once it is done with:\n"
        "pager (its number in the order), order, port, serial_number, cap_codes [{slot,\n"
        "cap_code}] it was given, result (written, refused, failed, differs, interrupted),\n"
        "attempts, backup_file, stage and reason of a failure, write_began, data_phase_began,\n"
        "programmed and count (of the order); a key without a value is null.\n"
        "\n"
        "The log is CSV with a header; its columns: time (UTC, with its offset), run_id, attempt,\n"
        "serial_number, slot, cap_code, image_file, image_sha256 (as sha256sum gives it, of the\n"
        "image as the pager is sent it: its serial number and byte 0xCA taken over, the checksum\n"
        "set; empty when it was sent nothing), backup_file, result (read, written, same, verified,\n"
        "refused, failed, differs, interrupted), stage and reason of a failure, tool_version. A\n"
        "row that the log cannot take (a full disk) ends the series after that pager, with the\n"
        "reason and exit 2. Reading a log, a row cut short is named and counts what it holds\n"
        "whole (its cap code as issued); a line that is no row of the log, and with --resume a\n"
        "last issuing row of another slot or (one slot stepped) of another image than FILE, end\n"
        "the series before the first pager with exit 2 (with --start, the slot or image is only\n"
        "named); CR LF line ends are named.\n",
    .optionsHelp =
        "  --slot MAP:SLOT[=CAPCODE]  a cap code to step (or --list), from CAPCODE; again for more\n"
        "  --list ROWS     one pager per row of the CSV file ROWS, instead of stepped slots\n"
        "  --count N       end after N pagers programmed\n"
        "  --start CAPCODE  the cap code of the first pager (else the one of FILE)\n"
        "  --step N        F3 steps from one pager's cap code to the next (default 1)\n"
        "  --order NAME    the order of the ledger this series makes, or joins and carries on\n"
        "  --ledger LEDGER the books: a SQLite file, or postgresql://... (default: RV417K_LEDGER,\n"
        "                  else $XDG_DATA_HOME/rv417k/ledger.sqlite)\n"
        "  --no-ledger     keep no books but the logs'\n"
        "  --json          a JSON object for each pager, on a line of its own, on standard output\n"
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
    .takes = kEvery | options(Option::slot, Option::list, Option::count, Option::start, Option::step,
                              Option::order, Option::ledger, Option::noLedger, Option::json, Option::resume,
                              Option::again, Option::force, Option::log, Option::retries, Option::backupDir),
    .repeats = options(Option::slot),
    .port = true,
    .speed = true,
    .run = seriesCommand};
