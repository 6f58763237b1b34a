/*
 * Changes named settings of an image and replaces the file only after every check has passed.
 * setCommand loads the image, changedImage parses the arguments and applies them to a copy,
 * passesAsImported tests that copy, and writeToolFile writes it. Faults in the arguments and in
 * the values collect in one vector, so a single run reports them together and one is enough to
 * prevent the write. The image as loaded is kept beside the copy, because comparing the two gives
 * the reported changes.
 */
#include "image_tool/set_command.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "charset/control_escape.h"
#include "image_tool/file_command_steps.h"
#include "image_tool/json_reports.h"
#include "image_tool/tool_files.h"
#include "settings/image_report.h"
#include "settings/setting_table.h"
#include "settings/text_parse.h"
#include "settings/value_format.h"

namespace {

/// Each NAME=VALUE by name: the value and the place of its argument.
using GivenValues = std::map<std::string, std::pair<std::string, int>, std::less<>>;

/// NAME=VALUE, each setting once, as in a text form.
GivenValues givenValues(const CommandArgs& args, std::vector<std::string>* errors) {
    GivenValues given;
    // Starts at 1, as files[0] is the image itself.
    for (std::size_t i = 1; i < args.files.size(); ++i) {
        const std::string& a = args.files[i];
        // Split at the first "=", so a value may contain more of them: NAME=a=b gives the value
        // "a=b". Only the name is trimmed here.
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) {
            errors->push_back("\"" + a + "\": expected NAME=VALUE");
            continue;
        }
        const std::string name(trim(std::string_view(a).substr(0, eq)));
        if (!findSetting(name)) {
            errors->push_back("no setting is called \"" + name + "\"");
            continue;
        }
        // A repeated name keeps its first value, and the error recorded for it stops the command
        // later.
        if (!given.try_emplace(name, a.substr(eq + 1), static_cast<int>(i)).second)
            errors->push_back(name + " is given twice");
    }
    return given;
}

/// The image with the given values in place, and what they touched.
struct ChangedImage {
    CodeplugImage image;
    // Two flags, because a checksum given as a number must stay as given, while "auto" asks for it
    // to be computed once the other values are in place.
    bool checksumGiven = false, autoChecksum = false;
    std::vector<std::string> reset = {};  ///< the preactive widths set afresh with the baud rate
};

/// In table order, so that a baud rate is in place before the widths read under it; a baud
/// rate that changes sets the widths afresh, as the screen does, unless they are given too.
ChangedImage applyValues(const CodeplugImage& image, const GivenValues& given,
                         std::vector<std::string>* errors) {
    ChangedImage result{.image = image};
    bool baudChanged = false;
    for (const Setting& s : settingTable()) {
        const auto it = given.find(s.name);
        if (it == given.end()) {
            // Reached only by a width that was not given itself. Its name is remembered so that
            // the report can tell it from the settings the user named.
            if (baudChanged && isPreactiveWidth(s)) {
                resetPreactiveWidth(s, result.image);
                result.reset.push_back(s.name);
            }
            continue;
        }
        std::string why;
        // A refused value does not end the loop, so later faults are found too. The image may then
        // be half changed, which is why changedImage gives up on it when there are errors.
        if (!parseValue(s, it->second.first, result.image, &why)) errors->push_back(s.name + ": " + why);
        if (s.kind == ValueKind::checksum) {
            result.checksumGiven = true;
            result.autoChecksum = sameIgnoringCase(trim(it->second.first), "auto");
        }
        // Compared with the image as loaded, so giving the baud rate it already has leaves the
        // widths alone.
        if (s.kind == ValueKind::baudRate)
            baudChanged = settingCode(s, result.image) != settingCode(s, image);
    }
    return result;
}

/// A setting that changed, with its old and new value as the text form writes them.
struct SettingChange {
    SettingDifference values;
    bool withBaudRate = false;  ///< set afresh with the baud rate, not given
};

std::vector<SettingChange> changesOf(const CodeplugImage& before, const ChangedImage& after) {
    std::vector<SettingChange> changes;
    for (SettingDifference& d : differences(before, after.image)) {
        // A checksum that was merely recomputed follows from the other changes, so it is listed
        // only when the user gave one.
        if (d.name == "checksum" && !after.checksumGiven) continue;
        // Looked up before the next line moves d away, since its name cannot be relied on
        // afterwards.
        const bool wasReset = std::find(after.reset.begin(), after.reset.end(), d.name) != after.reset.end();
        changes.push_back({std::move(d), wasReset});
    }
    return changes;
}

void sayChanges(ToolContext& ctx, const std::string& file, const std::vector<SettingChange>& changes) {
    for (const SettingChange& c : changes)
        say(ctx) << inputName(file) << ": " << c.values.name << " " << c.values.a << " -> " << c.values.b
                 << (c.withBaudRate ? " (with the baud rate, as the screen sets it)" : "") << "\n";
}

