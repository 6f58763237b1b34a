// The real binaries on the device path that a dealer with a real cable uses: the port
// stand-in preloaded, so that one device path behaves as a ppdev device with the simulated
// pager on its cable, in real time. After every run the stand-in's report must show the
// port given back at rest. The runs are few and at /S3; a run that a busy machine kept from
// its budget (exit 3, or the failure box) is tried again, as a dealer would.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/tool_commands.h"
#include "image_tool/tool_run.h"
#include "sim/factory_eeprom.h"
#include "sim/simulated_pager.h"
#include "support/tmux_driver.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDevice = "/dev/rv417k-standin0";
constexpr const char* kChip = "/dev/rv417k-gpiochip0";
const std::string kCable = std::string("gpio:") + kChip + ":5:6";

/// LD_PRELOAD for a binary of this build: the sanitizer runtime first, where there is one.
std::string standinPreload() {
    const std::string asan = RV417K_ASAN_RUNTIME;
    return "LD_PRELOAD=" + (asan.empty() ? "" : asan + ":") + RV417K_STANDIN_LIBRARY;
}

/// A folder with the pager's EEPROM and the stand-in's report, and the environment that
/// puts the stand-in on LPT1.
struct StandinFolder {
    ToolFolder dir;

    /// LPT1 is the ppdev device, or `lpt1`.
    std::vector<std::string> env(const std::vector<std::string>& extra = {},
                                 const std::string& lpt1 = kDevice) const {
        std::vector<std::string> e{standinPreload(),
                                   std::string("RV417K_STANDIN_DEVICE=") + kDevice,
                                   std::string("RV417K_STANDIN_GPIOCHIP=") + kChip,
                                   "RV417K_STANDIN_EEPROM=" + dir.path("pager.eeprom"),
                                   "RV417K_STANDIN_REPORT=" + dir.path("report"),
                                   "RV417K_LPT1=" + lpt1};
        e.insert(e.end(), extra.begin(), extra.end());
        return e;
    }

    std::map<std::string, std::string> report() const {
        std::map<std::string, std::string> r;
        std::istringstream in(dir.readText("report"));
        for (std::string line; std::getline(in, line);) {
            const auto space = line.find(' ');
            std::string& v = r[line.substr(0, space)];
            v += (v.empty() ? "" : "; ") + line.substr(space + 1);
        }
        return r;
    }

    /// No claim left without its release, no descriptor left open, no other problem.
    void expectNothingLeftOver() const {
        const auto r = report();
        ASSERT_FALSE(r.empty()) << "no report from the stand-in";
        EXPECT_EQ(r.at("claims"), r.at("releases"));
        EXPECT_EQ(r.at("line-requests"), r.at("line-releases"));
        EXPECT_EQ(r.at("opens"), r.at("closes"));
        EXPECT_EQ(r.count("problem"), 0u) << r.at("problem");
    }

    /// The GPIO lines given back after every request, the PC line at rest, nothing left over.
    void expectLinesAtRest(const char* what) const {
        SCOPED_TRACE(what);
        expectNothingLeftOver();
        const auto r = report();
        ASSERT_FALSE(r.empty());
        EXPECT_NE(r.at("line-requests"), "0");
        EXPECT_EQ(r.at("gpio-pc-line"), "low");
    }

    /// The port released after every claim, the data register at rest, nothing left over.
    void expectPortAtRest(const char* what) const {
        SCOPED_TRACE(what);
        const auto r = report();
        ASSERT_FALSE(r.empty()) << "no report from the stand-in";
        EXPECT_NE(r.at("claims"), "0");
        EXPECT_EQ(r.at("claims"), r.at("releases"));
        EXPECT_EQ(r.at("opens"), r.at("closes"));
        EXPECT_EQ(r.at("data"), "0xFD");
        EXPECT_EQ(r.count("problem"), 0u) << r.at("problem");
    }
};

ToolRun retriedRun(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& input = "") {
    ToolRun r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        r = runToolBinary(args, env, input);
        if (r.code != kExitNoAnswer) break;
    }
    return r;
}

CodeplugImage dealerImage(std::uint32_t address) {
    CodeplugImage image = defaultImage();
    writeCapCodeAddress(image, 0, 0, address);
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

TEST(RealTimePpdevBinary, ReadAndWriteThroughTheDevice) {
    StandinFolder f;
    ToolRun r = retriedRun({"read", "/S3", "-o", f.dir.path("a.eeprom")}, f.env());
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("LPT1: /dev/rv417k-standin0, speed /S3"), std::string::npos) << r.err;
    EXPECT_EQ(f.dir.readImage("a.eeprom").bytes, factoryEeprom());
    f.expectPortAtRest("read");

    f.dir.writeImage("dealer.eeprom", dealerImage(1'111'111));
    r = retriedRun({"write", f.dir.path("dealer.eeprom"), "/S3"}, f.env());
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readCapCode(f.dir.readImage("pager.eeprom"), 0, 0).address, 1'111'111u);
    f.expectPortAtRest("write");
}

