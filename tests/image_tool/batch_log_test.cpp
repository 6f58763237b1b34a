// The log on its own: what it writes, held to expected text, and what a series reads back from
// it as its books, from fixed text (this version's log, the first version's, quoting).

#include "image_tool/batch_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "image_tool/log_lines.h"
#include "image_tool/tool_version.h"
#include "support/bounded_run.h"
#include "support/child_run.h"
#include "support/scratch_folder.h"

namespace {

// A failed second attempt with a value in every field set here but the backup file, which is left
// empty. Attempt 2 differs from the 1 that an untouched row is written with, so a lost attempt
// shows. The row is also well over 40 bytes long, which the test of a cut row depends on.
LogRow failedRow() {
    LogRow row;
    row.attempt = 2;
    row.serial = "0000011";
    row.slot = "1:A1";
    row.capCode = "0500000";
    row.imageFile = "dealer.eeprom";
    row.imageSha256 = "ab12";
    row.result = "failed";
    row.stage = "read before write Start";
    row.reason = "the pager did not answer";
    return row;
}

TEST(BatchLog, ANewLogIsTheHeaderThenOneLineForEveryRowAppended) {
    ScratchFolder dir;
    const std::string path = dir.path() + "/log.csv";
    BatchLog log;
    std::string err;
    ASSERT_TRUE(log.open(path, &err)) << err;
    // The file is read while the log is still open, so the header has to reach it during open, not
    // at the first append or at the close.
    EXPECT_EQ(ScratchFolder::readFile(path), std::string(kLogHeader) + "\n") << "the header, before any row";

    // The image file name needs quoting for both its comma and its quote marks. The backup name
    // holds a line break, which must become a space, or one row would fill two lines and every
    // reader that goes line by line would miscount. The attempt is not set and comes out as 1.
    LogRow written;
    written.serial = "0000012";
    written.imageFile = "a file, with \"quotes\"";
    written.backupFile = "two\nlines";
    written.result = "written";
    ASSERT_TRUE(log.append(failedRow(), &err)) << err;
    ASSERT_TRUE(log.append(written, &err)) << err;
    LogRow read;
    // Only the result is set, so the expected text shows that empty fields keep their commas: the
    // result stays the eighth of the ten fields compared.
    read.result = "read";
    ASSERT_TRUE(log.append(read, &err)) << err;

    const std::string text = ScratchFolder::readFile(path);
    // The split leaves the header out and takes the time, run id and tool version off each row.
    // What remains in fields is the ten columns from attempt to reason as raw text with the
    // quoting still on, so the fixed text does not depend on the clock or the run.
    const std::vector<LogLine> rows = logLines(text);
    ASSERT_EQ(rows.size(), 3u) << text;
    EXPECT_EQ(
        rows[0].fields,
        "2,0000011,1:A1,0500000,dealer.eeprom,ab12,,failed,read before write Start,the pager did not answer");
    EXPECT_EQ(rows[1].fields, R"(1,0000012,,,"a file, with ""quotes""",,"two lines",written,,)");
    EXPECT_EQ(rows[2].fields, "1,,,,,,,read,,");
    for (const LogLine& row : rows) {
        // The run id and the tool version are not part of the row that a caller fills in; the log
        // adds them itself, the same for each row it appends.
        EXPECT_EQ(row.runId, log.runId());
        EXPECT_EQ(row.toolVersion, std::string(toolVersion()));
    }
}

TEST(BatchLog, ALogOfThisVersionIsAppendedToByEveryRunUnderItsOwnRunId) {
    ScratchFolder dir;
    const std::string path = dir.path() + "/log.csv";
    std::string runIds[2];
    // Each pass has its own BatchLog, destroyed at the end of the pass. The second open therefore
    // meets a closed file that already holds the header and one row, as a later run of the tool
    // would.
    for (std::string& runId : runIds) {
        BatchLog log;
        std::string err;
        ASSERT_TRUE(log.open(path, &err)) << err;
        ASSERT_TRUE(log.append(failedRow(), &err)) << err;
        runId = log.runId();
    }
    const std::vector<LogLine> rows = logLines(ScratchFolder::readFile(path));
    ASSERT_EQ(rows.size(), 2u) << "one header, the two runs' rows below it";
    EXPECT_EQ(rows[0].runId, runIds[0]);
    EXPECT_EQ(rows[1].runId, runIds[1]);
    // Both logs are opened by one process in quick succession, so the ids must differ even without
    // a new process or a long gap between the runs.
    EXPECT_NE(runIds[0], runIds[1]);
}

TEST(BatchLog, AFileWhoseRowsWouldNotLineUpIsRefusedAndLeftAsItWas) {
    ScratchFolder dir;
    ScratchFolder::makeDirectory(dir.path() + "/folder");
    const std::string header(kLogHeader);
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file is made
        std::string err;   // after "the log PATH "
    };
    // The header has to match as a whole line. "time,run_id" is a correct beginning and is still
    // refused, and the right thirteen columns ended by CR LF are refused with a reason of their
    // own. In the last case it is the parent folder that does not exist: open makes a new file,
    // but no folder to put it in.
    const Case cases[] = {
        {"old.csv", "time,serial number,cap code,result\n2026-01-01T10:00:00,0000071,0800000,written\n",
         "does not begin with the header of this version's log (" + header +
             "); its rows would not line up. Give a new file to --log (--resume may still read this one)"},
        {"short.csv", "time,run_id\n",
         "does not begin with the header of this version's log (" + header +
             "); its rows would not line up. Give a new file to --log (--resume may still read this one)"},
        {"crlf.csv",
         "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,"
         "stage,reason,tool_version\r\n",
         "has CR LF line ends (from an editor or a spreadsheet?); this tool appends rows ending in LF alone, "
         "so "
         "the lines would be mixed. Give a new file to --log (--resume may still read this one)"},
        {"folder", nullptr, "is a folder; give a file name"},
        {"missing/log.csv", nullptr, "cannot be opened for appending: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/" + c.name;
        if (c.text) ScratchFolder::writeFile(path, c.text);
        BatchLog log;
        std::string err;
        EXPECT_FALSE(log.open(path, &err));
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(err, "the log " + path + " " + c.err);
        if (c.text) {
            // A refusal must come before any write. A header or even a line end added to a file
            // that is then refused would spoil a log that --resume may still read.
            EXPECT_EQ(ScratchFolder::readFile(path), c.text);
        }
    }
}

// Whatever stands at the name that is not a file is refused at once: a FIFO would hold the
// command until a reader came, and a device may act on being opened.
TEST(BatchLog, AFifoSocketOrDeviceAsALogIsRefusedAtOnceAndNeverOpened) {
    ScratchFolder dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0644), 0);
    // The link is expected to be reported as a FIFO, so the check has to look at what the link
    // leads to and not at the link itself.
    ASSERT_EQ(::symlink(dir.path("fifo").c_str(), dir.path("link to fifo").c_str()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.path("socket");
    // A socket address has a short fixed array for its path, and strcpy does not check for room.
    // The length must be strictly less than the array, so that the ending zero fits too; a scratch
    // folder with a very long path stops the test here.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's name in the folder. Nothing needs to listen on it,
    // since the log must refuse the name by its kind.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string path, err;  // err after "the log PATH "
    } cases[] = {
        {dir.path("fifo"), "is a FIFO, not a file"},
        {dir.path("link to fifo"), "is a FIFO, not a file"},
        {socketPath, "is a socket, not a file"},
        {"/dev/null", "is a device node, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Opening a FIFO for writing blocks until it has a reader, so the call runs under a time
        // limit and an empty result means it did not come back. An open that wrongly succeeds
        // returns "opened", which then fails the comparison with the expected reason. /dev/null
        // needs that, as opening it would not block.
        const std::optional<std::string> err = runWithin(5, [&] {
            BatchLog log;
            std::string why;
            return log.open(c.path, &why) ? std::string("opened") : why;
        });
        ASSERT_TRUE(err.has_value()) << "the open waited on what stands at the name";
        EXPECT_EQ(*err, "the log " + c.path + " " + c.err);
    }
    ::close(sock);
}

// A row that a full disk or a file size limit cut short: the append says the write's own
// reason, and the next row is a line of its own after it.
TEST(BatchLog, ARowCutShortFailsWithItsOwnReasonAndTheNextRowStartsALineOfItsOwn) {
    ScratchFolder dir;
    const std::string path = dir.path("log.csv");
    const std::size_t headerSize = kLogHeader.size() + 1;
    // The size limit and the ignored signal belong to the whole process, and a lowered hard limit
    // cannot be raised again without privilege. They are set in a child so that the parent can go
    // on to append to the same file.
    const ChildOutcome outcome = runInChild([&] {
        // Writing past the file size limit raises SIGXFSZ, which ends a process by default. With
        // the signal ignored the write fails with EFBIG instead, whose text is the "File too
        // large" expected below.
        std::signal(SIGXFSZ, SIG_IGN);
        BatchLog log;
        std::string err;
        ASSERT_TRUE(log.open(path, &err)) << err;
        // The limit is set after open, so the header is already whole and exactly 40 bytes of the
        // row still fit. A write that crosses the limit stores what fits and returns a short
        // count, which is no error and sets no errno; only a further write gives the true reason.
        const rlimit limit{headerSize + 40, headerSize + 40};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kChildSkip);
        errno = ENOENT;  // a stale errno, which the message must not take
        EXPECT_FALSE(log.append(failedRow(), &err));
        EXPECT_EQ(err, "the log " + path + " cannot be written: File too large");
    });
    ASSERT_EQ(outcome, ChildOutcome::passed);
    std::string text = ScratchFolder::readFile(path);
    ASSERT_EQ(text.size(), headerSize + 40) << "the row was cut at the limit";

    // The parent, which has no limit, opens the file as the next run would. The last line has no
    // line end at this point, but the header is intact, so the log must still be accepted.
    BatchLog log;
    std::string err;
    ASSERT_TRUE(log.open(path, &err)) << err;
    ASSERT_TRUE(log.append(failedRow(), &err)) << err;
    text = ScratchFolder::readFile(path);
    std::vector<std::string> lines;
    // Only text that ends in a line feed is collected here. A last line without one would be left
    // out of the list, which is why the final character is checked separately below.
    for (std::size_t at = 0, end = 0; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << text;
    // The length is still 40, so the cut row gained a line end and nothing else: no filler, and no
    // part of the next row.
    EXPECT_EQ(lines[1].size(), 40u) << "the cut row, ended";
    // A whole row of its own (the time, 25 characters, left aside).
    EXPECT_EQ(lines[2].substr(25) + "\n", log.rowText(failedRow()).substr(25));
    EXPECT_EQ(text.back(), '\n');
}

TEST(BatchLog, AFieldIsQuotedOnlyWhenItMustBeAndNeverSpansTwoLines) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain text: 0500000", "plain text: 0500000"},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two lines\""},
        {"ends\r\n", "\"ends  \""},
        {"escape\x1b[2J", "\"escape\\x1b[2J\""},
        {"tab\tstays", "tab\tstays"},
        {"C1 \xC2\x9B"
         "1m, DEL \x7F",
         "\"C1 \\u009b1m, DEL \\x7f\""},
        {"lone \x9B"
         "byte",
         "\"lone \\x9bbyte\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(LogFields, QuotesAndEmptyFieldsAreReadAsTheyWereMeant) {
    // An empty line gives one empty field, not none, and a comma at the end opens one more. A
    // quoted comma does not split, a doubled quote is read as one, and a CR left at the end of the
    // line is dropped so that it does not stick to the last value.
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"", {""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"a, b\",c", {"a, b", "c"}},
        {"\"say \"\"hi\"\"\",\"\"", {"say \"hi\"", ""}},
        {"a,b\r", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(csvFields(c.line), c.fields) << c.line;
}

// A day's log, for the reader: a refused, a failed and a read row issue nothing; an interrupted
// write may have put its cap code on the pager. A quoted comma before the result must not
// shift the columns.
constexpr const char* kDayLog =
    "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,stage,"
    "reason,tool_version\n"
    "2026-05-01T09:00:00+00:00,r1,1,0000031,2:A3,0700000,d.eeprom,ab,b1,written,,,1.0\n"
    "2026-05-01T09:01:00+00:00,r1,1,0000031,2:A3,0700001,d.eeprom,ab,,refused,,\"programmed already (cap "
    "code "
    "0700000, 2026-05-01T09:00:00+00:00)\",1.0\n"
    "2026-05-01T09:02:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,ab,,failed,read before write Start,no,1.0\n"
    "2026-05-01T09:03:00+00:00,r1,1,0000033,2:A3,0700001,\"d, 2.eeprom\",ab,b3,written,,,1.0\n"
    "2026-05-01T09:04:00+00:00,r1,1,0000034,,,r.eeprom,cd,,read,,,1.0\n"
    "2026-05-01T09:05:00+00:00,r1,1,0000035,1:A1,0123456,d.eeprom,ab,b5,interrupted,read-back,signal,1.0\n";

TEST(BooksFromLog, TheWrittenAndTheInterruptedRowsAreTheBooks) {
    ScratchFolder dir;
    const std::string path = dir.path() + "/day.csv";
    ScratchFolder::writeFile(path, kDayLog);
    SeriesBooks books;
    std::string err;
    ASSERT_TRUE(readBooksFromLog(path, &books, &err)) << err;

    std::vector<std::string> serials;
    // The serial numbers and cap codes here are kept as text with their leading zeros, while the
    // keys of issued are plain numbers: 0123456 becomes 123456.
    for (const auto& [serial, entry] : books.programmed) serials.push_back(serial + " " + entry.capCode);
    EXPECT_EQ(serials, (std::vector<std::string>{"0000031 0700000", "0000033 0700001", "0000035 0123456"}));
    std::vector<std::uint32_t> issued;
    for (const auto& [code, entry] : books.issued) issued.push_back(code);
    // The keys come in ascending order, not in the order of the rows, so 123456 is first although
    // its row is the last. 700001 stands in three rows, refused, failed and written, and is issued
    // once, by the written one.
    EXPECT_EQ(issued, (std::vector<std::uint32_t>{123'456, 700'000, 700'001}));
    EXPECT_EQ(books.issued.at(700'001).serial, "0000033")
        << "the pager that took it, not the one that failed";
    EXPECT_EQ(books.issued.at(700'001).time, "2026-05-01T09:03:00+00:00");
    EXPECT_EQ(books.lastCapCode, 123'456u) << "the last row that issued one, not the highest";
    EXPECT_EQ(books.lastSlot, "1:A1");
}

TEST(BooksFromLog, TheFirstVersionsLogIsReadByItsOwnColumnNames) {
    ScratchFolder dir;
    const std::string path = dir.path() + "/old.csv";
    ScratchFolder::writeFile(path,
                             "time,serial number,cap code,result\r\n"
                             "2026-01-01T10:00:00,0000071,0800000,written\r\n"
                             "2026-01-01T10:01:00,,0800001,written\r\n"
                             "2026-01-01T10:02:00,0000073\r\n");
    SeriesBooks books;
    std::string err;
    ASSERT_TRUE(readBooksFromLog(path, &books, &err)) << err;
    // Three rows follow the header. The first gives a pager and a cap code. The second has no
    // serial number, so its 0800001 counts as issued but belongs to no entry in programmed. The
    // third ends after its serial number and adds nothing to either, which leaves one pager and
    // two codes.
    ASSERT_EQ(books.programmed.size(), 1u) << "a row without a serial number issues its cap code only";
    EXPECT_EQ(books.programmed.at("0000071").capCode, "0800000");
    EXPECT_EQ(books.programmed.at("0000071").time, "2026-01-01T10:00:00");
    EXPECT_EQ(books.issued.size(), 2u);
    EXPECT_EQ(books.lastCapCode, 800'001u);
    EXPECT_EQ(books.lastSlot, "") << "the first version had no slot column";
}

TEST(BooksFromLog, ASecondLogAddsToTheBooksAndItsLaterRowsCount) {
    ScratchFolder dir;
    ScratchFolder::writeFile(dir.path() + "/day.csv", kDayLog);
    ScratchFolder::writeFile(
        dir.path() + "/next.csv",
        std::string(kLogHeader) +
            "\n2026-05-02T08:00:00+00:00,r2,1,0000031,2:A3,0700002,d.eeprom,ab,b,written,,,1.0\n");
    // One SeriesBooks goes through both reads, and each read adds to what is there. The order of
    // the calls matters: a pager found in both logs keeps the entry read last, and the last cap
    // code comes from the log read last.
    SeriesBooks books;
    std::string err;
    ASSERT_TRUE(readBooksFromLog(dir.path() + "/day.csv", &books, &err)) << err;
    ASSERT_TRUE(readBooksFromLog(dir.path() + "/next.csv", &books, &err)) << err;
    EXPECT_EQ(books.programmed.at("0000031").capCode, "0700002") << "pager 31 was programmed again";
    // Three codes from the first log and 700002 from the second. Pager 31 now carries 700002, but
    // 700000 must stay in the list, or a series could give it to another pager.
    EXPECT_EQ(books.issued.size(), 4u);
    EXPECT_EQ(books.issued.at(700'000).serial, "0000031") << "what the first log issued stays issued";
    EXPECT_EQ(books.lastCapCode, 700'002u);
}

TEST(BooksFromLog, ALogWithoutAKnownHeaderIsRefused) {
    ScratchFolder dir;
    const std::string header(kLogHeader);
    const struct {
        const char* name;
        const char* text;  // nullptr: no such file
        std::string err;   // after "the log PATH "
    } cases[] = {
        {"missing.csv", nullptr, "cannot be read: No such file or directory"},
        {"empty.csv", "", "is empty"},
        {"other.csv", "time,serial number,cap code\n",
         "has no header that this version knows (" + header + ")"},
        {"more.csv", "time,serial number,cap code,result,slot\n",
         "has no header that this version knows (" + header + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/" + c.name;
        if (c.text) ScratchFolder::writeFile(path, c.text);
        SeriesBooks books;
        std::string err;
        EXPECT_FALSE(readBooksFromLog(path, &books, &err));
        EXPECT_EQ(err, "the log " + path + " " + c.err);
        EXPECT_TRUE(books.issued.empty());
    }
}

// Rows of the day log's first pager, and of a second one, for the cases below.
constexpr const char* kWrittenRow =
    "2026-05-01T09:00:00+00:00,r1,1,0000031,2:A3,0700000,d.eeprom,ab,b1,written,,,1.0\n";
// The next pager in the next slot position of the sequence of codes: serial number and cap code
// are both one higher than in the row above, so a mix-up of the two rows shows in the issued
// codes.
constexpr const char* kSecondRow =
    "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,ab,b2,written,,,1.0\n";

// A full disk cuts a row; an editor leaves CR LF; a hand adds a line of its own. None is taken
// without a word: a cut row counts what it holds whole as the worst it can mean and is named,
// a line that is no row of the log stops the reading, CR LF is named.
TEST(BooksFromLog, ACutRowIsNamedAndTakenAtItsWorstALineOfAnotherKindIsRefused) {
    ScratchFolder dir;
    const std::string header = std::string(kLogHeader) + "\n";
    // In the expected texts @ stands for "the log PATH". A cap code counts only if a comma follows
    // it: with "0700001,d.eeprom,a" it is whole and taken as issued because the result is missing,
    // while a row ending in "07" may have lost digits, so no number is taken from it. A row cut
    // after a whole "failed" issues nothing. A time cut short is treated as a cut row, not as a
    // line of another kind.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> issued;
        std::vector<std::string> notes;  // after "line N of the log PATH " or "the log PATH "
        std::string err;                 // empty: read; else after "line N of the log PATH "
    } cases[] = {
        {"cut after the cap code",
         header + kWrittenRow + "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,a",
         {700'000, 700'001},
         {"line 3 of @ is cut short (8 of 13 fields); its cap code 0700001 is counted as issued, and its "
          "pager "
          "as programmed"},
         ""},
        {"cut inside the cap code",
         header + kWrittenRow + "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,07",
         {700'000},
         {"line 3 of @ is cut short (6 of 13 fields) before its cap code: should it have written a pager, "
          "the "
          "log cannot say with what"},
         ""},
        {"cut after a failed result",
         header +
             "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,,,failed,read before write St",
         {},
         {"line 2 of @ is cut short (11 of 13 fields)"},
         ""},
        {"cut, ended, and a row after it",
         header + "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,a\n" + kWrittenRow,
         {700'000, 700'001},
         {"line 2 of @ is cut short (8 of 13 fields); its cap code 0700001 is counted as issued, and its "
          "pager "
          "as programmed"},
         ""},
        {"cut inside the time",
         header + kWrittenRow + "2026-05-0",
         {700'000},
         {"line 3 of @ is cut short (1 of 13 fields) before its cap code: should it have written a pager, "
          "the "
          "log cannot say with what"},
         ""},
        {"CR LF",
         header.substr(0, header.size() - 1) + "\r\n" + kWrittenRow,
         {700'000},
         {"@ has CR LF line ends, from line 1 (an editor or a spreadsheet?); they are read as line ends"},
         ""},
        {"an empty line is no row", header + kWrittenRow + "\n" + kSecondRow, {700'000, 700'001}, {}, ""},
        {"more fields than the header",
         header + kWrittenRow +
             "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d,ab,b2,written,,,1.0,x\n",
         {},
         {},
         "line 3 of @ is not a row of this tool's log (14 fields where the header has 13)"},
        {"no time first",
         header + "pagers of ward 4: 0000032, 0000033\n" + kWrittenRow,
         {},
         {},
         "line 2 of @ is not a row of this tool's log (its first field is not a time)"},
        {"a result the tool does not write",
         header + "2026-05-01T09:01:00+00:00,r1,1,0000032,2:A3,0700001,d.eeprom,ab,b2,done,,,1.0\n",
         {},
         {},
         "line 2 of @ is not a row of this tool's log (its result done is none that the tool writes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "/log.csv", where = "the log " + path;
        ScratchFolder::writeFile(path, c.text);
        SeriesBooks books;
        std::string err;
        // Each expected text must hold one @. Without it find returns npos, and replace throws
        // instead of giving a readable failure.
        const auto named = [&](std::string text) { return text.replace(text.find('@'), 1, where); };
        // When a line stops the reading, only the refusal and its text are compared. The issued
        // and notes lists of those cases are left empty and are not looked at.
        if (!c.err.empty()) {
            EXPECT_FALSE(readBooksFromLog(path, &books, &err));
            EXPECT_EQ(err, named(c.err) + "; the books cannot be read past it. Mend or remove that line");
            continue;
        }
        ASSERT_TRUE(readBooksFromLog(path, &books, &err)) << err;
        std::vector<std::uint32_t> issued;
        for (const auto& [code, entry] : books.issued) issued.push_back(code);
        EXPECT_EQ(issued, c.issued);
        std::vector<std::string> notes;
        for (const std::string& n : c.notes) notes.push_back(named(n));
        // The whole list is compared, so a case with no notes also proves that nothing was
        // remarked on: an empty line between two rows is skipped silently.
        EXPECT_EQ(books.notes, notes);
    }
}

TEST(BooksFromLog, AFifoOrDeviceAsALogToReadIsRefusedAtOnce) {
    ScratchFolder dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0644), 0);
    ScratchFolder::makeDirectory(dir.path("folder"));
    const struct {
        std::string path, err;
    } cases[] = {
        {dir.path("fifo"), "is a FIFO, not a file"},
        {"/dev/null", "is a device node, not a file"},
        {dir.path("folder"), "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Opening a FIFO for reading blocks until it has a writer, so this read needs the same
        // time limit as the open for appending. A read that wrongly succeeds returns "read" and
        // fails the comparison.
        const std::optional<std::string> err = runWithin(5, [&] {
            SeriesBooks books;
            std::string why;
            return readBooksFromLog(c.path, &books, &why) ? std::string("read") : why;
        });
        ASSERT_TRUE(err.has_value()) << "the reading waited on what stands at the name";
        EXPECT_EQ(*err, "the log " + c.path + " " + c.err);
    }
}

}  // namespace
