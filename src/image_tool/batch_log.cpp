#include "image_tool/batch_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>

#include "charset/control_escape.h"
#include "image_tool/tool_version.h"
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

std::string fileError(const std::string& path, const std::string& what) {
    return "the log " + path + " " + what + ": " + std::strerror(errno);
}

// Whether a row's result puts its cap code on the pager: a held signal lets a write end, so
// an interrupted write may well have done so too.
bool issuesCapCode(const std::string& result) {
    return result == "written" || result == "interrupted";
}

// Where the columns that the books take stand in a log's header (this version's names or the
// first version's); -1 for one it lacks.
struct BookColumns {
    int time, serial, capCode, result, slot;
};

BookColumns bookColumns(const std::vector<std::string>& header) {
    const auto column = [&](std::string_view name, std::string_view firstName) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name || header[i] == firstName) return static_cast<int>(i);
        return -1;
    };
    return {column("time", "time"), column("serial_number", "serial number"), column("cap_code", "cap code"),
            column("result", "result"), column("slot", "")};
}

// A row's field in a column; empty when the row is short or the header lacks the column.
std::string fieldAt(const std::vector<std::string>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return {};
    return fields[static_cast<std::size_t>(column)];
}

// The first version wrote "written" for a pager done; it had no other word for it.
void addRowToBooks(const std::vector<std::string>& fields, const BookColumns& c, SeriesBooks* books) {
    if (!issuesCapCode(fieldAt(fields, c.result))) return;
    const SeriesBooks::Entry entry{fieldAt(fields, c.serial), fieldAt(fields, c.capCode),
                                   fieldAt(fields, c.time)};
    if (!entry.serial.empty()) books->programmed[entry.serial] = entry;
    std::uint32_t code = 0;
    if (parseUnsigned(entry.capCode, &code)) {
        books->issued[code] = entry;
        books->lastCapCode = code;
        books->lastSlot = fieldAt(fields, c.slot);
    }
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
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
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
        const std::string line = header + "\n";
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            *err = fileError(path, "cannot be written");
            ::close(fd);
            return false;
        }
    } else {
        std::string first(header.size() + 1, '\0');
        const ssize_t n = ::pread(fd, first.data(), first.size(), 0);
        first.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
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
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + csvField(f);
    return line + "\n";
}

bool BatchLog::append(const LogRow& row, std::string* err) {
    const std::string line = rowText(row);
    // One write per row: appends of whole rows, never interleaved with another program's.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fdatasync(fd_) != 0) {
        *err = fileError(path_, "cannot be written");
        return false;
    }
    return true;
}

bool readBooksFromLog(const std::string& path, SeriesBooks* books, std::string* err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = fileError(path, "cannot be read");
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) {
        *err = "the log " + path + " is empty";
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != headerLine() && line != kFirstHeader) {
        *err = "the log " + path + " has no header that this version knows (" + headerLine() + ")";
        return false;
    }
    const BookColumns columns = bookColumns(csvFields(line));
    while (std::getline(in, line)) addRowToBooks(csvFields(line), columns, books);
    return true;
}
