// What a script reads: --json of every command that has it, parsed by a strict reader and
// held to the documented keys and to the values that the text output gives; - for standard
// input and output; -q and -v; the progress line on a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "image_tool/link_tool.h"
#include "image_tool/tool_commands.h"
#include "settings/setting_table.h"
#include "support/json_value.h"

namespace {

// The checks are EXPECT, as ASSERT cannot be used in a function that returns a value. After a
// failed parse the test therefore goes on with whatever v holds, and the output printed here is
// the message to read first.
JsonValue parsed(const ToolRun& r) {
    JsonValue v;
    std::string err;
    EXPECT_TRUE(parseJson(r.out, &v, &err)) << err << "\n" << r.out;
    EXPECT_EQ(v.kind, JsonValue::Kind::object);
    return v;
}

// A set makes the comparison independent of the order of the keys. Where the order matters, as for
// reason and exit_code at the end, the tests look at keys() directly.
std::set<std::string> keysOf(const JsonValue& v) {
    const std::vector<std::string> k = v.keys();
    return {k.begin(), k.end()};
}

// The text form with the line of setting `name` made `line` instead.
std::string withLine(std::string text, const std::string& name, const std::string& line) {
    // The newline before the name and the blank after it keep a longer name from matching. Adding
    // 1 steps over the newline and also turns npos into 0, which is what the next check looks for.
    // A setting on the very first line is not found, as no newline stands before it.
    const std::size_t at = text.find("\n" + name + " ") + 1;
    EXPECT_NE(at, 0u) << name;
    // The count stops short of the newline, so the line that follows stays a line of its own and
    // `line` must come without one.
    text.replace(at, text.find('\n', at) - at, line);
    return text;
}

// The value that the text form gives setting `name`.
std::string valueIn(const std::string& text, const std::string& name) {
    // For "\nrf.baud_rate = 2400\n" the search for "= " starts at the name, the 2 skips the sign
    // and its blank, and the value runs up to the newline: "2400". Quotes around a text value are
    // kept.
    const std::size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos) return "(none)";
    const std::size_t value = text.find("= ", at) + 2;
    return text.substr(value, text.find('\n', value) - value);
}

