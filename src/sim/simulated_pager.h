#pragma once
// The firmware side of the cable: a pager that answers the handshake, clocks its EEPROM
// out on the PC line's edges, takes a write paced by its own acknowledge pulses and checks
// the checksum before it keeps what it received. It has no thread and no clock of its own:
// every call brings the time, and the pager catches up to it before it answers.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int kPagerEepromSize = 256;
using PagerEeprom = std::array<std::uint8_t, kPagerEepromSize>;

enum class PagerFault : std::uint8_t {
    none,
    noAnswer,  ///< the line stays low
    noWake,    ///< never answers Connect
    stopAck,   ///< stops acknowledging after a number of data bits of a write
    noRetain,  ///< acknowledges a write and keeps nothing of it
    keepTail,  ///< a write leaves 0xEF..0xFE as they were and stores their checksum in 0xFF
};

/// A fault by name: noanswer, nowake, stopack=N, noretain or keeptail.
bool parsePagerFault(std::string_view text, PagerFault* fault, int* stopAckBits);

/// The pager's response times in nanoseconds, measured from the PC edge (or from the end
/// of the pager's previous pulse where the pager paces itself). All of them lie well
/// inside the shortest budget of their step at the highest link speed.
struct PagerTiming {
    std::int64_t wake = 2'000'000;             ///< Connect: PC high -> line low
    std::int64_t sync = 40'000;                ///< PC low -> line high
    std::int64_t pulseLead = 40'000;           ///< PC edge -> control pulse starts
    std::int64_t pulseWidth = 200'000;         ///< the control pulses and the check pulse
    std::int64_t ackWidth = 200'000;           ///< the pulse that acknowledges a data bit of a write
    std::int64_t thirdPulseDelay = 3'000'000;  ///< second pulse over -> third pulse (PC line sampled)
    std::int64_t bitLatency = 20'000;          ///< read: PC high -> next bit on the line
    std::int64_t readEndIdle = 60'000;         ///< read: last PC low -> line back high
    std::int64_t writeSettle = 150'000;        ///< write: pulse over -> PC line sampled, next pulse
    std::int64_t byteExtra = 400'000;          ///< write: added after every eighth bit (EEPROM cell write)
    std::int64_t checkDelay = 5'000'000;       ///< write: last pulse over -> checksum tested, ack pulse
    std::int64_t watchdog = 250'000'000;       ///< PC silent this long mid-transfer: back to idle
};

/// What the pager saw and did, for tests and measurements.
struct PagerEdge {
    std::int64_t t;
    bool high;
};

class SimulatedPager {
  public:
    enum class Phase : std::uint8_t {
        idle,
        wakePending,
        awake,     ///< line low, waiting for the PC's falling edge
        control1,  ///< waiting for the PC's rising edge
        control2,  ///< waiting for the PC's falling edge
        control3,  ///< the pager's own third pulse is due
        readData,
        writeData,
        writeCheck,
    };

    explicit SimulatedPager(PagerFault fault = PagerFault::none, int stopAckBits = 0);

    /// The PC drives its line (bit 1 of the data register) at time t.
    void pcLine(std::int64_t t, bool high);
    /// The pager's line at time t.
    bool pagerLine(std::int64_t t);

    PagerEeprom eeprom{};
    PagerTiming timing;
    /// Set when a complete write has been kept; the owner stores the EEPROM and clears it.
    bool eepromChanged = false;

    Phase phase() const { return phase_; }
    PagerFault fault() const { return fault_; }
    int stopAckBits() const { return stopAckBits_; }
    /// Changes the fault from the next transfer on (a pager swapped on the cable).
    void setFault(PagerFault fault, int stopAckBits = 0) {
        fault_ = fault;
        stopAckBits_ = stopAckBits;
        if (phase_ == Phase::idle) line_ = fault != PagerFault::noAnswer;
    }
    int completedWrites() const { return completedWrites_; }
    int completedReads() const { return completedReads_; }

    /// Keeps every PC edge and every change of the pager's own line (capacity reserved up
    /// front, so recording allocates nothing during a run).
    void recordHistory(std::size_t capacity);
    const std::vector<PagerEdge>& pcEdges() const { return pcEdges_; }
    const std::vector<PagerEdge>& lineChanges() const { return lineChanges_; }
    void clearHistory();

  private:
    enum class Action : std::uint8_t { lineLow, lineHigh, putBit, thirdPulse, sampleBit, check, toIdle };
    struct Timed {
        std::int64_t t;
        Action action;
    };

    void advance(std::int64_t t);
    void run(const Timed& a);
    void schedule(std::int64_t t, Action a);
    /// A low pulse of the pager's line from start; returns the time it ends.
    std::int64_t pulse(std::int64_t start, std::int64_t width);
    void setLine(std::int64_t t, bool high);
    void toIdle(std::int64_t t);
    void keepWrite();

    PagerFault fault_;
    int stopAckBits_;
    Phase phase_ = Phase::idle;
    bool line_;
    bool pc_ = false;
    std::int64_t lastActivity_ = 0;  ///< last PC edge or own action, for the watchdog
    std::array<Timed, 4> queue_{};
    int queued_ = 0;
    int bit_ = 0;  ///< data bits sent or received in this transfer
    PagerEeprom received_{};
    int completedWrites_ = 0, completedReads_ = 0;
    bool recording_ = false;
    std::vector<PagerEdge> pcEdges_, lineChanges_;
};
