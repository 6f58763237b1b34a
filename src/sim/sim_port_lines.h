#pragma once
// A parallel port with the simulated pager on its cable.

#include <string>

#include "platform/link_clock.h"
#include "platform/port_lines.h"
#include "sim/simulated_pager.h"

class SimPortLines : public PortLines {
  public:
    /// An empty path keeps the EEPROM in memory only.
    SimPortLines(LinkClock* clock, PagerFault fault, int stopAckBits, std::string path);

    ~SimPortLines() override;
    SimPortLines(const SimPortLines&) = delete;
    SimPortLines& operator=(const SimPortLines&) = delete;

    /// Locks the EEPROM file for the run, as a port's claim is exclusive (another program's
    /// run on the same file fails at once), and loads it (creating it when missing), so that
    /// a file changed between runs is what the pager holds.
    bool claim(std::string* err) override;
    /// Stores the EEPROM after a run that completed a write, then unlocks the file.
    bool release(std::string* err) override;
    void writeData(std::uint8_t value) override;
    /// Bit 6 is the pager's line; the other bits are set, as an idle port shows them.
    std::uint8_t readStatus() override;
    PortDescription describe() const override { return {.kind = PortKind::simulated, .device = path_}; }

    SimulatedPager& pager() { return pager_; }
    const std::string& path() const { return path_; }

  private:
    LinkClock* clock_;
    SimulatedPager pager_;
    std::string path_;
    int lock_ = -1;  ///< the EEPROM file, locked while a run has claimed the port
};
