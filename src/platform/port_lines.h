#pragma once
// The two registers of a parallel port as the link drives them, and what a backend tells of
// itself when asked.

#include <cerrno>
#include <cstdint>
#include <string>

// The cable: the PC drives bit 1 of the data register, the pager answers on bit 6 of the
// status register. Between runs, and when a run ends, the data register rests with the PC's
// line low and every other bit high.
constexpr std::uint8_t kDataPcLine = 0x02;
constexpr std::uint8_t kDataRest = 0xFD;
constexpr std::uint8_t kDataPcHigh = kDataRest | kDataPcLine;
constexpr std::uint8_t kStatusPagerLine = 0x40;

/// The kinds of backend behind a port; `other` for a backend that tells nothing of itself.
enum class PortKind : std::uint8_t { other, ppdev, gpio, simulated };

/// Why a device backend could not take its port, so that a caller can name the fix.
enum class PortFault : std::uint8_t {
    none,
    missing,     ///< no such device node
    permission,  ///< this user may not open it
    busy,        ///< another driver or program holds the port or the lines
    noDriver,    ///< the node is there, the driver or the port behind it is not
    notAPort,    ///< the file answers none of the backend's requests
    noLine,      ///< the device has no such line
    other,
};

/// A backend's account of itself, so that a diagnosis can look at the device behind a port
/// and name the fix for a failed claim without knowing the backend's type.
struct PortDescription {
    PortKind kind = PortKind::other;
    std::string device;  ///< what it opens: ppdev device, GPIO chip, pager file ("": nothing)
    PortFault lastFault = PortFault::none;  ///< why the last claim failed
    bool sharedClaim = false;               ///< the last claim shared the port with another driver
    unsigned outLine = 0, inLine = 0;       ///< the GPIO cable's lines to and from the pager
};

struct PortLines {
    virtual ~PortLines() = default;
    /// Takes the port for one link run (or one rest-level write). On failure the reason is
    /// written to err and the port is not to be used until the next claim.
    virtual bool claim(std::string* err) = 0;
    /// Gives the port back after the run. False, with the reason in err, when something
    /// the run left behind could not be finished (a simulated pager's file not stored).
    virtual bool release(std::string* err) = 0;
    virtual void writeData(std::uint8_t value) = 0;
    virtual std::uint8_t readStatus() = 0;
    /// What stands behind the port, as the backend itself tells it.
    virtual PortDescription describe() const { return {}; }
};

/// The fault a device backend's failing call names by its errno (a backend may read some
/// errors its own way first).
constexpr PortFault portFaultOf(int error) {
    switch (error) {
        case ENOENT:
            return PortFault::missing;
        case EACCES:
        case EPERM:
            return PortFault::permission;
        case EBUSY:
            return PortFault::busy;
        case ENODEV:
        case ENXIO:
            return PortFault::noDriver;
        case ENOTTY:
            return PortFault::notAPort;
        default:
            return PortFault::other;
    }
}
