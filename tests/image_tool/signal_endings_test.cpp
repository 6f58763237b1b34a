// Every ending signal at every stage of the link commands, in virtual time: the tool runs as its
// main runs it, in a child that the signal ends, and what it left is read afterwards: the pager,
// the backup and the command that puts it back, the log row, the --json object and how the child
// ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/log_lines.h"
#include "image_tool/sha256.h"
#include "image_tool/signal_epilogue.h"
#include "image_tool/signalling_clock.h"
#include "image_tool/tool_commands.h"
#include "platform/ending_signals.h"
#include "support/child_run.h"
#include "support/json_value.h"

namespace {

/// How the child ended, and what it wrote on standard output and error.
struct Ending {
    ChildOutcome outcome = ChildOutcome::failed;
    int signal = 0;
    bool core = false;
    std::string out, err, filesLeft;
};

// A core file that should not be there shows in the child's folder where the system writes one.
void allowACore() {
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 1 << 20 : std::min<rlim_t>(limit.rlim_max, 1 << 20);
    setrlimit(RLIMIT_CORE, &limit);
}

/// rv417k-image `args` as main runs it: the signals taken as main takes them (from their
/// default actions, as a shell leaves them), the output unbuffered into files, and the held
/// signal raised once the command is over.
Ending runToTheEnd(LinkTool& t, const std::vector<std::string>& args, const std::string& input = "") {
    ToolFolder io;
    Ending e;
    e.outcome = runInChild(
        [&] {
            const int out = ::open(io.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(io.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
                ::chdir(io.path("").c_str()) != 0)
                ::_exit(2);
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            allowACore();
            for (int s : kEndingSignals) std::signal(s, SIG_DFL);
            takeToolSignals();
            std::istringstream in(input);
            ToolContext ctx{std::cout, std::cerr, in, &t.env};
            const std::vector<std::string_view> views(args.begin(), args.end());
            const int code = runImageTool(views, ctx);
            std::cout.flush();
            std::cerr.flush();
            if (ctx.signal) std::raise(ctx.signal);
            ::_exit(code);
        },
        &e.signal, &e.core);
    e.out = io.readText("out");
    e.err = io.readText("err");
    for (const std::string& name : io.names())
        if (name != "out" && name != "err") e.filesLeft += name + " ";
    return e;
}

std::string csvField(const std::string& text) {
    return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
}

struct StageCase {
    const char* label;
    const char* command;  ///< read, write or verify
    int run;              ///< of the command's link runs: 1 the (first) read, 2 the write, 3 the read-back
    std::int64_t after;   ///< ns into that run
    bool writeBegan;      ///< the pager holds the new image afterwards
    const char* stage;    ///< in the log row and the --json object
    const char* reason;   ///< in both; a held signal's names the signal: "%"
};

// At /S3 a read takes well over 0.5 s; the write's handshake comes first, its bits after a
// pause of 0.74 s.
constexpr StageCase kStages[] = {
    {"read: data bits", "read", 1, 200'000'000, false, "read", "a signal ended the command during the read"},
    {"verify: data bits", "verify", 1, 200'000'000, false, "read",
     "a signal ended the command during the read"},
    {"write: read before write", "write", 1, 200'000'000, false, "read before write",
     "a signal ended the command during the read before write"},
    {"write: the write's handshake", "write", 2, 20'000'000, true, "",
     "the write was let end before % ended the command; the pager was not read back"},
    {"write: the data phase", "write", 2, 1'100'000'000, true, "",
     "the write was let end before % ended the command; the pager was not read back"},
    {"write: read-back", "write", 3, 200'000'000, true, "read-back",
     "a signal ended the command after the write, before the read-back"},
};

std::string reasonFor(const StageCase& c, int sig) {
    std::string reason = c.reason;
    if (const std::size_t at = reason.find('%'); at != std::string::npos)
        reason.replace(at, 1, signalName(sig));
    return reason;
}

/// The log row of the attempt, from attempt to reason.
std::string expectedRow(const StageCase& c, const std::string& reason, const std::string& file,
                        const std::string& backup) {
    const std::string_view command = c.command;
    const std::string sha = sha256Hex(dealerImage(333).bytes);
    // Before the write began the attempt failed: the books must not count its cap code.
    if (command == "read") return "1,,,," + file + ",,,failed,read," + csvField(reason);
    if (command == "verify") return "1,,,," + file + "," + sha + ",,failed,read," + csvField(reason);
    // A write's row: the slot and cap code of the image, the hash of what the pager is sent
    // once it was read.
    const std::string sent = c.run == 1 ? "" : sha256Hex(sentTo(dealerImage(333), factoryImage()).bytes);
    return std::string("1,") + (c.run == 1 ? "" : "0123456") + ",1:A1,0000333," + file + "," + sent + "," +
           (c.run == 1 ? "" : backup) + (c.writeBegan ? ",interrupted," : ",failed,") + c.stage + "," +
           csvField(reason);
}

void checkJson(const StageCase& c, const Ending& e, int sig, const std::string& reason,
               const std::string& backup) {
    JsonValue json;
    std::string why;
    ASSERT_TRUE(parseJson(e.out, &json, &why)) << why << "\n" << e.out;
    EXPECT_EQ(json["result"].string, "interrupted");
    EXPECT_EQ(json["stage"].string, c.stage);
    EXPECT_EQ(json["signal"].string, signalName(sig));
    EXPECT_EQ(json["reason"].string, reason);
    EXPECT_EQ(json["exit_code"].number, 128 + sig);
    EXPECT_EQ(json["attempts"].number, 1);
    EXPECT_EQ(json.keys().back(), "exit_code");
    if (std::string_view(c.command) != "write") return;
    EXPECT_EQ(json["write_began"].boolean, c.writeBegan);
    EXPECT_EQ(json["pager"].string, c.writeBegan ? "new" : "old");
    EXPECT_EQ(json["backup_file"].string, c.run == 1 ? "" : backup);
    EXPECT_EQ(json["restore_command"].string,
              c.writeBegan ? "rv417k-image write --force --serial 0123456 /P1 /S3 " + backup : "");
}

TEST(SignalEndings, EveryEndingSignalAtEveryStageLeavesThePagerOldOrNewAndSaysSoEverywhere) {
    for (const StageCase& c : kStages) {
        for (const int sig : kEndingSignals) {
            SCOPED_TRACE(std::string(c.label) + ", " + signalName(sig));
            LinkTool t;
            SignallingClock clock;
            clock.sig = sig;
            clock.run = c.run;
            clock.after = c.after;
            t.env.clock = &clock;
            t.putPager(factoryImage());
            t.dir.writeImage("dealer.eeprom", dealerImage(333));
            const std::string file =
                t.dir.path(std::string_view(c.command) == "read" ? "a.eeprom" : "dealer.eeprom");
            const std::string backup = t.dir.path("dealer.eeprom.before-0123456.eeprom");
            const std::string log = t.dir.path("log.csv");
            std::vector<std::string> args{c.command, file, "-l", log, "--json", "/S3"};
            if (std::string_view(c.command) == "read") args.insert(args.begin() + 1, "-o");

            const Ending e = runToTheEnd(t, args);
            ASSERT_EQ(e.outcome, ChildOutcome::signalled) << e.err;
            EXPECT_EQ(e.signal, sig) << "a shell counts 128 and the signal's number";
            EXPECT_FALSE(e.core);
            EXPECT_EQ(e.filesLeft, "") << "a core file, or anything else";

            CodeplugImage written = dealerImage(333);
            takeOverPagerBytes(written, factoryImage());
            written[kOffChecksum] = ImageChecksum(written);
            EXPECT_EQ(t.pager(), c.writeBegan ? written : factoryImage());
            const bool backedUp = std::string_view(c.command) == "write" && c.run > 1;
            EXPECT_EQ(t.dir.exists("dealer.eeprom.before-0123456.eeprom"), backedUp);
            EXPECT_FALSE(t.dir.exists("a.eeprom")) << "no image of a read cut short";
            const std::string restore =
                "To put it back:\n  rv417k-image write --force --serial 0123456 /P1 /S3 " + backup + "\n";
            EXPECT_EQ(e.err.find(restore) != std::string::npos, c.writeBegan) << e.err;

            const std::string reason = reasonFor(c, sig);
            EXPECT_EQ(logFields(t.dir.readText("log.csv")),
                      std::vector<std::string>{expectedRow(c, reason, file, backup)});
            checkJson(c, e, sig, reason, backup);
        }
    }
}

TEST(SignalEndings, ASeriesEndedInAReadBeforeWriteResumesAtTheCapCodeThatPagerDidNotGet) {
    for (const int sig : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signalName(sig));
        LinkTool t;
        SignallingClock clock;
        clock.sig = sig;
        clock.run = 4;  // the second pager's read before write: runs 1..3 are the first pager's
        clock.after = 200'000'000;
        t.env.clock = &clock;
        t.putPager(factoryImage());
        t.dir.writeImage("dealer.eeprom", dealerImage(440'000));
        const std::string log = t.dir.path("log.csv"), file = t.dir.path("dealer.eeprom");
        const Ending e =
            runToTheEnd(t, {"series", file, "--slot", "1:A1", "--again", "-l", log, "/S3"}, "\n\n");
        ASSERT_EQ(e.outcome, ChildOutcome::signalled) << e.err;
        EXPECT_EQ(e.signal, sig);
        EXPECT_NE(e.err.find("1 pager programmed; the next cap code is 0440001 in Map1 A1"),
                  std::string::npos)
            << e.err;

        t.env.clock = &t.clock;
        const ToolRun r = t.run({"series", file, "--slot", "1:A1", "--resume", log, "/S3"}, "q\n");
        EXPECT_NE(r.err.find("Pager 1: cap code 0440001"), std::string::npos) << r.err;
    }
}

}  // namespace
