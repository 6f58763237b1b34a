/*
 * Draws the same list of PortReports as indented text or as JSON. Both forms keep the order of
 * ports and findings and put a fix right after the finding it mends. They part over line breaks:
 * the text lines them up under the finding, while the JSON turns them into spaces.
 */
#include "image_tool/doctor_report.h"

#include <algorithm>

#include "charset/control_escape.h"

namespace {

/// "    topic: text", its further lines lined up under the first word of the text.
void printFinding(std::ostream& out, const std::string& topic, const std::string& text) {
    // Four spaces, the topic and ": " come before the text, so for "access" further lines start
    // after 4 + 6 + 2 = 12 spaces.
    const std::string indent = "\n" + std::string(4 + topic.size() + 2, ' ');
    out << "    " << topic << ": ";
    for (const char c : escapeControls(text)) {
        if (c == '\n')
            out << indent;
        else
            out << c;
    }
    out << "\n";
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Each fix is written twice, once beside its finding and once in "fixes". That takes a second
// pass, because the first array must be closed before the next begins.
void writeFindings(JsonWriter& j, const std::vector<Finding>& findings) {
    j.key("findings").beginArray();
    for (const Finding& f : findings) {
        j.beginObject().field("topic", f.topic).field("text", oneLine(f.text)).endObject();
        if (!f.fix.empty()) j.beginObject().field("topic", "fix").field("text", oneLine(f.fix)).endObject();
    }
    j.endArray();
    j.key("fixes").beginArray();
    for (const Finding& f : findings)
        if (!f.fix.empty()) j.value(oneLine(f.fix));
    j.endArray();
}

// Null means that no read was made; an object with answered false and a null serial number means
// that one was made and failed.
void writeTestRead(JsonWriter& j, const std::optional<TestRead>& read) {
    j.key("test_read");
    if (!read) {
        j.null();
        return;
    }
    j.beginObject().field("answered", read->answered).key("serial_number");
    if (read->answered)
        j.value(read->serial);
    else
        j.null();
    j.endObject();
}

}  // namespace

// False for an empty list as well, so the note is then printed.
bool anyPortPresent(const std::vector<PortReport>& reports) {
    return std::any_of(reports.begin(), reports.end(), [](const PortReport& r) { return r.present; });
}

void printDoctorText(std::ostream& out, const std::vector<PortReport>& reports) {
    for (const PortReport& r : reports) {
        out << r.port << ": " << escapeControls(r.name);
        if (!r.address.empty()) out << ", address " << escapeControls(r.address);
        out << "\n";
        for (const Finding& f : r.findings) {
            printFinding(out, f.topic, f.text);
            if (!f.fix.empty()) printFinding(out, "fix", f.fix);
        }
    }
    if (!anyPortPresent(reports)) out << kNoPortsNote;
}

void writeDoctorJson(JsonWriter& j, const std::vector<PortReport>& reports) {
    j.key("ports").beginArray();
    for (const PortReport& r : reports) {
        j.beginObject().field("port", r.port).field("present", r.present).field("name", r.name);
        j.key("address");
        if (r.address.empty())
            j.null();
        else
            j.value(r.address);
        j.field("usable", r.usable);
        writeFindings(j, r.findings);
        writeTestRead(j, r.testRead);
        j.endObject();
    }
    j.endArray();
}
