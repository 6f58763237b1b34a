// The command parser over a table of its own: options given more than once, subcommands, and the
// help and usage texts it builds from entries, without a command of the tool among them.

#include "image_tool/command_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "image_tool/tool_run.h"

namespace {

/// What the last command run was given.
struct Seen {
    // An empty name means that no command ran, which is how the tests tell a refused line or a
    // help request from a call.
    std::string command;
    CommandArgs args;
    Verbosity verbosity = Verbosity::normal;
};
// The run member of an entry is given a plain function, which has no object to store its arguments
// in, so they go through this variable. It holds the last call only and must be read before the
// next run.
Seen seen;

// The name is a template argument so that each entry gets a function of its own that knows which
// command it stands for, with nothing passed at run time.
template <const char* Name>
int record(const CommandArgs& args, ToolContext& ctx) {
    seen = {.command = Name, .args = args, .verbosity = ctx.verbosity};
    return kExitOk;
}
// These are arrays at namespace scope because a template argument of pointer type needs an object
// with static storage; a string literal is not allowed there.
constexpr char kPick[] = "pick", kPlain[] = "plain", kOpen[] = "open", kClose[] = "close";

// Slot and start may be repeated but count may not, so a single call can show both behaviours side
// by side. Slot is also the one option that is needed.
constexpr CommandInfo kPickEntry{.name = "pick",
                                 .operands = "FILE",
                                 .summary = "takes --slot and --start more than once",
                                 .help = "Picks.\n",
                                 .minFiles = 1,
                                 .maxFiles = 1,
                                 .takes = kEvery | options(Option::slot, Option::start, Option::count),
                                 .needs = options(Option::slot),
                                 .repeats = options(Option::slot, Option::start),
                                 .run = record<kPick>};
constexpr CommandInfo kPlainEntry{.name = "plain",
                                  .summary = "takes each option once, the last one given",
                                  .help = "Plain.\n",
                                  .maxFiles = -1,
                                  .takes = kEvery | options(Option::count, Option::log),
                                  .port = true,
                                  .speed = true,
                                  .run = record<kPlain>};
constexpr CommandInfo kOpenEntry{.name = "open",
                                 .operands = "NAME",
                                 .summary = "opens a book",
                                 .help = "Opens the book NAME.\n",
                                 .minFiles = 1,
                                 .maxFiles = 1,
                                 .takes = kEvery | options(Option::log),
                                 .needs = options(Option::log),
                                 .run = record<kOpen>};
// It takes a port but no speed, and its usage line accordingly offers [/Pn] alone. No file counts
// are given, since it is called without operands.
constexpr CommandInfo kCloseEntry{.name = "close",
                                  .summary = "closes the book",
                                  .help = "Closes it.\n",
                                  .takes = kEvery | options(Option::force),
                                  .port = true,
                                  .run = record<kClose>};
// The two subcommands are reachable only through book: they are not in the table below, so they
// are not commands in their own right.
constexpr std::array<const CommandInfo*, 2> kBookSubcommands{&kOpenEntry, &kCloseEntry};
// There is no run function here. The parser has to find a subcommand in the next word, and a line
// without one is a usage error.
constexpr CommandInfo kBookEntry{.name = "book",
                                 .operands = "SUBCOMMAND",
                                 .summary = "a command of subcommands",
                                 .help = "Keeps a book.\n",
                                 .subcommands = kBookSubcommands};
// The order here is the order in which the overview lists the commands, and the test of the
// overview expects it.
constexpr std::array<const CommandInfo*, 3> kTable{&kPickEntry, &kBookEntry, &kPlainEntry};

ToolRun run(const std::vector<std::string>& words) {
    // The views point into words and copy nothing, so words must outlive the call to
    // runCommandLine.
    const std::vector<std::string_view> args(words.begin(), words.end());
    std::ostringstream out, err;
    std::istringstream in;
    ToolContext ctx{.out = out, .err = err, .in = in};
    // Clearing this before each call keeps an earlier command from being taken for one that ran
    // now.
    seen = {};
    ToolRun r;
    r.code = runCommandLine(kTable, args, ctx);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandParser, ARepeatedOptionKeepsEveryValueInOrderAndAnyOtherTheLastOne) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> slots, starts;
        std::string lastSlot, count;
    };
    // Both spellings, "--slot X" and "--slot=X", feed one list in the order given, even with a
    // file or another option between them. In the third case the slots are 3:A6, 1:A1 and 2:A2, so
    // the single value is 2:A2.
    const Case cases[] = {
        {{"pick", "f", "--slot", "1:A1"}, {"1:A1"}, {}, "1:A1", ""},
        {{"pick", "f", "--slot", "1:A1", "--slot", "2:B3"}, {"1:A1", "2:B3"}, {}, "2:B3", ""},
        {{"pick", "--slot=3:A6", "f", "--start", "0500000", "--slot", "1:A1", "--start=0600000",
          "--slot=2:A2"},
         {"3:A6", "1:A1", "2:A2"},
         {"0500000", "0600000"},
         "2:A2",
         ""},
        {{"pick", "f", "--count", "3", "--slot", "1:A1", "--count=9"}, {"1:A1"}, {}, "1:A1", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = run(c.args);
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(seen.command, "pick");
        EXPECT_EQ(seen.args.files, std::vector<std::string>{"f"});
        EXPECT_EQ(seen.args.valuesOf(Option::slot), c.slots);
        EXPECT_EQ(seen.args.valuesOf(Option::start), c.starts);
        EXPECT_EQ(seen.args.slot.value_or(""), c.lastSlot);
        EXPECT_EQ(seen.args.count.value_or(""), c.count);
        // Count may be given twice, but it is not marked as repeating, so only its last value is
        // kept and its list stays empty.
        EXPECT_TRUE(seen.args.valuesOf(Option::count).empty());
    }
    // Without a repeat in its entry, the last of each option counts and no list is kept.
    ASSERT_EQ(run({"plain", "--count", "1", "-l", "a.csv", "--count=2", "--log", "b.csv", "-v", "-q"}).code,
              kExitOk);
    EXPECT_EQ(seen.args.count, "2");
    EXPECT_EQ(seen.args.log, "b.csv");
    // The two verbosity switches override each other like the values do: -q comes after -v and
    // wins.
    EXPECT_EQ(seen.verbosity, Verbosity::quiet);
    EXPECT_TRUE(seen.args.repeated.empty());
}

