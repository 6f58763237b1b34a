#pragma once
// rv417k-image in the test process against the simulated pager, on a virtual clock: the
// fixture of the link command tests, and an input that swaps the pager on the cable before
// each answer it gives, as a technician does between two prompts of a series.

#include <functional>
#include <istream>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "codeplug/default_image.h"
#include "image_tool/pager_session.h"
#include "image_tool/tool_run.h"
#include "ledger/ledger_world.h"
#include "sim/factory_eeprom.h"
#include "sim/simulated_pager.h"
#include "sim/simulated_port.h"
#include "support/virtual_clock.h"

inline CodeplugImage factoryImage() {
    CodeplugImage image;
    image.bytes = factoryEeprom();
    return image;
}

/// A pager from the factory with a serial number of its own.
inline CodeplugImage factoryPager(std::uint32_t serial) {
    CodeplugImage image = factoryImage();
    writeSerialNumber(image, serial);
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// An image for the pager: the default image with a cap code of its own and its checksum.
inline CodeplugImage dealerImage(std::uint32_t address = 1234567) {
    CodeplugImage image = defaultImage();
    writeCapCodeAddress(image, 0, 0, address);
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// `image` as a write sends it to `pager`: the pager's serial number and byte 0xCA kept, the
/// checksum set.
inline CodeplugImage sentTo(CodeplugImage image, const CodeplugImage& pager) {
    for (int i = kOffSerialNumber; i < kOffSerialNumber + 3; ++i) image[i] = pager[i];
    image[kOffPagerOwned] = pager[kOffPagerOwned];
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

/// rv417k-image in this process, on a virtual clock, with RV417K_LPTn as given, no
/// /dev/parport at all, and a ledger of its own.
struct LinkTool {
    ToolFolder dir;
    /// The bench's own books: the default ledger lies in a folder of its own, apart from every
    /// other LinkTool's, from the user's and from the files of `dir`.
    ToolFolder booksDir;
    ScopedVariable home{"HOME", booksDir.path("home")};
    ScopedVariable data{"XDG_DATA_HOME", booksDir.path("data")};
    VirtualClock clock;
    std::map<std::string, std::string> vars;
    PortProbe probe{
        .env = [this](const char* v) -> const char* {
            const auto it = vars.find(v);
            return it == vars.end() ? nullptr : it->second.c_str();
        },
        .exists = [](const std::string&) { return false; },
        .baseAddress = [](const std::string&) -> std::uint16_t { return 0; },
        .simulated = setUpSimulatedPort,
    };
    LinkEnvironment env{.clock = &clock, .probe = &probe};

    /// LPT1 is a simulated pager whose EEPROM is the file pager.eeprom.
    explicit LinkTool(const std::string& fault = "") { simulate(1, fault); }
    void simulate(int lpt, const std::string& fault = "") {
        vars["RV417K_LPT" + std::to_string(lpt)] =
            "sim:" + dir.path("pager.eeprom") + (fault.empty() ? "" : ",fault=" + fault);
    }
    void putPager(const CodeplugImage& image) { dir.writeImage("pager.eeprom", image); }
    CodeplugImage pager() { return dir.readImage("pager.eeprom"); }

    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTool(args, input, &env);
    }
    ToolRun run(const std::vector<std::string>& args, std::istream& input, bool errIsTerminal = false) {
        return runTool(args, input, &env, errIsTerminal);
    }
};

/// Standard input of whole lines; before the program reads line i, `beforeLine(i)` runs.
class LineByLine : public std::streambuf {
  public:
    LineByLine(std::vector<std::string> lines, std::function<void(std::size_t)> beforeLine)
        : lines_(std::move(lines)), beforeLine_(std::move(beforeLine)) {}

  protected:
    int_type underflow() override {
        if (next_ >= lines_.size()) return traits_type::eof();
        if (beforeLine_) beforeLine_(next_);
        current_ = lines_[next_++] + "\n";
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_[0]);
    }

  private:
    std::vector<std::string> lines_;
    std::function<void(std::size_t)> beforeLine_;
    std::size_t next_ = 0;
    std::string current_;
};

/// A series at /S3 whose answers are `lines`; before answer i the pager with serial number
/// `serials[i]` is put on the cable (0: the pager stays as it is).
inline ToolRun series(LinkTool& t, std::vector<std::string> args, const std::vector<std::string>& lines,
                      const std::vector<std::uint32_t>& serials) {
    LineByLine buffer(lines, [&](std::size_t i) {
        if (i < serials.size() && serials[i] != 0) t.putPager(factoryPager(serials[i]));
    });
    std::istream in(&buffer);
    args.insert(args.begin(), "series");
    args.push_back("/S3");
    return t.run(args, in);
}
