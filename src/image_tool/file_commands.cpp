/*
 * Carries out the commands that show, convert, compare and edit image files, each returning its
 * result as an exit code. A command loads into a CodeplugImage in memory and works there; those
 * that write do so only after the tests have passed, so an error found earlier leaves the target
 * alone. importCommand and setCommand share one gate, passesAsImported, between the finished image
 * and the write. showCommand, checkCommand and diffCommand write no file and answer either in text
 * or through a JsonResult.
 */
#include "image_tool/file_commands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

#include "codeplug/default_image.h"
#include "image_tool/image_file.h"
#include "image_tool/image_report.h"
#include "image_tool/image_text.h"
#include "image_tool/json_reports.h"
#include "image_tool/number_text.h"
#include "image_tool/setting_table.h"
#include "image_tool/text_parse.h"
#include "image_tool/tool_files.h"
#include "image_tool/value_format.h"

namespace {

// Calls fail() itself and also leaves the reason in *err, so a caller only returns kExitBadFile or
// passes err on to json.finish(), and does not call fail() again.
bool load(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err) {
    if (loadToolImage(ctx, path, image, err)) return true;
    fail(ctx, kExitBadFile, *err);
    return false;
}

}  // namespace

int showCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    // Made before the load, so that a file that cannot be loaded still ends in json.finish() with
    // its name already entered.
    JsonResult json(ctx, args.json);
    json.field("file", file);
    CodeplugImage image;
    std::string err;
    if (!load(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    if (!json.enabled()) {
        ctx.out << inputName(file) << "\n\n" << showText(image);
        return kExitOk;
    }
    addSettings(json.writer(), image);
    addVerdict(json.writer(), image);
    return json.finish(kExitOk);
}

int exportCommand(const CommandArgs& args, ToolContext& ctx) {
    CodeplugImage image;
    std::string err;
    if (!load(ctx, args.files[0], &image, &err)) return kExitBadFile;
    const std::string text = exportText(image);
    // Without an output name, "-" is passed on. The text goes out as plain bytes, which lets the
    // same writer serve both texts and images.
    if (!writeToolFile(ctx, args.output.value_or("-"),
                       {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

namespace {

/// The validity test of an image made from a text: each broken condition with the place of the
/// setting that holds its bits (`place` gives it, or "" for none). False when the image fails
/// and --allow-invalid was not given.
bool passesAsImported(ToolContext& ctx, const CommandArgs& args, const std::string& output,
                      const CodeplugImage& image,
                      const std::function<std::string(const std::string& name)>& place) {
    const std::vector<ValidityFailure> failures = validityFailuresBySetting(image);
    if (failures.empty()) return true;
    for (const ValidityFailure& f : failures) {
        // The first setting for which place() gives a text supplies the prefix. When none does, or
        // no setting holds the bits, `at` stays empty and the condition is warned about without a
        // place.
        std::string at;
        for (const std::string& name : f.settings)
            if (at = place(name); !at.empty()) break;
        warn(ctx, at + f.text);
    }
    const std::string what =
        "the image fails the validity test, so a pager written with it could not be read";
    // The broken conditions have been listed by now in either case; --allow-invalid changes only
    // whether the write goes ahead.
    if (args.allowInvalid) {
        warn(ctx, what + "; written all the same, as --allow-invalid asks");
        return true;
    }
    fail(ctx, kExitBadFile, what + "; " + outputName(output) + " not written (--allow-invalid writes it)");
    return false;
}

}  // namespace

// Needs args.output to be set, as it is dereferenced without a test. Text errors stop the command
// before the validity test, since only a fully read text gives an image worth testing.
int importCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    std::string text, err;
    if (!loadToolText(ctx, file, &text, &err)) return fail(ctx, kExitBadFile, err);
    CodeplugImage image;
    std::vector<ImportError> errors;
    std::map<std::string, int, std::less<>> lines;
    if (!importText(text, &image, &errors, &lines)) {
        for (const ImportError& e : errors)
            ctx.err << inputName(file) << ":" << e.line << ": " << e.reason << "\n";
        return fail(ctx, kExitBadFile,
                    std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
                        outputName(*args.output) + " not written");
    }
    // An empty result for a setting the text does not name makes passesAsImported try the next
    // setting that shares the condition.
    const auto place = [&](const std::string& name) -> std::string {
        const auto it = lines.find(name);
        return it == lines.end() ? ""
                                 : inputName(file) + ":" + std::to_string(it->second) + ": " + name + ": ";
    };
    if (!passesAsImported(ctx, args, *args.output, image, place)) return kExitBadFile;
    // A wrong checksum is only noted, not refused: the byte goes into the file as the text gave
    // it. The note comes after the validity test, so it is not printed for an image that is
    // refused.
    if (image[kOffChecksum] != ImageChecksum(image)) {
        say(ctx) << "rv417k-image: note: the checksum line does not match the settings (their checksum is "
                 << hexByte(ImageChecksum(image)) << "); `check` will fail on " << outputName(*args.output)
                 << ", and `write` sets the checksum anyway. Write `checksum = auto` to have it computed.\n";
    }
    if (!writeToolFile(ctx, *args.output, image.bytes, args.force, &err)) return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

// Writes defaultImage() as it stands, without going through passesAsImported. args.output must be
// set here too.
int newCommand(const CommandArgs& args, ToolContext& ctx) {
    std::string err;
    if (!writeToolFile(ctx, *args.output, defaultImage().bytes, args.force, &err))
        return fail(ctx, kExitBadFile, err);
    return kExitOk;
}

int checkCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    JsonResult json(ctx, args.json);
    json.field("file", file);
    CodeplugImage image;
    std::string err;
    if (!load(ctx, file, &image, &err)) return json.finish(kExitBadFile, err);
    const bool passed = passesValidityAndChecksum(image);
    // An unreadable file and a failed test give the same exit code. In JSON the two can be told
    // apart, because "passed" is entered only once the image has been loaded.
    const int code = passed ? kExitOk : kExitBadFile;
    if (!json.enabled()) {
        ctx.out << verdictText(image);
        return code;
    }
    json.field("passed", passed);
    addVerdict(json.writer(), image);
    return json.finish(code);
}

int diffCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string &fileA = args.files[0], &fileB = args.files[1];
    JsonResult json(ctx, args.json);
    json.field("a", fileA).field("b", fileB);
    // Standard input can be consumed only once, so a second "-" would find nothing left to read.
    if (fileA == "-" && fileB == "-") {
        fail(ctx, kExitUsage, "only one of A and B can be standard input");
        return json.finish(kExitUsage, "only one of A and B can be standard input");
    }
    CodeplugImage a, b;
    std::string err;
    // The || stops at the first failure: when A cannot be loaded, B is not read and err holds the
    // reason for A.
    if (!load(ctx, fileA, &a, &err) || !load(ctx, fileB, &b, &err)) return json.finish(kExitBadFile, err);
    const std::vector<SettingDifference> diffs = differences(a, b);
    // Differing images are a result and not a failure, hence a code of their own beside
    // kExitBadFile.
    const int code = diffs.empty() ? kExitOk : kExitDiffers;
    if (!json.enabled()) {
        ctx.out << diffText(diffs, inputName(fileA), inputName(fileB));
        return code;
    }
    json.field("same", diffs.empty());
    addDifferences(json.writer(), "differences", diffs, "a", "b");
    return json.finish(code);
}

// Works in three steps: collect the assignments, apply them to a copy, then test the copy and
// write it back to the same file. Errors from the first two steps gather in one list, so a single
// run reports them together, and one error is enough to leave the file unchanged.
int setCommand(const CommandArgs& args, ToolContext& ctx) {
    const std::string& file = args.files[0];
    CodeplugImage image;
    std::string err;
    if (!load(ctx, file, &image, &err)) return kExitBadFile;

    // NAME=VALUE, each setting once, as in a text form.
    std::map<std::string, std::pair<std::string, int>, std::less<>> given;
    std::vector<std::string> errors;
    // files[0] is the image itself, so the assignments begin at index 1.
    for (std::size_t i = 1; i < args.files.size(); ++i) {
        const std::string& a = args.files[i];
        // The first '=' splits the argument, so a value may contain more of them: "a=b=c" is name
        // "a" and value "b=c". Only the name is trimmed here; the value reaches parseValue as
        // typed.
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) {
            errors.push_back("\"" + a + "\": expected NAME=VALUE");
            continue;
        }
        const std::string name(trim(std::string_view(a).substr(0, eq)));
        if (!findSetting(name)) {
            errors.push_back("no setting is called \"" + name + "\"");
            continue;
        }
        // try_emplace keeps the first value when a name comes again, and its false result is what
        // reveals the repeat.
        if (!given.try_emplace(name, a.substr(eq + 1), static_cast<int>(i)).second)
            errors.push_back(name + " is given twice");
    }

    // In table order, so that a baud rate is in place before the widths read under it; a baud
    // rate that changes sets the widths afresh, as the screen does, unless they are given too.
    CodeplugImage result = image;
    // Must be taken from the image as loaded: once a setting has been applied, the old sum no
    // longer tells whether the file was consistent.
    const bool sumWasRight = image[kOffChecksum] == ImageChecksum(image);
    bool checksumGiven = false, autoChecksum = false, baudChanged = false;
    std::vector<std::string> reset;
    for (const Setting& s : settingTable()) {
        const auto it = given.find(s.name);
        if (it == given.end()) {
            // Relies on settingTable() listing the baud rate before the widths. A width that came
            // earlier would be passed over while baudChanged is still false, and would keep its
            // old code.
            if (baudChanged && isPreactiveWidth(s)) {
                resetPreactiveWidth(s, result);
                reset.push_back(s.name);
            }
            continue;
        }
        std::string why;
        // Parsed against `result` and not `image`, so that a width given along with a new baud
        // rate is read under the new one. After an error the loop goes on to find further ones;
        // the half-changed copy is then dropped.
        if (!parseValue(s, it->second.first, result, &why)) errors.push_back(s.name + ": " + why);
        if (s.kind == ValueKind::checksum) {
            checksumGiven = true;
            // "auto" is only remembered here. The sum is computed after the loop, when the other
            // bytes have their final values.
            autoChecksum = sameIgnoringCase(trim(it->second.first), "auto");
        }
        // Compared with the loaded image, so giving the baud rate the file already has does not
        // reset the widths.
        if (s.kind == ValueKind::baudRate) baudChanged = settingCode(s, result) != settingCode(s, image);
    }
    if (!errors.empty()) {
        for (const std::string& e : errors) ctx.err << "rv417k-image: set: " << e << "\n";
        return fail(ctx, kExitBadFile,
                    std::to_string(errors.size()) + (errors.size() == 1 ? " error" : " errors") + "; " +
                        inputName(file) + " not changed");
    }
    // A right checksum stays right, as an export (checksum = auto) edited and imported would keep it.
    if (autoChecksum || (!checksumGiven && sumWasRight)) result[kOffChecksum] = ImageChecksum(result);
    // Only settings named on the command line serve as a place; a condition that none of them
    // holds is warned about without a prefix.
    const auto place = [&](const std::string& name) -> std::string {
        return given.count(name) ? name + ": " : "";
    };
    // Tests the whole image, not just the changed bits. A file that was already invalid is
    // therefore refused even when the new values are good, unless --allow-invalid is given.
    if (!passesAsImported(ctx, args, file, result, place)) return kExitBadFile;
    if (!writeToolFile(ctx, file, result.bytes, args.force, &err)) return fail(ctx, kExitBadFile, err);
    // Reached only after the write has succeeded. The list comes from comparing the two images, so
    // a setting given the value it already had prints nothing.
    for (const SettingDifference& d : differences(image, result)) {
        // A checksum that merely followed the other changes is not reported; one the user asked
        // for is.
        if (d.name == "checksum" && !checksumGiven) continue;
        const bool wasReset = std::find(reset.begin(), reset.end(), d.name) != reset.end();
        say(ctx) << inputName(file) << ": " << d.name << " " << d.a << " -> " << d.b
                 << (wasReset ? " (with the baud rate, as the screen sets it)" : "") << "\n";
    }
    return kExitOk;
}
