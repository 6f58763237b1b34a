#include "image_tool/batch_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>

#include "charset/control_escape.h"
#include "image_tool/tool_version.h"
#include "platform/input_file.h"
#include "platform/name_walk.h"
#include "settings/text_parse.h"

namespace {

std::string headerLine() {
    std::string line;
    for (const std::string& c : logColumns()) line += (line.empty() ? "" : ",") + c;
    return line;
}

// The columns of the first version's log, which a series may still read.
constexpr std::string_view kFirstHeader = "time,serial number,cap code,result";

std::string fileError(const std::string& path, const std::string& what, int error = errno) {
    return "the log " + path + " " + what + ": " + std::strerror(error);
}

// The whole text, written on where a write took part of it (a file size limit, a disk nearly
// full), so that the error is the one of the write that failed; errno says why.
bool writeWhole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether a row's result puts its cap code on the pager: a held signal lets a write end, so
// an interrupted write may well have done so too, and so may one whose run ended without a word
// (the ledger's "unknown", in a log it exported).
bool issuesCapCode(const std::string& result) {
    return result == "written" || result == "interrupted" || result == "unknown";
}

// Where the columns that the books take stand in a log's header (this version's names or the
// first version's); -1 for one it lacks. `count`: the header's columns.
struct BookColumns {
    int time, serial, capCode, result, slot, sha;
    std::size_t count;
    bool firstVersion;
};

BookColumns bookColumns(const std::vector<std::string>& header) {
    const auto column = [&](std::string_view name, std::string_view firstName) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name || header[i] == firstName) return static_cast<int>(i);
        return -1;
    };
    return {column("time", "time"),
            column("serial_number", "serial number"),
            column("cap_code", "cap code"),
            column("result", "result"),
            column("slot", ""),
            column("image_sha256", ""),
            header.size(),
            column("run_id", "") < 0};
}

// A row's field in a column; empty when the row is short or the header lacks the column.
std::string fieldAt(const std::vector<std::string>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return {};
    return fields[static_cast<std::size_t>(column)];
}

// Whether a row cut short still holds that column whole: a field before its last one.
bool wholeIn(const std::vector<std::string>& fields, int column) {
    return column >= 0 && static_cast<std::size_t>(column) + 1 < fields.size();
}

// Either log's time begins 2026-05-01T09:14:03; a row cut inside it holds a beginning of one.
bool timeOrItsBeginning(const std::string& text, bool whole) {
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
    if (whole && text.size() < kPattern.size()) return false;
    for (std::size_t i = 0; i < kPattern.size() && i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
    }
    return true;
}

bool resultWordOfThisLog(const std::string& word) {
    for (const char* w : {"read", "invalid", "written", "same", "verified", "refused", "failed", "differs",
                          "interrupted", "unknown"})
        if (word == w) return true;
    return false;
}

// Why a line is not a row of the log, or empty when it is one (whole or cut short).
std::string foreignRowReason(const std::vector<std::string>& fields, const BookColumns& c) {
    if (fields.size() > c.count)
        return std::to_string(fields.size()) + " fields where the header has " + std::to_string(c.count);
    if (!timeOrItsBeginning(fields[0], fields.size() > 1)) return "its first field is not a time";
    if (fields.size() == c.count && !c.firstVersion && !resultWordOfThisLog(fieldAt(fields, c.result)))
        return "its result " + csvField(fieldAt(fields, c.result)) + " is none that the tool writes";
    return {};
}

// Where a row stands: its log and its line.
struct RowPlace {
    const std::string& path;
    int line;
};

void addIssue(SeriesBooks* books, const SeriesBooks::Entry& entry, const std::vector<std::string>& fields,
              const BookColumns& c, const RowPlace& place, bool whole) {
    if (!entry.serial.empty()) books->programmed[entry.serial] = entry;
    std::uint32_t code = 0;
    if (!parseUnsigned(entry.capCode, &code)) return;
    books->issued[code] = entry;
    books->lastCapCode = code;
    books->lastSlot = fieldAt(fields, c.slot);
    books->lastSerial = entry.serial;
    books->lastImageSha256 = whole || wholeIn(fields, c.sha) ? fieldAt(fields, c.sha) : "";
    books->lastLine = place.line;
    books->lastLog = place.path;
}

