// Any arguments: the tail joins them with single blanks, a malformed tail leaves the switches
// as they were, and an accepted one holds nothing but switches and blanks.
//
// Input: the arguments, separated by zero bytes (they cannot hold one).

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "link/link_switches.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using namespace std::string_literals;
    // The tails of the command line tests, and their arguments apart.
    writeSeedsIfAsked(*argc, *argv,
                      {""s,   "/s3 /p2"s, "/P2/S3"s, "/ P2"s,   "\t/p3\t"s,      "/P1 /P3"s,  "/S1"s,
                       "/"s,  "/P"s,      "/S2 /"s,  "/P 2"s,   "/P4"s,          "/P12"s,     "/P1x"s,
                       "P2"s, "/X"s,      "/P0"s,    "/S3 /Q"s, "/P2\0/S\0003"s, "/s3\0/p2"s, "\0\0/P3"s});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"rv417k"};
    std::string expected;
    std::string arg;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0) {
            arg += static_cast<char>(data[i]);
            continue;
        }
        expected += (args.size() > 1 ? " " : "") + arg;
        args.push_back(arg);
        arg.clear();
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const std::string tail = commandTail(static_cast<int>(argv.size()), argv.data());
    FUZZ_CHECK(tail == expected);

    // Values no switch can give, so that a field the tail sets is told from one it leaves.
    const LinkSwitches before{.portIndex = 7, .speedIndex = 9};
    LinkSwitches cl = before;
    if (!parseLinkSwitches(tail, &cl)) {
        FUZZ_CHECK(cl.portIndex == before.portIndex && cl.speedIndex == before.speedIndex,
                   "a refused tail changed the switches");
        return 0;
    }
    FUZZ_CHECK(cl.portIndex == before.portIndex || cl.portIndex < 3);
    FUZZ_CHECK(cl.speedIndex == before.speedIndex || cl.speedIndex < 3);
    for (char c : tail)
        FUZZ_CHECK(std::string_view(" \t/PpSs123").find(c) != std::string_view::npos,
                   "an accepted tail holds " + std::to_string(static_cast<unsigned char>(c)));
    // Whatever the switches before, an accepted tail gives the same ones where it names them.
    LinkSwitches fromDefaults;
    FUZZ_CHECK(parseLinkSwitches(tail, &fromDefaults));
    FUZZ_CHECK(cl.portIndex == before.portIndex || cl.portIndex == fromDefaults.portIndex);
    FUZZ_CHECK(cl.speedIndex == before.speedIndex || cl.speedIndex == fromDefaults.speedIndex);
    return 0;
}
