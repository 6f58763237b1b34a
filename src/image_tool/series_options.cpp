/*
 * Turns the command line of a series into SeriesOptions, stopping at the first option that is
 * wrong. parseSeriesOptions calls one helper per group of options; parseList comes first and rules
 * out the slot options, so afterwards either listPath or slots is filled, and a command with
 * neither is refused. Maps and slots are counted from 1 on the command line and from 0 in the
 * result. After a false return the options may be partly filled and are not to be used.
 */
#include "image_tool/series_options.h"

#include <string_view>

#include "codeplug/codeplug_image.h"
#include "image_tool/command_parser.h"
#include "image_tool/link_run.h"
#include "settings/text_parse.h"

namespace {

// "MAP:SLOT": map 1..3, slot A1..A6 (or 1..6).
bool parseSlot(std::string_view text, int* map, int* slot) {
    // The length is tested first, so that the characters indexed here exist. "1:A1" gives map 0
    // and slot 0, "3:6" gives map 2 and slot 5.
    if (text.size() < 3 || text[1] != ':' || text[0] < '1' || text[0] > '3') return false;
    std::string_view s = text.substr(2);
    // The letter is dropped only from a rest of two characters: "A" alone then fails as no digit,
    // and "A12" fails by its length.
    if (s.size() == 2 && (s[0] == 'A' || s[0] == 'a')) s.remove_prefix(1);
    if (s.size() != 1 || s[0] < '1' || s[0] > '6') return false;
    *map = text[0] - '1';
    *slot = s[0] - '1';
    return true;
}

// Six decimal digits reach 999999 at most, so the cast to int cannot overflow. Zero is refused
// because a count of 0 in SeriesOptions stands for no fixed number.
bool parseCount(std::string_view text, int* count) {
    std::uint32_t n = 0;
    if (text.size() > 6 || !parseUnsigned(text, &n) || n == 0) return false;
    *count = static_cast<int>(n);
    return true;
}

// A cap code as the map screen takes it: up to seven digits, within the 21 bits.
bool parseCapCode(std::string_view text, std::uint32_t* code) {
    // Seven digits can still exceed 21 bits, hence the second bound: 2097151 passes, 2097152 does
    // not.
    return text.size() <= 7 && parseUnsigned(text, code) && *code <= kMaxAddress;
}

// The result is false whatever the message, so a check can report and give up in one return
// statement.
bool usage(ToolContext& ctx, const std::string& message) {
    noteUsageError(message);
    fail(ctx, kExitUsage, message);
    return false;
}

// Each --slot, MAP:SLOT or MAP:SLOT=CAPCODE, once each; --start goes with a lone MAP:SLOT.
bool parseSlots(ToolContext& ctx, const CommandArgs& args, SeriesOptions* o) {
    const std::vector<std::string> values = args.valuesOf(Option::slot);
    for (const std::string& value : values) {
        const std::size_t eq = value.find('=');
        SeriesSlot s;
        // Without "=", eq is npos and substr takes the whole value, so both forms of --slot go
        // through this one test.
        if (!parseSlot(std::string_view(value).substr(0, eq), &s.map, &s.slot))
            return usage(ctx, "--slot MAP:SLOT is needed, e.g. --slot 1:A1 (map 1 to 3, slot A1 to A6)");
        std::uint32_t start = 0;
        if (eq != std::string::npos && !parseCapCode(std::string_view(value).substr(eq + 1), &start))
            return usage(
                ctx, "--slot " + value + ": the cap code after = has up to seven digits, at most 2097151");
        // Left empty without "=", which is not the same as a start of 0: "1:A1=0" has a start,
        // "1:A1" has none yet.
        if (eq != std::string::npos) s.start = start;
        // Compared after conversion, so "1:A1" and "1:1" are found to be the same slot.
        for (const SeriesSlot& other : o->slots)
            if (other.map == s.map && other.slot == s.slot)
                return usage(ctx, "--slot " + value + ": that slot is named twice");
        o->slots.push_back(s);
    }
    if (!args.start) return true;
    std::uint32_t start = 0;
    if (!parseCapCode(*args.start, &start))
        return usage(ctx, "--start needs a cap code of up to seven digits, at most 2097151");
    // A lone slot that already has its start from "=" is refused too, since two starts would then
    // compete for it.
    if (o->slots.size() != 1 || o->slots[0].start)
        return usage(ctx,
                     "--start is the start of a lone --slot; with several, give each its own: "
                     "--slot 1:A1=0500000 --slot 1:A2=0600000");
    o->slots[0].start = start;
    return true;
}

// An order's name: what the books and the report show; no control characters.
bool parseOrder(ToolContext& ctx, const CommandArgs& args, SeriesOptions* o) {
    if (!args.order) return true;
    const std::string& name = *args.order;
    bool printable = !name.empty() && name.size() <= 100;
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative and so as
    // control characters. The limit of 100 counts bytes, so such letters use up more than one.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) printable = false;
    if (!printable)
        return usage(ctx, "--order needs a name of 1 to 100 characters, without control characters");
    o->order = name;
    return true;
}

// --list ROWS: the rows give the cap codes and the count, which no option then steps or sets.
bool parseList(ToolContext& ctx, const CommandArgs& args, SeriesOptions* o) {
    if (!args.list) return true;
    if (args.slot || args.start || args.step)
        return usage(ctx,
                     "--list gives each pager the cap codes of its row; --slot, --start and --step step cap "
                     "codes instead");
    if (args.count) return usage(ctx, "--list: the rows of the list are the count; --count is not given");
    if (args.resume)
        return usage(
            ctx, "--resume carries a stepped series' log on; a series on a list is carried on by --order");
    if (args.noLedger)
        return usage(ctx,
                     "--list: the ledger hands out the rows of a list, to one bench or several; "
                     "--no-ledger does not go with it");
    if (args.list->empty() || *args.list == "-")
        return usage(ctx, "--list needs the name of a file: series reads its answers from standard input");
    o->listPath = *args.list;
    return true;
}

}  // namespace

bool parseSeriesOptions(ToolContext& ctx, const CommandArgs& args, SeriesOptions* o) {
    // Needs at least one operand in args.files.
    o->file = args.files[0];
    if (!parseList(ctx, args, o) || !parseSlots(ctx, args, o)) return false;
    if (o->slots.empty() && o->listPath.empty())
        return usage(
            ctx, "--slot MAP:SLOT is needed, e.g. --slot 1:A1 (map 1 to 3, slot A1 to A6), or --list ROWS");
    if (args.count && !parseCount(*args.count, &o->count))
        return usage(ctx, "--count needs a number of pagers, 1 or more");
    // parseCount writes an int while the option is unsigned, so the value passes through this
    // local; without --step the default of 1 stays.
    int step = 0;
    if (args.step && !parseCount(*args.step, &step))
        return usage(ctx,
                     "--step needs the number of F3 steps from one pager's cap code to the next, 1 to "
                     "999999");
    if (args.step) o->step = static_cast<std::uint32_t>(step);
    if (!parseOrder(ctx, args, o) || !parseRetries(ctx, args, &o->retries)) return false;
    if (o->file == "-") return usage(ctx, "series reads its answers from standard input; give FILE by name");
    if (args.noLedger && args.order)
        return usage(ctx, "--order is an order of the ledger; --no-ledger keeps none");
    if (args.resume && o->slots.size() > 1)
        return usage(ctx, "--resume carries a log's one slot on; several slots are carried on by --order");
    // A log named by --log wins over the one of --resume, so giving both reads on from one log's
    // name but keeps the other as logPath.
    o->logPath = args.log ? *args.log : args.resume.value_or("");
    return true;
}