// A row cut short (a full disk): what it shows whole is taken as the worst it can mean, a cap
// code issued, and named. The first version wrote "written" for a pager done; it had no other
// word for it.
void addRowToBooks(const std::vector<std::string>& fields, const BookColumns& c, const RowPlace& place,
                   SeriesBooks* books) {
    const SeriesBooks::Entry entry{fieldAt(fields, c.serial), fieldAt(fields, c.capCode),
                                   fieldAt(fields, c.time)};
    if (fields.size() == c.count) {
        if (issuesCapCode(fieldAt(fields, c.result))) addIssue(books, entry, fields, c, place, true);
        return;
    }
    std::string note = "line " + std::to_string(place.line) + " of the log " + place.path +
                       " is cut short (" + std::to_string(fields.size()) + " of " + std::to_string(c.count) +
                       " fields)";
    if (wholeIn(fields, c.result)) {
        if (issuesCapCode(fieldAt(fields, c.result))) addIssue(books, entry, fields, c, place, false);
    } else if (wholeIn(fields, c.capCode) && !entry.capCode.empty()) {
        addIssue(books, entry, fields, c, place, false);
        note += "; its cap code " + entry.capCode + " is counted as issued, and its pager as programmed";
    } else {
        note += " before its cap code: should it have written a pager, the log cannot say with what";
    }
    books->notes.push_back(note);
}

}  // namespace

const std::vector<std::string>& logColumns() {
    static const std::vector<std::string> columns{
        "time",         "run_id",      "attempt", "serial_number", "slot",   "cap_code",    "image_file",
        "image_sha256", "backup_file", "result",  "stage",         "reason", "tool_version"};
    return columns;
}

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // The text takes 25 characters and a terminator; the offset is written out because gmtime_r
    // gives UTC.
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return buf;
}

std::string csvField(const std::string& raw) {
    if (raw.find_first_of(",\"\r\n") == std::string::npos && !hasControls(raw)) return raw;
    // A field never spans two lines; any other control byte is escaped, since a viewer of the
    // log acts on it too, and the quotes show the field is not plain text.
    std::string text = raw;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::string out = "\"";
    for (char c : escapeControls(text)) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<std::string> csvFields(const std::string& line) {
    // There is one field from the start and one more per comma outside quotes, so a,"b,c", gives
    // three: a, then b,c and an empty one. An empty line gives a single empty field.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote; the second is skipped so that it
            // does not end the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else if (c != '\r') {
            out.back() += c;
        }
    }
    return out;
}

BatchLog::BatchLog() {
    // One run of the tool: its start in UTC, the process and a few random bits, for two runs
    // of one process in the same second.
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    std::random_device random;
    char tail[16];
    std::snprintf(tail, sizeof tail, "-%04x", static_cast<unsigned>(random() & 0xFFFF));
    // The id has the form 20260501T091403Z-4242-0a1f: start, process number, four hex digits.
    runId_ = std::string(buf) + "-" + std::to_string(::getpid()) + tail;
}