TEST(CommandParser, ASubcommandTakesTheRestOfTheLineAsItsOwn) {
    struct Case {
        std::vector<std::string> args;
        std::string command;
        std::vector<std::string> files;
        bool force;
        int port;
    };
    // After "--" a word is an operand even if it looks like an option, so "--force" becomes the
    // name of the book. The port index counts from zero: /P3 gives 2, and a line without a port
    // switch gives 0.
    const Case cases[] = {
        {{"book", "open", "ledger", "-l", "x.csv"}, "open", {"ledger"}, false, 0},
        {{"book", "open", "-l", "x.csv", "--", "--force"}, "open", {"--force"}, false, 0},
        {{"book", "close", "--force", "/P3"}, "close", {}, true, 2},
        {{"book", "open", "/P2", "-l=x.csv"}, "", {}, false, 0},  // -l=VALUE is an unknown option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = run(c.args);
        // An empty command in the table marks a line that must be refused. Its arguments are then
        // not compared, as none were recorded.
        EXPECT_EQ(r.code, c.command.empty() ? kExitUsage : kExitOk) << r.err;
        EXPECT_EQ(seen.command, c.command);
        if (c.command.empty()) continue;
        EXPECT_EQ(seen.args.files, c.files);
        EXPECT_EQ(seen.args.force, c.force);
        EXPECT_EQ(seen.args.link.portIndex, c.port);
    }
}

