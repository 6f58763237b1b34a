#include "sim/sim_port_lines.h"

#include <utility>

#include "sim/pager_file.h"

SimPortLines::SimPortLines(LinkClock* clock, PagerFault fault, int stopAckBits, std::string path)
    : clock_(clock), pager_(fault, stopAckBits), path_(std::move(path)) {}

bool SimPortLines::claim(std::string* err) {
    if (path_.empty()) return true;
    return loadPagerFile(path_, &pager_.eeprom, err);
}

bool SimPortLines::release(std::string* err) {
    if (!pager_.eepromChanged) return true;
    pager_.eepromChanged = false;
    return path_.empty() || storePagerFile(path_, pager_.eeprom, err);
}

void SimPortLines::writeData(std::uint8_t value) {
    pager_.pcLine(clock_->now(), (value & 0x02) != 0);
}

std::uint8_t SimPortLines::readStatus() {
    return pager_.pagerLine(clock_->now()) ? 0xFF : 0xBF;
}
