#pragma once
// The CSV log as a test expects its text, read without the tool's own CSV reader: the header
// line exactly, and each row taken apart only where the fields that change from run to run
// stand (the time and the run id first, the tool version last), each held to its pattern, so
// that the fields between them are compared exactly as they were written.

#include <string>
#include <string_view>
#include <vector>

/// The header line of this version's log.
inline constexpr std::string_view kLogHeader =
    "time,run_id,attempt,serial_number,slot,cap_code,image_file,image_sha256,backup_file,result,stage,"
    "reason,tool_version";

/// One row of the log.
struct LogLine {
    std::string time;    ///< 2026-05-01T09:14:03+00:00
    std::string runId;   ///< 20260501T091403Z-4242-beef: the start of the run, its process, a few random bits
    std::string fields;  ///< attempt to reason, as written: "1,0000011,1:A1,0500000,..."
    std::string toolVersion;  ///< as the package's changelog spells it
};

/// The rows of a log's text. A first line other than kLogHeader, a row that does not fit the
/// pattern (it is left out) or a text that does not end with a line break is a test failure.
std::vector<LogLine> logLines(const std::string& text);

/// The fields from attempt to reason of each row, as written, but for a time within them (a
/// reason may quote when a pager was programmed), which reads "<time>".
std::vector<std::string> logFields(const std::string& text);
