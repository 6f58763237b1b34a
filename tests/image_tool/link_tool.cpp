/*
 * Turns the text of a CSV log into one map per data row, keyed by the names in its first line;
 * empty text gives no rows.
 */
#include "image_tool/link_tool.h"

#include "image_tool/batch_log.h"

std::vector<std::map<std::string, std::string>> logRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::map<std::string, std::string>> rows;
    if (!std::getline(in, line)) return rows;
    const std::vector<std::string> header = csvFields(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = csvFields(line);
        std::map<std::string, std::string> row;
        // A row shorter than the header is filled with empty strings, and surplus fields are
        // dropped.
        for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = i < fields.size() ? fields[i] : "";
        rows.push_back(row);
    }
    return rows;
}
