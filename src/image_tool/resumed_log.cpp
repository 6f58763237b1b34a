/*
 * Tells whether a log's last issuing row fits the series about to carry on from it.
 * otherSeriesOfLog compares the slot first, then, where the image can tell, has sentImageOfFile
 * rebuild what that pager would have been sent and compare hashes.
 */
#include "image_tool/resumed_log.h"

#include "image_tool/series_positions.h"
#include "image_tool/sha256.h"
#include "settings/number_text.h"
#include "settings/text_parse.h"

bool sentImageOfFile(const std::string& sha256, const CodeplugImage& file, int map, int slot,
                     std::uint32_t capCode, std::uint32_t serial) {
    if (sha256Hex(file.bytes) == sha256) return true;
    CodeplugImage sent = file;
    // Works on a copy, so the series' file keeps its own cap code and serial number.
    writeCapCodeAddress(sent, map, slot, capCode);
    writeSerialNumber(sent, serial);
    // Byte 0xCA is the pager's own, which the log does not keep: each of its values is tried.
    for (int pagerOwned = 0; pagerOwned < 256; ++pagerOwned) {
        sent[kOffPagerOwned] = static_cast<std::uint8_t>(pagerOwned);
        // The checksum is set after the byte it covers, once per try, or no hash could match.
        sent[kOffChecksum] = ImageChecksum(sent);
        if (sha256Hex(sent.bytes) == sha256) return true;
    }
    return false;
}

std::string otherSeriesOfLog(const SeriesBooks& books, const ResumedSeries& series) {
    if (!books.lastCapCode) return {};
    const std::string row = "line " + std::to_string(books.lastLine) + " of the log " + books.lastLog;
    const std::string slot = slotText(series.map, series.slot);
    if (!books.lastSlot.empty() && books.lastSlot != slot)
        return row + ", the last that issued a cap code (" + sevenDigits(*books.lastCapCode) +
               "), is of slot " + books.lastSlot + ", not of " + slot;
    std::uint32_t serial = 0;
    // With several slots or a row list more than one cap code differs between pagers, so a hash
    // that does not match would prove nothing.
    if (!series.oneSlot || books.lastImageSha256.empty() || !parseUnsigned(books.lastSerial, &serial))
        return {};
    if (sentImageOfFile(books.lastImageSha256, series.file, series.map, series.slot, *books.lastCapCode,
                        serial))
        return {};
    return row + ", the last that issued a cap code (" + sevenDigits(*books.lastCapCode) +
           "), sent its pager another image than this series' file with that cap code";
}
