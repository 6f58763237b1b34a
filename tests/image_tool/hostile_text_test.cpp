// Hostile text from outside: file names, text-form lines, set arguments, port variables, titles
// and answers with control bytes in them. Whatever a command makes of them, no byte that a
// terminal acts on reaches standard output, the error stream, the JSON or a CSV log.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "charset/utf8.h"
#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"

namespace {

/// The offset of the first byte a terminal acts on: a C0 byte but line feed and tab, DEL, a C1
/// character, or a byte 0x80..0x9F that makes no character. npos when there is none.
std::size_t firstRawControl(std::string_view text) {
    // The loop has no step of its own: nextUtf8 moves i past what it read, a character or broken
    // bytes, while `at` keeps where that began.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const std::optional<char32_t> u = nextUtf8(text, &i);
        if (u) {
            // The test is on the decoded character, so C1 is caught in its two-byte form: in
            // "a\xC2\x9B" the bytes decode to U+009B and the result is 1, the offset of the lead
            // byte.
            const bool control = (*u < 0x20 && *u != '\n' && *u != '\t') || (*u >= 0x7F && *u <= 0x9F);
            if (control) return at;
            // A good character is passed over whole. Testing its bytes singly would raise false
            // alarms, as the box character E2 95 94 has two bytes within 0x80..0x9F.
            continue;
        }
        // Bytes that made no character are looked at one by one: a lone 0x85 is reported, a lone
        // 0xE9 lies above the range and passes.
        for (std::size_t b = at; b < i; ++b)
            if (const auto c = static_cast<unsigned char>(text[b]); c >= 0x80 && c <= 0x9F) return b;
    }
    return std::string_view::npos;
}

/// `text` with its bytes shown, for a failure message: where the control byte is and around it.
std::string around(std::string_view text, std::size_t at) {
    // The window is 80 bytes with up to 40 before the find: for 100 it runs from 60 to 139. Near
    // the start it begins at 0, since the unsigned subtraction would wrap.
    const std::size_t from = at < 40 ? 0 : at - 40;
    std::ostringstream out;
    out << "at byte " << at << ": ";
    for (char c : text.substr(from, 80)) {
        // Where char is signed, 0x9B would be negative; as an unsigned char it prints as <155>.
        // Printing it raw would let the failure message do to the terminal what the tests forbid.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F)
            out << c;
        else
            out << "<" << static_cast<unsigned>(b) << ">";
    }
    return out.str();
}

// The hostile texts, none with a slash, so each can also be part of a file name.
const struct Hostile {
    const char* label;
    // Some of these literals are split after a hex escape, because \x takes in every hex digit
    // that follows: "\x9B2J" in one piece would read 9B2 as a single value. None of the texts
    // holds a zero byte, which would cut it short as an argument or a file name.
    std::string text;
} kHostile[] = {
    {"title and clear-screen sequences", "\x1b]0;owned\x07\x1b[2J"},
    {"CSI as a UTF-8 C1 character",
     "\xC2\x9B"
     "31mred"},
    {"lone C1 byte",
     "\x9B"
     "2J"},
    {"carriage return and backspace", "ok\r\b\b"},
    {"DEL and a bell", "a\x7F\x07"},
    {"next line, C1 as UTF-8", "x\xC2\x85y"},
};

// The search goes on behind the inserted text, so a token inside `by` is not replaced again and
// the loop ends. The token must not be empty, as an empty one is found at every position.
std::string replaced(std::string text, const std::string& token, const std::string& by) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

// One command with the hostile text at '@' of its words, its standard input, its text form
// (form.txt) and its port variable; D/ is the folder of the run.
struct Command {
    const char* label;
    std::vector<std::string> args;
    // Typed lines for the series commands; '@' is replaced here too.
    std::string input = "";
    // Only '@' is replaced in this line, not D/. Left empty, it adds just a blank line to the
    // form.
    std::string formLine = "";  ///< a line added to a good text form in D/form.txt
    std::string port = "";      ///< RV417K_LPT1 when not the simulated pager
};