// The image most tests here start from. Its values are ones the tests can recognise in the output:
// cap code 0765432 in map1.a1, dealer number "ACME 01", and one flag turned over in the second
// map.
CodeplugImage sampleImage() {
    CodeplugImage image = dealerImage(765'432);
    const char* dealer = "ACME 01";
    for (int i = 0; i < kDealerNumberLength; ++i)
        image[kOffDealerNumber + i] = static_cast<std::uint8_t>(dealer[i]);
    // Map and cap code count from 0 here, so 1, 3 is the setting map2.a4.enable, which the show
    // test expects as ENB.
    toggleCapCodeFlag(image, 1, 3);
    // The checksum comes last because the edits above change the bytes it is computed from.
    // Computed earlier it would be stale, and the tests that expect a correct checksum would fail.
    image[kOffChecksum] = ImageChecksum(image);
    return image;
}

// Runs show twice on one file, as text and as JSON, and walks the setting table to compare the
// two. A setting added to the table is thus covered without a change here, provided that show
// prints it in one of the forms handled below.
TEST(ImageToolJson, ShowNamesEverySettingWithTheValuesThatShowPrints) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", sampleImage());
    const ToolRun text = runTool({"show", dir.path("a.eeprom")});
    const ToolRun json = runTool({"show", "--json", dir.path("a.eeprom")});
    ASSERT_EQ(json.code, kExitOk) << json.err;
    const JsonValue v = parsed(json);
    EXPECT_EQ(keysOf(v), (std::set<std::string>{"file", "settings", "validity_test", "checksum", "reason",
                                                "exit_code"}));
    EXPECT_EQ(v["file"].string, dir.path("a.eeprom"));
    EXPECT_TRUE(v["validity_test"]["passed"].boolean);
    EXPECT_TRUE(v["checksum"]["correct"].boolean);

    const JsonValue& settings = v["settings"];
    // Equal counts together with the lookup of each table name below mean that the object has
    // neither a missing setting nor one the table does not know.
    ASSERT_EQ(settings.members.size(), settingTable().size());
    for (const Setting& s : settingTable()) {
        SCOPED_TRACE(s.name);
        const JsonValue& one = settings[s.name];
        EXPECT_EQ(keysOf(one), (std::set<std::string>{"group", "label", "shown", "value"}));
        EXPECT_EQ(one["label"].string, s.label);
        // The comparison with map3 leans on the order of the SettingGroup values: the groups of
        // the maps have to stand before the others. These settings have no line with a label, so
        // the search below would fail on them.
        if (s.map >= 0 && s.group <= SettingGroup::map3) continue;                    // in the grid, below
        if (s.group == SettingGroup::notEdited && s.name != "pager_owned") continue;  // show leaves them out
        // show's line for the setting: its label, blanks, the value.
        const std::size_t at = text.out.find("\n  " + s.label + " ");
        ASSERT_NE(at, std::string::npos);
        // The search starts one past `at`, since `at` is itself a newline and would be found
        // again, leaving an empty line to compare.
        const std::size_t end = text.out.find('\n', at + 1);
        const std::string line = text.out.substr(at + 1, end - at - 1);
        // Only the tail of the line is compared, as long as the shown value, so the number of
        // blanks that pad the label does not matter.
        EXPECT_EQ(line.substr(line.size() - one["shown"].string.size()), one["shown"].string) << line;
    }
    // The grid of the maps: the flags and cap codes of the Main rows, the mode rows.
    for (const char* part : {"    Main ENB 0765432 DSB 0000000", "DSB 0000000 ENB 0000000"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part;
    EXPECT_EQ(settings["map1.a1.address"]["shown"].string, "0765432");
    EXPECT_EQ(settings["map2.a4.enable"]["shown"].string, "ENB");
    EXPECT_EQ(settings["dealer_number"]["shown"].string, "\"ACME 01\"");
    EXPECT_EQ(settings["dealer_number"]["value"].string, "\"ACME 01\"");
    // The two forms differ where a unit is shown: "shown" is for people, "1200 bps", and "value"
    // is the bare 1200, the form that set takes. For a text such as the dealer number both keep
    // the quotes.
    EXPECT_EQ(settings["rf.baud_rate"]["shown"].string, "1200 bps");
    EXPECT_EQ(settings["rf.baud_rate"]["value"].string, "1200");
}

TEST(ImageToolJson, CheckAndDiffGiveTheirVerdictsAsObjects) {
    ToolFolder dir;
    CodeplugImage broken = sampleImage();
    // 0xFE has its lowest bit clear, so AND 0xFF gives 0xFE and not the required 0xFF. The
    // checksum is left as it was, so this one byte makes both verdicts fail.
    broken[0x8B] = 0xFE;
    dir.writeImage("a.eeprom", sampleImage());
    dir.writeImage("bad.eeprom", broken);
    ToolRun r = runTool({"check", "--json", dir.path("bad.eeprom")});
    EXPECT_EQ(r.code, kExitBadFile);
    JsonValue v = parsed(r);
    EXPECT_EQ(keysOf(v),
              (std::set<std::string>{"file", "passed", "validity_test", "checksum", "reason", "exit_code"}));
    EXPECT_FALSE(v["passed"].boolean);
    EXPECT_EQ(v["validity_test"]["failures"][0].string, "byte 0x8B is 0xFE; AND 0xFF must give 0xFF");
    EXPECT_FALSE(v["checksum"]["correct"].boolean);
    // The number is written out instead of the constant, since scripts depend on the number
    // itself. A renumbered kExitBadFile would pass the check on r.code above but fail here.
    EXPECT_EQ(v["exit_code"].number, 2);

    r = runTool({"diff", "--json", dir.path("a.eeprom"), dir.path("bad.eeprom")});
    EXPECT_EQ(r.code, kExitDiffers);
    v = parsed(r);
    EXPECT_EQ(keysOf(v), (std::set<std::string>{"a", "b", "same", "differences", "reason", "exit_code"}));
    EXPECT_FALSE(v["same"].boolean);
    EXPECT_EQ(v["differences"][0]["name"].string, "fixed.0x8a");
    // The setting named after 0x8A is shown as three bytes, so 0x8B is the middle one: 3F FE DF.
    EXPECT_EQ(v["differences"][0]["b"].string, "3F FE DF");

    // A file that cannot be read still has to give a complete object on standard output, with the
    // reason inside it, and not just a message on the error stream.
    r = runTool({"show", "--json", dir.path("missing.eeprom")});
    EXPECT_EQ(r.code, kExitBadFile);
    v = parsed(r);
    EXPECT_NE(v["reason"].string.find("cannot open"), std::string::npos);
    EXPECT_EQ(v["exit_code"].number, 2);
    EXPECT_EQ(runTool({"new", "--json", "-o", dir.path("n.eeprom")}).code, kExitUsage) << "new has no --json";
}

// Every key a command's object has, it has in every ending: null where it has no value, so that a
// script reads each key without asking first whether it is there.
TEST(ImageToolJson, EveryKeyOfACommandIsThereInEveryEndingNullWhereItHasNoValue) {
    LinkTool t;
    t.putPager(factoryImage());
    t.dir.writeImage("dealer.eeprom", sampleImage());
    const std::string file = t.dir.path("dealer.eeprom"), missing = t.dir.path("missing.eeprom");
    // The keys that read, write and verify have in common. The lambda puts them in front of each
    // command's own, so a key added for the link is added in one place.
    const std::vector<std::string> linkKeys{"file", "port", "device", "speed", "attempts", "result"};
    const auto with = [&](std::vector<std::string> keys) {
        keys.insert(keys.begin(), linkKeys.begin(), linkKeys.end());
        return keys;
    };
    const std::vector<std::string> readKeys = with({"serial_number", "image_sha256", "stage", "signal"}),
                                   writeKeys = with({"same", "serial_number", "serial_used", "backup_file",
                                                     "tail_differences", "restore_command", "stage",
                                                     "write_began", "pager", "signal"}),
                                   verifyKeys = with({"same", "serial_number", "differences", "pager_owned",
                                                      "stage", "signal"});
    // In nulls, a key that is also in keys must be null, and one that is not listed must have a
    // value, so both directions are checked. "reason" may stand in nulls without standing in keys;
    // it marks an ending without an error and is tested separately at the end of the loop.
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> keys;  // besides reason and exit_code, in any order
        std::vector<std::string> nulls;
    } cases[] = {
        {"show of a missing file",
         {"show", missing},
         {"file", "settings", "validity_test", "checksum"},
         {"settings", "validity_test", "checksum"}},
        {"check of a missing file",
         {"check", missing},
         {"file", "passed", "validity_test", "checksum"},
         {"passed", "validity_test", "checksum"}},
        {"diff of a missing file",
         {"diff", file, missing},
         {"a", "b", "same", "differences"},
         {"same", "differences"}},
        {"read", {"read", "-o", t.dir.path("a.eeprom")}, readKeys, {"stage", "signal", "reason"}},
        {"read of a port without a pager",
         {"read", "-o", t.dir.path("a.eeprom"), "/P2"},
         readKeys,
         {"port", "device", "speed", "attempts", "result", "serial_number", "image_sha256", "stage",
          "signal"}},
        {"write of a missing file",
         {"write", missing},
         writeKeys,
         {"port", "device", "speed", "attempts", "result", "same", "serial_number", "serial_used",
          "backup_file", "tail_differences", "restore_command", "stage", "write_began", "pager", "signal"}},
        {"verify", {"verify", file}, verifyKeys, {"stage", "signal", "reason"}},
        {"doctor", {"doctor"}, {"ports", "fixes", "note"}, {"fixes", "note", "reason"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        // The option goes right after the command's name, which is why the arguments in the table
        // start with the name and leave the option out.
        args.insert(args.begin() + 1, "--json");
        // The speed is added to all cases and taken off again for the four commands that are not
        // run over the link here. A new case for another such command has to be named in the
        // condition below, or it gets /S3 too.
        args.emplace_back("/S3");
        if (c.args[0] == "show" || c.args[0] == "check" || c.args[0] == "diff" || c.args[0] == "doctor")
            args.pop_back();
        const ToolRun r = t.run(args);
        const JsonValue v = parsed(r);
        std::set<std::string> keys(c.keys.begin(), c.keys.end());
        keys.insert({"reason", "exit_code"});
        EXPECT_EQ(keysOf(v), keys) << r.out;
        const std::vector<std::string> order = v.keys();
        // Stops the test before size() - 2 can wrap around to a huge index on an object with fewer
        // than two keys.
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[order.size() - 2], "reason");
        EXPECT_EQ(order.back(), "exit_code");
        for (const std::string& k : c.keys) {
            const bool isNull = std::find(c.nulls.begin(), c.nulls.end(), k) != c.nulls.end();
            // Compares two truth values, so this fails for a null that was not expected as well as
            // for a value where null was expected.
            EXPECT_EQ(v[k].kind == JsonValue::Kind::null, isNull) << k << "\n" << r.out;
        }
        const bool noReason = std::find(c.nulls.begin(), c.nulls.end(), "reason") != c.nulls.end();
        EXPECT_EQ(v["reason"].kind == JsonValue::Kind::null, noReason) << r.out;
    }
}

// A usage error of a command line that asked for --json is one JSON object on standard output as
// well, the message still on the error stream; a command that fails so on its own prints its
// own object, once.
TEST(ImageToolJson, AUsageErrorUnderJsonIsAnObjectToo) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", sampleImage());
    const std::string file = t.dir.path("dealer.eeprom");
    // An empty command marks the case in which write has already begun its own object: that object
    // has a file key and no command key. In the others the error ends the run earlier, and the
    // object holds just the command, the reason and the exit code.
    const struct {
        std::vector<std::string> args;
        std::string command;  // empty: null
        std::string reason;
    } cases[] = {
        {{"write", "--json"}, "write", "missing argument"},
        {{"write", "--json", file, "--colour"}, "write", "unknown option --colour"},
        {{"new", "--json", "-o", t.dir.path("n.eeprom")}, "new", "unknown option --json"},
        {{"write", "--json", file, "-l", ""}, "write", "-l needs the name of a log file, not an empty one"},
        {{"nosuch", "--json"}, "nosuch", "no command \"nosuch\"; `rv417k-image help` lists them"},
        {{"write", "--json", file, "--serial", "5"},
         "",
         "--serial is for --force, where the pager's own serial number is lost"},
        // The series' own checks of its options, before any pager is asked for.
        {{"series", "--json", file, "--slot", "1:A1", "--count", "0"},
         "series",
         "--count needs a number of pagers, 1 or more"},
        {{"series", "--json", file, "--slot", "1:A1", "--order", "o", "--no-ledger"},
         "series",
         "--order is an order of the ledger; --no-ledger keeps none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, kExitUsage);
        const JsonValue v = parsed(r);
        EXPECT_EQ(v["reason"].string, c.reason) << r.out;
        EXPECT_EQ(v["exit_code"].number, kExitUsage);
        if (!c.command.empty()) {
            EXPECT_EQ(keysOf(v), (std::set<std::string>{"command", "reason", "exit_code"}));
            // The name comes back as it was typed, even for nosuch, which is not a command at all.
            EXPECT_EQ(v["command"].string, c.command);
        } else {
            EXPECT_EQ(v["file"].string, file) << "the command's own object";
        }
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // The counterpart of the first case: the same missing argument without --json must leave
    // standard output empty, so that the object is shown to come from the option and not from the
    // error.
    const ToolRun plain = t.run({"write"});
    EXPECT_EQ(plain.code, kExitUsage);
    EXPECT_EQ(plain.out, "") << "no object without --json";
}

// The file commands say what they read and wrote: every key in every ending, null where it has
// no value; --json where the file itself would go to standard output is a usage error.
TEST(ImageToolJson, SetExportAndImportSayWhatTheyReadAndWrote) {
    ToolFolder dir;
    dir.writeImage("a.eeprom", sampleImage());
    dir.writeImage("b.eeprom", sampleImage());
    const std::string a = dir.path("a.eeprom"), missing = dir.path("missing.eeprom");
    // The export is taken before the cases run, because the first of them changes a.eeprom. The
    // same text serves as a good import, as the base of the invalid one and as standard input.
    const std::string text = runTool({"export", a}).out;
    dir.writeText("a.txt", text);
    // The doubled backslash puts the four characters \x1E into the text file, not the byte itself.
    // The line is well formed and reads as a setting; it is the resulting image that fails the
    // validity test. The file bad.txt, in contrast, is already refused at its value, so no image
    // comes of it.
    dir.writeText("invalid.txt", withLine(text, "title.text", "title.text = \"\\x1EHELLO\""));
    dir.writeText("bad.txt", "rf.baud_rate = 1234\n");
    const std::set<std::string> setKeys{"file", "written", "changes"}, exportKeys{"file", "written"},
        importKeys{"file", "written", "validity_test", "checksum"};
    // The set that succeeds works on a.eeprom, while those refused for a value or by the validity
    // test are aimed at b.eeprom, so that b can be compared with its first state after the loop.
    // The import that fails the validity test is the failing one whose verdicts are not null: an
    // image was made and judged, but not written.
    const struct {
        const char* label;
        std::vector<std::string> args;  // --json goes after the command's name
        int code;
        std::set<std::string> keys;  // besides reason and exit_code
        std::set<std::string> nulls;
    } cases[] = {
        {"set", {"set", a, "rf.baud_rate=2400"}, kExitOk, setKeys, {"reason"}},
        {"set of a refused value",
         {"set", dir.path("b.eeprom"), "rf.baud_rate=1234"},
         kExitBadFile,
         setKeys,
         {"written", "changes"}},
        {"set that fails the validity test",
         {"set", dir.path("b.eeprom"), "title.text=\"\\x1E\""},
         kExitBadFile,
         setKeys,
         {"written", "changes"}},
        {"set of a missing file",
         {"set", missing, "rf.baud_rate=2400"},
         kExitBadFile,
         setKeys,
         {"written", "changes"}},
        {"set of standard input",
         {"set", "-", "rf.baud_rate=2400"},
         kExitUsage,
         setKeys,
         {"written", "changes"}},
        {"export", {"export", a, "-o", dir.path("out.txt")}, kExitOk, exportKeys, {"reason"}},
        {"export of a missing file",
         {"export", missing, "-o", dir.path("none.txt")},
         kExitBadFile,
         exportKeys,
         {"written"}},
        {"export to standard output", {"export", a}, kExitUsage, exportKeys, {"written"}},
        {"export to -o -", {"export", a, "-o", "-"}, kExitUsage, exportKeys, {"written"}},
        {"import",
         {"import", dir.path("a.txt"), "-o", dir.path("c.eeprom")},
         kExitOk,
         importKeys,
         {"reason"}},
        {"import of a bad line",
         {"import", dir.path("bad.txt"), "-o", dir.path("d.eeprom")},
         kExitBadFile,
         importKeys,
         {"written", "validity_test", "checksum"}},
        {"import that fails the validity test",
         {"import", dir.path("invalid.txt"), "-o", dir.path("d.eeprom")},
         kExitBadFile,
         importKeys,
         {"written"}},
        {"import to -o -",
         {"import", dir.path("a.txt"), "-o", "-"},
         kExitUsage,
         importKeys,
         {"written", "validity_test", "checksum"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, "--json");
        const ToolRun r = runTool(args, text);
        EXPECT_EQ(r.code, c.code) << r.err;
        const JsonValue v = parsed(r);
        std::set<std::string> keys = c.keys;
        keys.insert({"reason", "exit_code"});
        EXPECT_EQ(keysOf(v), keys) << r.out;
        ASSERT_GE(v.keys().size(), 2u);
        EXPECT_EQ(v.keys()[v.keys().size() - 2], "reason");
        EXPECT_EQ(v.keys().back(), "exit_code");
        EXPECT_EQ(v["exit_code"].number, c.code);
        // "file" is the input as the command line named it, "-" included. The output, where there
        // is one, is under "written".
        EXPECT_EQ(v["file"].string, c.args[1]);
        // exit_code has a value in every ending and its number was compared above, so it leaves
        // the set. reason stays and is held to nulls like the other keys: null on success, a text
        // on failure.
        keys.erase("exit_code");
        for (const std::string& k : keys)
            EXPECT_EQ(v[k].kind == JsonValue::Kind::null, c.nulls.count(k) == 1) << k;
        if (c.code != kExitOk) {
            // The object does not replace the message for people; the same reason has to be on the
            // error stream too.
            EXPECT_NE(r.err.find(v["reason"].string), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(dir.readImage("b.eeprom").bytes, sampleImage().bytes) << "a set that failed changed nothing";
    // Both failing imports name d.eeprom and the export of the missing file names none.txt, so a
    // file there would mean that an output was created before the input was accepted.
    EXPECT_FALSE(dir.exists("d.eeprom"));
    EXPECT_FALSE(dir.exists("none.txt"));
}

// What the objects of a success hold: the file written, each change as the text form writes it,
// and the verdict of the image an import made.
TEST(ImageToolJson, SetExportAndImportHoldWhatTheTextSays) {
    ToolFolder dir;
    CodeplugImage image = sampleImage();
    dir.writeImage("a.eeprom", image);
    const std::string a = dir.path("a.eeprom");

    ToolRun r = runTool({"set", "--json", a, "rf.baud_rate=2400"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    JsonValue v = parsed(r);
    EXPECT_EQ(v["written"].string, a);
    const JsonValue& changes = v["changes"];
    // One assignment gives three changes: the baud rate itself and two settings that are changed
    // along with it. The exact count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(changes.items.size(), 3u) << r.out;
    const std::string after = runTool({"export", a}).out;
    for (const JsonValue& change : changes.items) {
        const std::string& name = change["name"].string;
        // Each change is checked against two sources: the new value against a fresh export of the
        // file, which shows what was really stored, and the pair old -> new against the message on
        // the error stream.
        EXPECT_EQ(valueIn(after, name), change["new"].string);
        EXPECT_NE(r.err.find(name + " " + change["old"].string + " -> " + change["new"].string),
                  std::string::npos)
            << r.err;
        // with_baud_rate is false for the setting that was asked for and true for the two that
        // followed it, so a script can tell the request from its consequences.
        EXPECT_EQ(change["with_baud_rate"].boolean, name != "rf.baud_rate") << name;
    }
    EXPECT_EQ(changes[0]["name"].string, "rf.baud_rate");

    r = runTool({"export", "--json", a, "-o", dir.path("a.txt")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(parsed(r)["written"].string, dir.path("a.txt"));
    EXPECT_EQ(dir.readText("a.txt"), after);

    // A correct checksum is exported as the word auto, so the first import has it worked out anew.
    // The second text fixes it at 00 instead, which is wrong only as long as the checksum of this
    // image is not itself 00.
    ASSERT_EQ(valueIn(after, "checksum"), "auto");
    const std::string text = withLine(after, "checksum", "checksum = 00");
    const struct {
        const char* label;
        std::string text;
        bool correct;
    } imports[] = {{"a right checksum", after, true}, {"a wrong checksum line", text, false}};
    for (const auto& c : imports) {
        SCOPED_TRACE(c.label);
        r = runTool({"import", "--json", "-", "-o", dir.path("b.eeprom")}, c.text);
        // A wrong checksum line does not make the import fail: the file is written and the exit
        // code is kExitOk. A script learns of it from checksum.correct, or by comparing stored
        // with computed.
        ASSERT_EQ(r.code, kExitOk) << r.err;
        v = parsed(r);
        EXPECT_EQ(v["written"].string, dir.path("b.eeprom"));
        EXPECT_TRUE(v["validity_test"]["passed"].boolean);
        EXPECT_TRUE(v["validity_test"]["failures"].items.empty());
        EXPECT_EQ(v["checksum"]["correct"].boolean, c.correct);
        EXPECT_EQ(v["checksum"]["stored"].string == v["checksum"]["computed"].string, c.correct) << r.out;
    }
}

// Goes through read, write and verify on one simulated pager, in that order, then through two
// pagers that misbehave during a write. The steps on the first pager build on each other, as
// verify finds the settings that the write before it put there.
TEST(ImageToolJson, TheLinkCommandsSayWhatCameOfIt) {
    LinkTool t;
    t.putPager(factoryImage());
    t.dir.writeImage("dealer.eeprom", sampleImage());
    const std::string file = t.dir.path("dealer.eeprom");

    ToolRun r = t.run({"read", "--json", "-o", t.dir.path("a.eeprom"), "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    JsonValue v = parsed(r);
    EXPECT_EQ(keysOf(v),
              (std::set<std::string>{"file", "port", "device", "speed", "attempts", "result", "serial_number",
                                     "image_sha256", "stage", "signal", "reason", "exit_code"}));
    for (const char* none : {"stage", "signal", "reason"})
        EXPECT_EQ(v[none].kind, JsonValue::Kind::null) << none;
    EXPECT_EQ(v["port"].string, "LPT1");
    EXPECT_EQ(v["speed"].string, "/S3");
    EXPECT_EQ(v["result"].string, "read");
    // The serial number is a string of seven digits. As a JSON number it would lose the leading
    // zero and no longer match the name of the backup file.
    EXPECT_EQ(v["serial_number"].string, "0123456");

    r = t.run({"write", "--json", file, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    v = parsed(r);
    EXPECT_EQ(keysOf(v), (std::set<std::string>{"file", "port", "device", "speed", "attempts", "result",
                                                "serial_number", "same", "serial_used", "backup_file",
                                                "tail_differences", "restore_command", "stage", "write_began",
                                                "pager", "signal", "reason", "exit_code"}));
    for (const char* none : {"serial_used", "restore_command", "stage", "signal", "reason"})
        EXPECT_EQ(v[none].kind, JsonValue::Kind::null) << none;
    EXPECT_EQ(v["result"].string, "written");
    // The backup is named after the file written and the serial number read from the pager, so
    // backups of different pagers written from one file do not collide.
    EXPECT_EQ(v["backup_file"].string, file + ".before-0123456.eeprom");
    EXPECT_TRUE(v["tail_differences"].items.empty());

    r = t.run({"verify", "--json", file, "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    v = parsed(r);
    EXPECT_EQ(v["result"].string, "same");
    // The serial number in the pager differs from the one in the file, yet the result is "same":
    // what belongs to the pager is listed under pager_owned and kept out of differences.
    EXPECT_TRUE(v["differences"].items.empty());
    EXPECT_EQ(v["pager_owned"][0]["name"].string, "serial_number");
    EXPECT_EQ(v["pager_owned"][0]["pager"].string, "0123456");

    // This pager keeps its old dealer number and other settings at the tail through the write. The
    // write still ends with kExitOk, and the object names each such setting with what was written
    // and what was read back, so a script has to look at tail_differences and not just at the exit
    // code.
    LinkTool tail("keeptail");
    tail.putPager(factoryImage());
    tail.dir.writeImage("dealer.eeprom", sampleImage());
    r = tail.run({"write", "--json", tail.dir.path("dealer.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitOk);
    v = parsed(r);
    EXPECT_EQ(v["tail_differences"][0]["name"].string, "dealer_number");
    EXPECT_EQ(v["tail_differences"][0]["written"].string, "\"ACME 01\"");
    EXPECT_EQ(v["tail_differences"][0]["read_back"].string, "\"D417001\"");
    EXPECT_EQ(v["tail_differences"][1]["name"].string, "map3.area");

    // This pager stops answering in the middle of the write, after its old image was saved. The
    // object then has to hold all that is needed to recover: the stage reached and a full command
    // line. That command names the backup file and gives the serial number with --force, since the
    // pager may no longer hold a readable one.
    LinkTool silent("stopack=200");
    silent.putPager(factoryImage());
    silent.dir.writeImage("dealer.eeprom", sampleImage());
    r = silent.run({"write", "--json", silent.dir.path("dealer.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitNoAnswer);
    v = parsed(r);
    EXPECT_EQ(v["result"].string, "failed");
    EXPECT_EQ(v["stage"].string, "write DataB");
    EXPECT_NE(v["reason"].string.find("the pager stopped answering"), std::string::npos);
    EXPECT_EQ(v["restore_command"].string, "rv417k-image write --force --serial 0123456 /P1 /S3 " +
                                               silent.dir.path("dealer.eeprom") + ".before-0123456.eeprom");
    EXPECT_EQ(v["exit_code"].number, 3);
}

TEST(ImageToolStreams, DashIsStandardInputOrOutputWhereAFileIsReadOrWritten) {
    ToolFolder dir;
    const std::string image = runTool({"new", "-o", "-"}).out;
    // The image goes out as raw bytes, so the size shows that no message was mixed into standard
    // output and nothing was cut off at a zero byte.
    ASSERT_EQ(image.size(), 256u);
    const std::string text = runTool({"export", "-", "-o", "-"}, image).out;
    EXPECT_EQ(text, runTool({"export", "-"}, image).out);
    // A round trip: the image exported to text and imported again has to give the same 256 bytes,
    // with both commands reading and writing through the streams.
    EXPECT_EQ(runTool({"import", "-", "-o", "-"}, text).out, image);
    EXPECT_EQ(runTool({"check", "-"}, image).code, kExitOk);
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the name used in place of a file name.
    EXPECT_EQ(runTool({"show", "-"}, image).out.rfind("standard input\n\n", 0), 0u);
    dir.writeImage("a.eeprom", sampleImage());
    EXPECT_EQ(runTool({"diff", "-", dir.path("a.eeprom")}, image).code, kExitDiffers);
    // Standard input can be read through just once, so it cannot stand for both files.
    EXPECT_EQ(runTool({"diff", "-", "-"}, image).code, kExitUsage);
    ToolRun r = runTool({"check", "-"}, image.substr(0, 100));
    EXPECT_EQ(r.code, kExitBadFile);
    EXPECT_NE(r.err.find("standard input: 100 bytes; an image file holds exactly 256"), std::string::npos);

    LinkTool t;
    t.putPager(factoryImage());
    r = t.run({"read", "-o", "-", "/S3"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const CodeplugImage factory = factoryImage();
    // Standard output holds the image and nothing else; the report of the read goes to the error
    // stream. For the same reason --json is refused with -o - below, as the object and the image
    // would share one stream.
    EXPECT_EQ(r.out, std::string(factory.bytes.begin(), factory.bytes.end()));
    EXPECT_NE(r.err.find("into standard output"), std::string::npos);
    EXPECT_EQ(t.run({"read", "-o", "-", "--json"}).code, kExitUsage);
    // The length is given because the image is binary and a zero byte would end a plain C string
    // early. The temporary image lives to the end of the whole statement, so the pointer into it
    // is still good while the string is built.
    r = t.run({"write", "-", "/S3"},
              std::string(reinterpret_cast<const char*>(sampleImage().bytes.data()), 256));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readCapCode(t.pager(), 0, 0).address, 765'432u);
    // Without a file name to build on, the backup takes the name stdin and lands in the working
    // directory, so it is removed by hand below.
    EXPECT_NE(r.err.find("the pager's image before the write: stdin.before-0123456.eeprom"),
              std::string::npos)
        << r.err;
    ::unlink("stdin.before-0123456.eeprom");  // in the test's own folder
    EXPECT_EQ(t.run({"write", "-l", "-", dir.path("a.eeprom")}).code, kExitUsage);
    // A series takes the operator's answers from standard input, so the image cannot come from
    // there as well.
    EXPECT_EQ(t.run({"series", "-", "--slot", "1:A1"}).code, kExitUsage);
}

TEST(ImageToolVerbosity, QuietSaysOnlyErrorsAndWarningsAndVerboseTimesTheStages) {
    LinkTool t;
    t.putPager(factoryImage());
    ToolRun r = t.run({"read", "-q", "-o", t.dir.path("a.eeprom"), "/S3"});
    ASSERT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.err, "");
    r = t.run({"read", "-v", "-o", t.dir.path("a.eeprom"), "/S3"});
    EXPECT_NE(r.err.find("  [Wait!     Read-Connect]  0.0 s\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  [       Read code OK !!!]  1.4 s\n"), std::string::npos) << r.err;

    // From here on port 1 has a pager that does not answer. The message is compared whole, so
    // under -q a stage line beside the error would fail the test.
    t.simulate(1, "noanswer");
    r = t.run({"read", "-q", "-o", t.dir.path("a.eeprom"), "/S3"});
    EXPECT_EQ(r.code, kExitNoAnswer);
    EXPECT_EQ(r.err,
              "rv417k-image: read failed: the pager did not answer (its line never rose); is it on the "
              "cable and switched on?\n");
}

// check and doctor under -q: the exit code is the answer; only an error has a message.
TEST(ImageToolVerbosity, QuietCheckAndDoctorPrintNothingButErrors) {
    LinkTool t;
    t.putPager(factoryImage());
    CodeplugImage broken = factoryImage();
    broken[0x8B] = 0;
    t.dir.writeImage("good.eeprom", factoryImage());
    t.dir.writeImage("broken.eeprom", broken);
    // The order matters: vars set by one case stay in t for those after it. The cases that need
    // the simulated pager therefore come before the two that set RV417K_LPT1 themselves.
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::map<std::string, std::string> vars;  // empty: LPT1 the simulated pager
        int code;
        std::string err;  // what the error stream holds; empty: nothing at all
    } cases[] = {
        {"check of a good image", {"check", "-q", t.dir.path("good.eeprom")}, {}, kExitOk, ""},
        {"check of a broken image", {"check", "-q", t.dir.path("broken.eeprom")}, {}, kExitBadFile, ""},
        {"check of a missing file",
         {"check", "-q", t.dir.path("missing.eeprom")},
         {},
         kExitBadFile,
         t.dir.path("missing.eeprom") + ": No such file or directory\n"},
        {"doctor of a simulated pager", {"doctor", "-q"}, {}, kExitOk, ""},
        {"doctor of no port", {"doctor", "-q"}, {{"RV417K_LPT1", "none"}}, kExitNoPort, ""},
        {"doctor of a malformed variable",
         {"doctor", "-q"},
         {{"RV417K_LPT1", "lpt"}},
         kExitNoPort,
         "RV417K_LPT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty map leaves the variables as they are; it does not put the first ones back.
        if (!c.vars.empty()) t.vars = c.vars;
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        // An empty expectation needs a branch of its own, since searching for an empty string
        // succeeds in any text and would let unwanted messages through.
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
}

TEST(PagerProgress, OnATerminalOneLineIsRewrittenWithTheStageThePercentAndTheTimes) {
    LinkTool t;
    t.putPager(factoryImage());
    std::istringstream none;
    const ToolRun r = t.run({"read", "-o", t.dir.path("a.eeprom"), "/S3"}, none, true);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The carriage return goes back to the start of the line and \033[K clears what is left of it,
    // so a shorter text leaves no remains of a longer one.
    EXPECT_NE(r.err.find("\r  read [Wait!     Read-Start]  0%  0.0 s of about 2.1 s\033[K"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("\n  [Wait!"), std::string::npos) << "no line per stage on a terminal";
    // The percent goes up with each stage shown, and the line ends before the next message.
    std::vector<int> percents;
    // The percent stands three characters after the closing bracket of the stage: in "]  0%  0.0
    // s" stoi starts at the 0 and stops at the sign. A message with a bracket and two blanks but
    // no number after them would make stoi throw.
    for (std::size_t at = r.err.find("]  "); at != std::string::npos; at = r.err.find("]  ", at + 1))
        percents.push_back(std::stoi(r.err.substr(at + 3)));
    // An empty or very short list would count as sorted, so the number of stages is checked before
    // the order.
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.back(), 50);
    EXPECT_NE(r.err.find("\033[K\nRead the pager, serial number 0123456"), std::string::npos) << r.err;
}

TEST(PagerProgress, ASeriesExpectsOfEachPagerTheTimeTheLastOneTook) {
    LinkTool t;
    t.dir.writeImage("dealer.eeprom", dealerImage(1000));
    // Two empty lines stand for two pagers and q ends the series. The callback puts in a new pager
    // for the line at index i, with serial number 91 for the first and 92 for the second, so the
    // series meets a different pager each time.
    LineByLine lines({"", "", "q"},
                     [&](std::size_t i) { t.putPager(factoryPager(static_cast<std::uint32_t>(91 + i))); });
    std::istream in(&lines);
    const ToolRun r = t.run({"series", t.dir.path("dealer.eeprom"), "--slot", "1:A1", "/S3"}, in, true);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The expected time of each pager's first progress line: a guess for the first, what the
    // first took for the second.
    std::vector<std::string> expected;
    for (std::size_t at = r.err.find("Read-Start]  0%"); at != std::string::npos;
         at = r.err.find("Read-Start]  0%", at + 1)) {
        // "of about " is nine characters long, so for "of about 2.1 s" the text kept is "2.1". The
        // values stay text here, as they are first compared just for being different.
        const std::size_t about = r.err.find("of about ", at) + 9;
        expected.push_back(r.err.substr(about, r.err.find(" s", about) - about));
    }
    ASSERT_EQ(expected.size(), 2u) << "a line at 0% for each pager's read before write";
    EXPECT_NE(expected[0], expected[1]) << "the guess, then the measured time";
    // The last such stage belongs to the second pager. From there the elapsed time follows the
    // percent sign and two blanks, and stod stops at the blank before the s. The end of the read
    // may not lie beyond the time expected for the whole, which was measured on the first pager.
    const std::size_t last = r.err.rfind("Read code OK !!!]  ");
    const std::size_t took = r.err.find("%  ", last) + 3;
    EXPECT_LE(std::stod(r.err.substr(took)), std::stod(expected[1])) << r.err.substr(last, 80);
}

}  // namespace