BatchLog::~BatchLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool BatchLog::open(const std::string& path, std::string* err) {
    bool created = false;
    std::string refusal;
    const int fd = openForAppend(path, &created, &refusal);
    if (fd < 0) {
        *err = refusal.empty() ? fileError(path, "cannot be opened for appending") : "the log " + refusal;
        if (errno == EISDIR) *err = "the log " + path + " is a folder; give a file name";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *err = "the log " + path + " is not a plain file";
        return false;
    }
    const std::string header = headerLine();
    if (st.st_size == 0) {
        if (!writeWhole(fd, header + "\n") || ::fdatasync(fd) != 0) {
            *err = fileError(path, "cannot be written");
            ::close(fd);
            return false;
        }
    } else {
        std::string first(header.size() + 1, '\0');
        const ssize_t n = ::pread(fd, first.data(), first.size(), 0);
        first.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (first == header + "\r") {
            ::close(fd);
            *err = "the log " + path +
                   " has CR LF line ends (from an editor or a spreadsheet?); this tool appends rows ending "
                   "in LF alone, so the lines would be mixed. Give a new file to --log (--resume may still "
                   "read this one)";
            return false;
        }
        if (first != header + "\n") {
            ::close(fd);
            *err =
                "the log " + path + " does not begin with the header of this version's log (" + header +
                "); its rows would not line up. Give a new file to --log (--resume may still read this one)";
            return false;
        }
    }
    fd_ = fd;
    path_ = path;
    return true;
}

// The time in the row is that of this call, not of the write, which matters to a caller that
// prepares the text ahead.
std::string BatchLog::rowText(const LogRow& row) const {
    const std::vector<std::string> fields{utcNow(),
                                          runId_,
                                          std::to_string(row.attempt),
                                          row.serial,
                                          row.slot,
                                          row.capCode,
                                          row.imageFile,
                                          row.imageSha256,
                                          row.backupFile,
                                          row.result,
                                          row.stage,
                                          row.reason,
                                          std::string(toolVersion())};
    std::string line;
    // The time comes first and is not empty, so an empty line marks the first field and empty
    // fields later still get their comma.
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + csvField(f);
    return line + "\n";
}

bool BatchLog::append(const LogRow& row, std::string* err) {
    // A row cut short before (a full disk) is ended first, so that this one is a line of its own.
    const std::string line = (endsInLineBreak(fd_) ? "" : "\n") + rowText(row);
    // One write per row: appends of whole rows, never interleaved with another program's.
    if (!writeWhole(fd_, line) || ::fdatasync(fd_) != 0) {
        *err = fileError(path_, "cannot be written");
        return false;
    }
    return true;
}

bool endsInLineBreak(int fd) {
    struct stat st {};
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0) (void)::pread(fd, &last, 1, st.st_size - 1);
    return last == '\n';
}

bool readBooksFromLog(const std::string& path, SeriesBooks* books, std::string* err) {
    const InputFile file = openInputFile(path);
    const std::string where = "the log " + path;
    if (file.kind != InputKind::plain) {
        const std::string why = notAFileReason(file.kind);
        *err = why.empty() ? fileError(path, "cannot be read", file.error) : where + " " + why;
        return false;
    }
    std::string text, chunk(1 << 16, '\0'), line;
    for (ssize_t n = 0; (n = ::read(file.fd, chunk.data(), chunk.size())) > 0;)
        text.append(chunk, 0, static_cast<std::size_t>(n));
    ::close(file.fd);
    std::istringstream in(text);
    int number = 0, crlf = 0;
    bool known = false;
    BookColumns columns{};
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (!crlf) crlf = number;
        }
        if (number == 1) {
            known = line == headerLine() || line == kFirstHeader;
            if (!known) break;
            columns = bookColumns(csvFields(line));
            continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string> fields = csvFields(line);
        if (const std::string why = foreignRowReason(fields, columns); !why.empty()) {
            *err = "line " + std::to_string(number) + " of " + where;
            *err += " is not a row of this tool's log (" + why;
            *err += "); the books cannot be read past it. Mend or remove that line";
            return false;
        }
        addRowToBooks(fields, columns, RowPlace{.path = path, .line = number}, books);
    }
    if (number == 0) *err = where + " is empty";
    if (number > 0 && !known) *err = where + " has no header that this version knows (" + headerLine() + ")";
    if (crlf)
        books->notes.push_back(where + " has CR LF line ends, from line " + std::to_string(crlf) +
                               " (an editor or a spreadsheet?); they are read as line ends");
    return number > 0 && known;
}
