/*
 * Splits a log's text into rows with one regular expression and reports what does not fit through
 * ADD_FAILURE, so the test goes on; the second function masks the times inside the fields the
 * first one returns.
 */
#include "image_tool/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

std::vector<LogLine> logLines(const std::string& text) {
    std::vector<LogLine> rows;
    if (!text.empty() && text.back() != '\n')
        ADD_FAILURE() << "the log does not end with a line break:\n" << text;
    const std::size_t headerEnd = text.find('\n');
    if (text.substr(0, headerEnd) != kLogHeader) {
        ADD_FAILURE() << "the log does not begin with the header:\n" << text;
        return rows;
    }
    // The time, the run id (the run's start, its process, a few random bits) and the version.
    static const std::regex row(
        R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00),(\d{8}T\d{6}Z-\d+-[0-9a-f]{4}),(.*),([0-9][0-9A-Za-z.+~-]*))");
    for (std::size_t at = headerEnd + 1; at < text.size();) {
        // For a last line without a break, find gives npos; min makes it the text's size, and the
        // loop ends after that line.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        std::smatch m;
        // The version group admits no comma, so the greedy group before it takes the commas
        // between the run id and the row's last comma.
        if (!std::regex_match(line, m, row)) {
            ADD_FAILURE() << "a row of the log does not fit the pattern: " << line;
            continue;
        }
        rows.push_back({m[1], m[2], m[3], m[4]});
    }
    return rows;
}

std::vector<std::string> logFields(const std::string& text) {
    static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)");
    std::vector<std::string> out;
    for (const LogLine& line : logLines(text)) out.push_back(std::regex_replace(line.fields, time, "<time>"));
    return out;
}