TEST(RealTimePpdevBinary, SeriesAndDoctorThroughTheDevice) {
    StandinFolder f;
    f.dir.writeImage("dealer.eeprom", dealerImage(1'111'111));
    // A failed pager keeps its cap code and Enter tries again, so spare Enters cover a retry.
    ToolRun r =
        runToolBinary({"series", f.dir.path("dealer.eeprom"), "--slot", "1:A1", "--count", "1", "/S3"},
                      f.env(), "\n\n\n\n\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("1 pager programmed"), std::string::npos) << r.err;
    EXPECT_EQ(readCapCode(f.dir.readImage("pager.eeprom"), 0, 0).address, 1'111'111u);
    f.expectPortAtRest("series");

    r = runToolBinary({"doctor"}, f.env());
    EXPECT_EQ(r.code, kExitOk) << r.out;
    EXPECT_NE(r.out.find("LPT1: /dev/rv417k-standin0, address 0x0378\n"
                         "    device: /dev/rv417k-standin0, mode 0660, group "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    access: this user may open and claim it\n"), std::string::npos) << r.out;
    f.expectNothingLeftOver();
}

struct DeviceFault {
    const char* fault;   ///< RV417K_STANDIN_FAULT
    const char* reason;  ///< on stderr after the run, and in doctor's access line
    const char* fix;     ///< in doctor's output
};
constexpr DeviceFault kDeviceFaults[] = {
    {"open:EACCES", "cannot open /dev/rv417k-standin0: Permission denied (the user needs to be in group lp)",
     "fix: add the user to group lp (sudo usermod -aG lp $USER)"},
    {"claim:EBUSY",
     "cannot claim /dev/rv417k-standin0: Device or resource busy (another driver holds the port",
     "the printer driver lp often\n         does (sudo rmmod lp)"},
    {"claim:ENODEV", "cannot claim /dev/rv417k-standin0: No such device (no parallel port behind it",
     "(sudo modprobe\n         parport_pc ppdev)"},
    {"claim:ENOTTY",
     "cannot claim /dev/rv417k-standin0: Inappropriate ioctl for device (not a parallel port)",
     "fix: /dev/rv417k-standin0 is not a parallel port"},
};

TEST(RealTimePpdevBinary, EachFaultOfTheDeviceGivesItsReasonExitCodeAndFix) {
    for (const DeviceFault& c : kDeviceFaults) {
        SCOPED_TRACE(c.fault);
        StandinFolder f;
        const auto env = f.env({std::string("RV417K_STANDIN_FAULT=") + c.fault});
        ToolRun r = runToolBinary({"read", "/S3", "-o", f.dir.path("a.eeprom")}, env);
        EXPECT_EQ(r.code, kExitNoPort) << r.err;
        EXPECT_NE(r.err.find("[Error!    Read-Start]"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("rv417k-image: LPT1: ") + c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(f.dir.exists("a.eeprom"));

        r = runToolBinary({"doctor"}, env);
        EXPECT_EQ(r.code, kExitNoPort) << r.out;
        EXPECT_NE(r.out.find(c.fix), std::string::npos) << r.out;
        f.expectNothingLeftOver();
    }
}

TEST(RealTimeGpioBinary, ReadAndWriteThroughTwoLinesOfTheChip) {
    StandinFolder f;
    const auto env = f.env({}, kCable);
    ToolRun r = retriedRun({"read", "/S3", "-o", f.dir.path("a.eeprom")}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find("LPT1: GPIO /dev/rv417k-gpiochip0 line 5 to the pager, line 6 from it, speed /S3"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(f.dir.readImage("a.eeprom").bytes, factoryEeprom());
    f.expectLinesAtRest("read");

    f.dir.writeImage("dealer.eeprom", dealerImage(1'111'111));
    r = retriedRun({"write", f.dir.path("dealer.eeprom"), "/S3"}, env);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readCapCode(f.dir.readImage("pager.eeprom"), 0, 0).address, 1'111'111u);
    f.expectLinesAtRest("write");
}

TEST(RealTimeGpioBinary, DoctorNamesTheFixForLinesThatCannotBeHad) {
    const struct {
        const char* fault;
        const char* fix;
    } cases[] = {
        {"open:EACCES", "    access: this user may not open it (Permission denied)\n    fix: "},
        {"claim:EBUSY", "fix: a line is held by the consumer named above"},
        {"claim:ENOTTY", "fix: /dev/rv417k-gpiochip0 is not a GPIO chip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        StandinFolder f;
        const auto env = f.env({std::string("RV417K_STANDIN_FAULT=") + c.fault}, kCable);
        const ToolRun r = runToolBinary({"doctor"}, env);
        EXPECT_EQ(r.code, kExitNoPort) << r.out;
        EXPECT_NE(r.out.find(
                      "LPT1: GPIO /dev/rv417k-gpiochip0 line 5 to the pager, line 6 from it, address 0x0378\n"
                      "    chip: /dev/rv417k-gpiochip0, mode 0660, group "),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(c.fix), std::string::npos) << r.out;
        f.expectNothingLeftOver();
    }
}

// The screen program: F4 and F2 on the device, the port given back after each, and a
// device that cannot be had failing the run as a missing pager would, with the reason on
// stderr once the terminal is back.
class RealTimePpdevScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }

    /// The program in tmux with the stand-in's variables; stderr to the file "stderr" or the pane.
    void start(TmuxSession& tmux, const StandinFolder& f, const std::vector<std::string>& extra = {},
               bool stderrToFile = true) {
        // Only the program gets the preload, not the shell around it.
        std::string command = "env";
        for (const std::string& e : f.env(extra)) command += " '" + e + "'";
        command += " '" RV417K_BINARY "' /S3";
        if (stderrToFile) command += " 2>'" + f.dir.path("stderr") + "'";
        std::string err;
        ASSERT_TRUE(tmux.start(command, &err)) << err;
        PaneScreen seen;
        ASSERT_TRUE(tmux.waitForSettled("Ver 6.07bate", 10s, &seen)) << seen.dump();
    }

    /// Presses `key` until the status area shows `done` (a busy machine may fail a run). A
    /// failed write ends in the failure box, which Cancel closes before the next try.
    static bool linkRun(TmuxSession& tmux, const std::string& key, const std::string& done, bool write,
                        PaneScreen* seen) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            // The last word of a run shows before its pause and tone, and keys typed before
            // the run has ended are dropped.
            std::this_thread::sleep_for(1s);
            tmux.sendKeys({key});
            // The mark of the last run stays until the next one begins.
            if (!tmux.waitForText("Wait!", 5s, seen)) continue;
            const bool ended = tmux.waitUntilSettled(
                [&](const PaneScreen& p) {
                    if (p.text(1).find(done) != std::string::npos) return true;
                    return write ? p.contains("Warning !!") : p.text(1).find("Error!") != std::string::npos;
                },
                30s, seen);
            if (!ended) return false;
            if (seen->text(1).find(done) != std::string::npos) return true;
            if (write) {
                tmux.sendKeys({"c"});
                if (!tmux.waitUntilSettled([](const PaneScreen& p) { return !p.contains("Warning !!"); }, 5s,
                                           seen))
                    return false;
            }
        }
        return false;
    }

    static int quit(TmuxSession& tmux) {
        std::this_thread::sleep_for(1s);  // past the pause and tone of the last run
        tmux.sendKeys({"F10"});
        int status = -1;
        EXPECT_TRUE(tmux.waitForExit(10s, &status));
        return status;
    }
};

TEST_F(RealTimePpdevScreen, F4AndF2ReadAndWriteThePagerOnTheDevice) {
    StandinFolder f;
    TmuxSession tmux(TmuxSession::Options{.env = {"TERM=xterm-256color"}});
    start(tmux, f);
    PaneScreen seen;
    ASSERT_TRUE(linkRun(tmux, "F4", "Read code OK !!!", false, &seen)) << seen.dump();
    EXPECT_NE(seen.text(0).find("SN:0123456"), std::string::npos) << seen.dump();
    ASSERT_TRUE(linkRun(tmux, "F2", "Save code OK !!!", true, &seen)) << seen.dump();
    EXPECT_EQ(quit(tmux), 0);
    EXPECT_EQ(f.dir.readText("stderr"), "");
    f.expectPortAtRest("F4, F2");
    // The pager now holds the screen's image with its own serial number.
    const CodeplugImage pager = f.dir.readImage("pager.eeprom");
    EXPECT_NE(pager.bytes, factoryEeprom());
    EXPECT_EQ(readSerialNumber(pager), 123456u);
}

TEST_F(RealTimePpdevScreen, ADeviceThatCannotBeHadFailsTheRunAndSaysWhyAfterTheScreen) {
    for (const DeviceFault& c : kDeviceFaults) {
        SCOPED_TRACE(c.fault);
        StandinFolder f;
        TmuxSession tmux(TmuxSession::Options{.env = {"TERM=xterm-256color"}});
        start(tmux, f, {std::string("RV417K_STANDIN_FAULT=") + c.fault}, /*stderrToFile=*/false);
        tmux.sendKeys({"F4"});
        PaneScreen seen;
        EXPECT_TRUE(tmux.waitUntilSettled(
            [](const PaneScreen& p) { return p.text(1).find("Error!    Read-Start") != std::string::npos; },
            10s, &seen))
            << seen.dump();
        EXPECT_EQ(quit(tmux), 0);
        // The shell's screen is back, and the reason follows it (wrapped at 80 columns).
        const PaneScreen after = tmux.capture();
        EXPECT_EQ(after.text(0).rfind("rv417k-e2e-shell-screen", 0), 0u) << after.dump();
        std::string below;
        for (int row = 1; row < 4; ++row) below += after.text(row);
        EXPECT_EQ(below.rfind(std::string("rv417k: LPT1: ") + c.reason, 0), 0u) << after.dump();
        EXPECT_FALSE(after.contains("Ver 6.07bate")) << after.dump();
        f.expectNothingLeftOver();
    }
}

}  // namespace