// With the hostile text "a\x7F\x07" the word D/named@.eeprom becomes the run's folder followed by
// "named", the letter a, DEL, the bell and ".eeprom". Both marks are replaced wherever they stand
// in a word, so a new row can't use '@' or D/ with another meaning.
const Command kCommands[] = {
    // File names, missing and present.
    {"show of a missing file", {"show", "D/@.eeprom"}},
    {"show", {"show", "D/named@.eeprom"}},
    {"show --json", {"show", "D/named@.eeprom", "--json"}},
    {"check", {"check", "D/named@.eeprom"}},
    {"check --json of a missing file", {"check", "D/@.eeprom", "--json"}},
    {"export over a folder", {"export", "D/named@.eeprom", "-o", "D/"}},
    {"import of a missing file", {"import", "D/@.txt", "-o", "D/out.eeprom"}},
    {"new into a missing folder", {"new", "-o", "D/no@dir/new.eeprom"}},
    {"diff", {"diff", "D/named@.eeprom", "D/default.eeprom"}},
    {"diff --json", {"diff", "D/default.eeprom", "D/named@.eeprom", "--json"}},
    // Text-form lines.
    {"import of an unknown name", {"import", "D/form.txt", "-o", "D/out.eeprom"}, "", "@ = 1"},
    {"import of a line without =", {"import", "D/form.txt", "-o", "D/out.eeprom"}, "", "@"},
    {"import of a bad address", {"import", "D/form.txt", "-o", "D/out.eeprom"}, "", "map1.a1.address = @"},
    {"import of a title", {"import", "D/form.txt", "-o", "D/out.eeprom"}, "", "title.text = \"@\""},
    {"import of a bare title", {"import", "D/form.txt", "-o", "D/out.eeprom"}, "", "title.text = @"},
    {"import of an unknown name, --json",
     {"import", "D/form.txt", "-o", "D/out.eeprom", "--json"},
     "",
     "@ = 1"},
    // Set arguments and titles.
    {"set of an unknown name", {"set", "D/named@.eeprom", "@=1"}},
    {"set without =", {"set", "D/named@.eeprom", "@"}},
    {"set of a bad address", {"set", "D/named@.eeprom", "map1.a1.address=@"}},
    {"set of a title", {"set", "D/named@.eeprom", "title.text=\"@\"", "-v"}},
    {"set of a bare title", {"set", "D/named@.eeprom", "title.text=@", "-v"}},
    {"set --json", {"set", "D/named@.eeprom", "title.text=@", "--json"}},
    {"show of a set title", {"show", "D/titled@.eeprom"}},
    {"export of a set title", {"export", "D/titled@.eeprom", "-o", "-"}},
    // Options and words of the command line.
    {"unknown command", {"@"}},
    {"help of an unknown command", {"help", "@"}},
    {"unknown option", {"show", "D/named@.eeprom", "--@"}},
    {"bad port switch", {"show", "D/named@.eeprom", "/P@"}},
    {"bad serial", {"write", "D/named@.eeprom", "--serial", "@"}},
    // The link commands, with the names in their reports, backups and log.
    {"read", {"read", "-o", "D/read@.eeprom", "-v"}},
    {"read into a missing folder", {"read", "-o", "D/no@dir/read.eeprom"}},
    {"read --json", {"read", "-o", "D/read@.eeprom", "--json"}},
    {"write", {"write", "D/named@.eeprom", "-v"}},
    {"write --json", {"write", "D/named@.eeprom", "--json"}},
    {"write with a backup folder", {"write", "D/named@.eeprom", "--backup-dir", "D/backups@"}},
    {"write that breaks off", {"write", "D/named@.eeprom"}, "", "", "sim:D/pager.eeprom,fault=stopack=300"},
    {"write that breaks off, --json",
     {"write", "D/named@.eeprom", "--json"},
     "",
     "",
     "sim:D/pager.eeprom,fault=stopack=300"},
    {"verify", {"verify", "D/default.eeprom"}, "", "", "sim:D/pager@.eeprom"},
    {"verify --json", {"verify", "D/named@.eeprom", "--json"}},
    {"series with a log", {"series", "D/named@.eeprom", "--slot", "1:A1", "-l", "D/log@.csv"}, "\n@\nq\n"},
    {"series that breaks off",
     {"series", "D/named@.eeprom", "--slot", "1:A1", "-l", "D/broken@.csv"},
     "\nq\n",
     "",
     "sim:D/pager.eeprom,fault=stopack=300"},
    {"series of a bad slot", {"series", "D/named@.eeprom", "--slot", "@"}},
    {"series of a bad start", {"series", "D/named@.eeprom", "--slot", "1:A1", "--start", "@"}},
    {"series resumed from a missing log",
     {"series", "D/named@.eeprom", "--slot", "1:A1", "--resume", "D/@.csv"}},
    // Port variables.
    {"doctor of a malformed variable", {"doctor"}, "", "", "@"},
    {"doctor of a malformed variable, --json", {"doctor", "--json"}, "", "", "@"},
    {"doctor of a pager file", {"doctor"}, "", "", "sim:D/pager@.eeprom"},
    {"doctor of a pager file, --json", {"doctor", "--json"}, "", "", "sim:D/pager@.eeprom"},
    {"doctor of a bad fault", {"doctor"}, "", "", "sim,fault=@"},
    {"doctor of a GPIO chip", {"doctor"}, "", "", "gpio:/dev/gpiochip@:1:2"},
    {"read from a malformed variable", {"read", "-o", "D/read.eeprom"}, "", "", "@"},
    {"write to a device", {"write", "D/default.eeprom"}, "", "", "/dev/parport@"},
};