// When no setting differs the array is empty, which sets a successful run without changes apart
// from the null of a failed one.
void addChanges(JsonWriter& j, const std::vector<SettingChange>& changes) {
    j.key("changes").beginArray();
    for (const SettingChange& c : changes) {
        j.beginObject().field("name", c.values.name).field("old", c.values.a).field("new", c.values.b);
        j.field("with_baud_rate", c.withBaudRate).endObject();
    }
    j.endArray();
}

/// Every given value in place, or the reason that none is.
bool changedImage(ToolContext& ctx, const CommandArgs& args, const CodeplugImage& image, GivenValues* given,
                  ChangedImage* result, std::string* why) {
    std::vector<std::string> errors;
    *given = givenValues(args, &errors);
    // Taken from the image as loaded, because the new values can make the stored sum wrong. If it
    // was wrong already and no checksum is given, the stored sum is left as it is.
    const bool sumWasRight = image[kOffChecksum] == ImageChecksum(image);
    *result = applyValues(image, *given, &errors);
    // Each fault goes out on its own line, and the closing reason counts them, e.g. "2 errors; ...
    // not changed".
    if (!errors.empty()) {
        for (const std::string& e : errors) ctx.err << "rv417k-image: set: " << escapeControls(e) << "\n";
        *why = std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
               inputName(args.files[0]) + " not changed";
        fail(ctx, kExitBadFile, *why);
        return false;
    }
    // A right checksum stays right, as an export (checksum = auto) edited and imported would keep it.
    if (result->autoChecksum || (!result->checksumGiven && sumWasRight))
        result->image[kOffChecksum] = ImageChecksum(result->image);
    return true;
}

int setCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    // Declared ahead of the first return, as the help text promises "written" and "changes" for a
    // failed run too, as null.
    json.keys({"file", "written", "changes"}).field("file", file);
    // Tested before the image is loaded, so a refused command does not consume standard input.
    if (file == "-" && args.json)
        return json.finish(fail(ctx, kExitUsage, "FILE - and --json both want standard output"),
                           "FILE - and --json both want standard output");
    CodeplugImage image;
    std::string err;
    if (!loadImageOrSay(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    GivenValues given;
    ChangedImage result;
    if (!changedImage(ctx, args, image, &given, &result, &err)) return json.finish(kExitBadFile, err);
    // Gives "NAME: " for a setting named on the command line and an empty text for one that was
    // not, such as a width reset with the baud rate.
    const auto place = [&](const std::string& name) -> std::string {
        return given.count(name) ? name + ": " : "";
    };
    if (!passesAsImported(ctx, args, file, result.image, place, &err)) return json.finish(kExitBadFile, err);
    if (!writeToolFile(ctx, file, result.image.bytes, args.force, &err))
        return json.finish(fail(ctx, kExitBadFile, err), err);
    // Comes after the write, so no change is announced for a file that was not replaced.
    const std::vector<SettingChange> changes = changesOf(image, result);
    sayChanges(ctx, file, changes);
    if (json.enabled()) addChanges(json.field("written", file).writer(), changes);
    return json.finish(kExitOk);
}

}  // namespace

// The entry of the command, for the tool's table.
constexpr CommandInfo kSetCommand{
    .name = "set",
    .operands = "FILE NAME=VALUE...",
    .summary = "changes settings of an image file in place",
    .help =
        "Changes the named settings of the image FILE, each NAME=VALUE as a line of the text form\n"
        "gives it (`rv417k-image export` shows the names and values), with the same checks as\n"
        "import, and replaces FILE as a whole, or not at all when a value is refused. A baud\n"
        "rate that changes sets the two preactive widths afresh, as the screen does, unless they\n"
        "are given too. A checksum that was right stays right; checksum=auto computes it. Each\n"
        "setting that changed is named with its old and new value. FILE - reads standard input\n"
        "and writes standard output.\n"
        "\n"
        "JSON (--json, not with FILE -, as the image and the object cannot share standard\n"
        "output): file; written (FILE, or null when it was not changed); changes [{name, old,\n"
        "new, with_baud_rate}] with the values as the text form writes them, null when FILE was\n"
        "not changed; exit_code, and reason when it failed.\n",
    .optionsHelp =
        "  --force         replace FILE also when it is write-protected\n"
        "  --allow-invalid  write an image that fails the validity test all the same\n"
        "  --json          what came of it as one JSON object (not with FILE -)\n",
    .minFiles = 2,
    .maxFiles = -1,
    .takes = kEvery | options(Option::force, Option::allowInvalid, Option::json),
    .run = setCommand};
