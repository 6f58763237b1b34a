#pragma once
// What doctor found on LPT1..LPT3, kept as data and drawn two ways: as the text it prints and
// as its --json object.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "image_tool/json_writer.h"

/// One thing doctor found on a port, and how to mend it. A text holds '\n' where the text
/// form breaks it onto a further line; --json gives it as one line.
struct Finding {
    std::string topic;  ///< "device", "chip", "access", "line 5 (to the pager)", ...
    std::string text;
    std::string fix;  ///< empty: nothing to mend
};

/// A test read of a simulated pager.
struct TestRead {
    bool answered = false;
    std::string serial;  ///< when answered
};

/// Everything doctor reports on one port.
struct PortReport {
    std::string port;  ///< "LPT1"
    bool present = false;
    std::string name;     ///< what stands behind it, or why nothing does
    std::string address;  ///< empty: none to show
    bool usable = false;
    std::vector<Finding> findings;
    std::optional<TestRead> testRead;  ///< of a simulated pager that could be claimed
};

/// The text after the ports when none is there.
inline constexpr std::string_view kNoPortsNote =
    "This machine has no parallel port that rv417k can use. A simulated pager stands in\n"
    "for one with RV417K_LPT1=sim:FILE (its EEPROM kept in FILE); two lines of a GPIO chip\n"
    "can drive the cable instead, with RV417K_LPT1=gpio:/dev/gpiochipN:OUT:IN.\n";

bool anyPortPresent(const std::vector<PortReport>& reports);

/// The ports as doctor prints them, each with its findings below it; the note when none
/// is present.
void printDoctorText(std::ostream& out, const std::vector<PortReport>& reports);

/// "ports": [{"port", "present", "name", "address", "usable", "findings": [{"topic", "text"}],
/// "fixes", "test_read": {"answered", "serial_number"}}]; a finding's fix is a finding of its
/// own, of topic "fix".
void writeDoctorJson(JsonWriter& j, const std::vector<PortReport>& reports);