/// Every CSV log the run left in its folder, one after another.
std::string logsOf(const LinkTool& t) {
    std::string logs;
    // Log names carry the hostile text in the middle, so they are matched by their ending. Just
    // the contents are gathered: the names on disk do hold the raw bytes and would fail the check.
    for (const std::string& name : t.dir.names())
        if (name.size() > 4 && name.ends_with(".csv")) logs += t.dir.readText(name);
    return logs;
}

TEST(HostileText, NoControlByteOfAFileNameArgumentLineOrVariableReachesAnyOutput) {
    // The good text form is exported once, in a tool and folder that are gone when the lambda
    // returns; only the text is kept and gets one more line for each command below.
    const std::string form = [] {
        LinkTool t;
        t.dir.writeImage("default.eeprom", defaultImage());
        return t.run({"export", t.dir.path("default.eeprom"), "-o", "-"}).out;
    }();
    // With no form to add to, the import rows would no longer show how one bad line in a good file
    // is reported.
    ASSERT_FALSE(form.empty());
    for (const Hostile& h : kHostile) {
        for (const Command& c : kCommands) {
            SCOPED_TRACE(std::string(h.label) + ", " + c.label);
            // Each pair of text and command gets its own tool, so files, logs and port variables
            // left by one command can't change what the next one says.
            LinkTool t;
            t.putPager(factoryPager(123456));
            // The file that the rows with sim:D/pager@.eeprom name as their port.
            t.dir.writeImage("pager" + h.text + ".eeprom", factoryPager(123456));
            t.dir.writeImage("default.eeprom", defaultImage());
            t.dir.writeImage("named" + h.text + ".eeprom", dealerImage());
            // A title with the hostile bytes, as far as set takes them.
            t.dir.writeImage("titled" + h.text + ".eeprom", dealerImage());
            // The result is not looked at, because set may refuse some of these titles. The file
            // then still holds the dealer image, and the show and export rows have something to
            // read either way.
            t.run(
                {"set", t.dir.path("titled" + h.text + ".eeprom"), "title.text=" + h.text, "checksum=auto"});
            t.dir.writeText("form.txt", form + replaced(c.formLine, "@", h.text) + "\n");
            const auto expand = [&](const std::string& word) {
                // The D/ is replaced slash and all, so this relies on path("") ending in a slash.
                return replaced(replaced(word, "D/", t.dir.path("")), "@", h.text);
            };
            // A row without a port keeps the variable as the tool has it.
            if (!c.port.empty()) t.vars["RV417K_LPT1"] = expand(c.port);
            std::vector<std::string> args;
            for (const std::string& a : c.args) args.push_back(expand(a));
            const ToolRun r = t.run(args, expand(c.input));
            // A command that prints nothing would pass the search for control bytes without having
            // been tested.
            EXPECT_FALSE(r.out.empty() && r.err.empty()) << "nothing said";
            // The JSON needs no entry of its own, as --json prints to standard output. Failures
            // here don't stop the test, so one run lists each output that lets a byte through.
            const struct {
                const char* name;
                std::string text;
            } outputs[] = {{"standard output", r.out}, {"error stream", r.err}, {"log", logsOf(t)}};
            for (const auto& o : outputs)
                if (const std::size_t at = firstRawControl(o.text); at != std::string::npos)
                    ADD_FAILURE() << o.name << " " << around(o.text, at);
        }
    }
}