TEST(CommandParser, UsageErrorsNameTheCommandAsItWasCalled) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The usage line is built from the entry: needed options stand bare, the others in brackets,
    // and "..." follows those that repeat. Options that each command takes are left out of it. A
    // subcommand's errors carry both words, as in "book open", so that the help command they
    // suggest can be typed as it stands. /P4 is refused although /P3 is accepted above.
    const Case cases[] = {
        {{"pick", "f"},
         "rv417k-image pick: --slot MAP:SLOT is needed\n"
         "Usage: rv417k-image pick FILE --slot MAP:SLOT... [--count N] [--start CAPCODE]...\n"
         "Try `rv417k-image pick --help`.\n"},
        {{"pick", "f", "--slot", "1:A1", "--slot"},
         "rv417k-image pick: --slot needs a value\n"
         "Usage: rv417k-image pick FILE --slot MAP:SLOT... [--count N] [--start CAPCODE]...\n"
         "Try `rv417k-image pick --help`.\n"},
        {{"book"},
         "rv417k-image book: missing subcommand\n"
         "Usage: rv417k-image book SUBCOMMAND\n"
         "Try `rv417k-image book --help`.\n"},
        {{"book", "shut"},
         "rv417k-image book: no subcommand \"shut\"\n"
         "Usage: rv417k-image book SUBCOMMAND\n"
         "Try `rv417k-image book --help`.\n"},
        {{"book", "open"},
         "rv417k-image book open: missing argument\n"
         "Usage: rv417k-image book open NAME -l LOG\n"
         "Try `rv417k-image book open --help`.\n"},
        {{"book", "open", "n", "--force"},
         "rv417k-image book open: unknown option --force\n"
         "Usage: rv417k-image book open NAME -l LOG\n"
         "Try `rv417k-image book open --help`.\n"},
        {{"book", "close", "/P4"},
         "rv417k-image book close: bad port or speed switch: /P4 \n"
         "Usage: rv417k-image book close [--force] [/Pn]\n"
         "Try `rv417k-image book close --help`.\n"},
        {{"help", "book", "shut"}, "rv417k-image: no command \"book shut\"\n"},
        {{"show"}, "rv417k-image: no command \"show\"; `rv417k-image help` lists them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(seen.command, "");
    }
}

TEST(CommandParser, HelpOfACommandOfSubcommandsListsThemAndEachHasItsOwn) {
    const ToolRun book = run({"book", "--help"});
    EXPECT_EQ(book.code, kExitOk);
    // Only the part before the exit codes is held to fixed text. Should that heading vanish, find
    // returns npos, the whole text is compared, and the test fails.
    EXPECT_EQ(book.out.substr(0, book.out.find("Exit codes:")),
              "Usage: rv417k-image book SUBCOMMAND\n"
              "\n"
              "Keeps a book.\n"
              "\n"
              "Subcommands:\n"
              "  open NAME -l LOG                        opens a book\n"
              "  close                                   closes the book\n"
              "\n"
              "`rv417k-image book SUBCOMMAND --help` explains each subcommand and its options.\n"
              "\n");
    EXPECT_EQ(run({"help", "book"}).out, book.out);

    const ToolRun open = run({"book", "open", "--help"});
    EXPECT_EQ(open.code, kExitOk);
    EXPECT_EQ(open.out.substr(0, open.out.find("\nOptions:")),
              "Usage: rv417k-image book open NAME -l LOG\n\nOpens the book NAME.\n");
    // The entry of open names only the log option itself, so this line shows that its help also
    // lists the options shared by the commands.
    EXPECT_NE(open.out.find("  -q              errors and warnings only\n"), std::string::npos);
    EXPECT_EQ(run({"help", "book", "open"}).out, open.out);
    // Asking for help must not run the command, even where the line names a subcommand.
    EXPECT_EQ(seen.command, "");
}

TEST(CommandParser, TheOverviewListsTheTableItIsGiven) {
    const ToolRun r = run({"help"});
    EXPECT_EQ(r.code, kExitOk);
    // The comparison stops at the help row, which the parser adds itself and which is not in the
    // table.
    const std::string rows = r.out.substr(r.out.find("Commands:\n"));
    EXPECT_EQ(rows.substr(0, rows.find("  help [COMMAND]")),
              "Commands:\n"
              "  pick FILE --slot MAP:SLOT...            takes --slot and --start more than once\n"
              "  book SUBCOMMAND                         a command of subcommands\n"
              "  plain                                   takes each option once, the last one given\n");
    // An empty command line prints the same overview, but to the error stream.
    EXPECT_EQ(run({}).err, r.out);
}

// The tool's own commands keep the last of an option given twice.
TEST(CommandParser, TheToolsCommandsWriteTheLastOutputGiven) {
    ToolFolder dir;
    const ToolRun r = runTool({"new", "-o", dir.path("first.eeprom"), "-o", dir.path("last.eeprom")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // The folder holds the last file alone, so the first path was not even created and then left
    // behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"last.eeprom"});
}

}  // namespace