TEST(HostileText, TheBuiltBinaryShowsArgumentsAndVariablesEscaped) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.label);
        // These start the built program as a process of its own, so the way from its real argument
        // list and environment to the error stream is covered, which the runs inside this process
        // leave out.
        const ToolRun runs[] = {
            runToolBinary({"show", h.text}),
            runToolBinary({h.text}),
            runToolBinary({"read", "-o", "never.eeprom"}, {"RV417K_LPT1=" + h.text}),
        };
        for (const ToolRun& r : runs) {
            // All three must fail: a file that isn't there, a command that isn't known and a port
            // variable that can't be read. A run that succeeded would have had no reason to quote
            // the text.
            EXPECT_NE(r.code, kExitOk);
            EXPECT_NE(r.err.find("rv417k-image"), std::string::npos) << r.err;
            if (const std::size_t at = firstRawControl(r.out + r.err); at != std::string::npos)
                ADD_FAILURE() << around(r.out + r.err, at);
        }
    }
}

TEST(HostileText, TheRestoreCommandQuotesANameWithControlBytesForTheShell) {
    // The fault makes the write break off after the backup has been made, which is when the
    // command for putting the pager back is shown.
    LinkTool t("stopack=300");
    t.putPager(factoryPager(123456));
    t.dir.writeImage("a\x1b[2J.eeprom", dealerImage());
    const ToolRun r = t.run({"write", t.dir.path("a\x1b[2J.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitNoAnswer);
    // The doubled backslash stands for the four characters \x1b in the output. Inside $'...' the
    // shell turns them back into the escape byte, so the line can be pasted and still finds the
    // file. The /S3 of the call comes back in the command, and the serial number is padded to
    // seven digits.
    const std::string hint = "To put it back:\n  rv417k-image write --force --serial 0123456 /P1 /S3 $'" +
                             t.dir.path("") + "a\\x1b[2J.eeprom.before-0123456.eeprom'\n";
    EXPECT_NE(r.err.find(hint), std::string::npos) << r.err;
    // On disk the backup keeps the raw escape byte in its name; only the shown name is escaped.
    EXPECT_TRUE(t.dir.exists("a\x1b[2J.eeprom.before-0123456.eeprom"));
}

/// The screen program's error stream when it is started with RV417K_LPT1 as given.
std::string screenProgramErrors(const std::string& lpt1) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "(no pipe)";
    const std::string var = "RV417K_LPT1=" + lpt1;
    // env sets the one variable and then starts the program, so the rest of the environment is
    // passed on as it is.
    std::vector<std::string> strings{"/usr/bin/env", var, RV417K_BINARY};
    std::vector<char*> argv;
    // argv points into these strings, so `strings` must not change or go away before the spawn.
    for (std::string& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the error stream goes into the pipe; the program's standard output stays that of the
    // test.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string err;
    char buf[512];
    // read returns 0 only when no write end is open any more, which is why the parent closed its
    // own first; otherwise this loop would wait forever. After a failed spawn no writer is left
    // either, and the result is empty.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    // The wait comes after the reading, since a child that fills the pipe would block while the
    // parent waited for it. Without a child pid may still be 0, and waitpid would then take any
    // child of the process group.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return err;
}

TEST(HostileText, TheScreenProgramShowsAMalformedPortVariableEscaped) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.label);
        const std::string err = screenProgramErrors(h.text);
        // The prefix shows that the program itself refused the variable; an error from env or an
        // empty stream fails here.
        EXPECT_TRUE(err.starts_with("rv417k: RV417K_LPT1=")) << err;
        if (const std::size_t at = firstRawControl(err); at != std::string::npos)
            ADD_FAILURE() << around(err, at);
    }
}

// The other tests rest on firstRawControl finding nothing, so a search that missed a kind of byte
// would let them pass. Here it has to report offsets known beforehand, and to stay quiet at the
// neighbours of the range, such as U+00A0 just above U+009F.
TEST(HostileText, TheCheckFindsEveryKindOfControlByte) {
    static const struct {
        const char* label;
        std::string text;
        std::size_t at;
    } kCases[] = {
        {"plain text with line feed and tab", "a\tb\nc \xC3\xA9 \xE2\x82\xAC", std::string::npos},
        {"escape", "ab\x1b[", 2},
        {"carriage return", "a\r", 1},
        {"DEL", "\x7F", 0},
        {"C1 character", "a\xC2\x9B", 1},
        {"lone C1 byte", "ab\x85", 2},
        {"no-break space and a lone high byte are no control", "\xC2\xA0\xE9", std::string::npos},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(firstRawControl(c.text), c.at);
    }
}

}  // namespace
