/*
 * Plays the pager as a state machine driven by the times its caller passes in. pcLine and
 * pagerLine first let advance run the queued actions that are due; pcLine then turns a new edge
 * into a phase change and more queued actions. After the wake, a falling, a rising and a falling
 * edge lead to the third pulse, where the PC line picks a read, clocked by PC edges, or a write,
 * which the pager samples at its own pace. Calls should come in time order, since an action once
 * run is not undone.
 */
#include "sim/simulated_pager.h"

#include <array>

#include "codeplug/codeplug_image.h"
#include "sim/factory_eeprom.h"

namespace {
// 2048 bits; bit_ counts from 0 up to this in either direction.
constexpr int kDataBits = kPagerEepromSize * 8;
// The tail that keepTail leaves as it was: the bytes the read-back after a write does not compare.
constexpr int kTailFirst = kLastComparedByte + 1, kChecksumByte = kOffChecksum;
static_assert(kPagerEepromSize == kImageSize);

struct FaultName {
    std::string_view name;
    PagerFault fault;
};
constexpr std::array kFaults{
    FaultName{"noanswer", PagerFault::noAnswer}, FaultName{"nowake", PagerFault::noWake},
    FaultName{"stopack", PagerFault::stopAck},   FaultName{"noretain", PagerFault::noRetain},
    FaultName{"keeptail", PagerFault::keepTail},
};

// Takes one to four decimal digits, so 9999 at most and no overflow; anything else gives false and
// leaves *out alone.
bool parseCount(std::string_view s, int* out) {
    if (s.empty() || s.size() > 4) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return true;
}
}  // namespace

// "stopack=12" splits into the kind "stopack" and the argument "12"; a bare "stopack" fails on the
// empty count. The fault is already set when a bad count is refused.
bool parsePagerFault(std::string_view text, PagerFault* fault, int* stopAckBits) {
    std::string_view kind = text, arg;
    if (const auto eq = text.find('='); eq != std::string_view::npos) {
        kind = text.substr(0, eq);
        arg = text.substr(eq + 1);
    }
    for (const auto& f : kFaults) {
        if (f.name != kind) continue;
        *fault = f.fault;
        if (f.fault == PagerFault::stopAck) return parseCount(arg, stopAckBits);
        // Comparing sizes also refuses a bare '=': "nowake=" has an empty argument, but its kind
        // is 6 characters of 7.
        return arg.empty() && kind.size() == text.size();
    }
    return false;
}

SimulatedPager::SimulatedPager(PagerFault fault, int stopAckBits)
    : eeprom(factoryEeprom()),
      fault_(fault),
      stopAckBits_(stopAckBits),
      line_(fault != PagerFault::noAnswer) {}

void SimulatedPager::recordHistory(std::size_t capacity) {
    recording_ = true;
    // Touched now, so that recording takes no page fault during a run.
    pcEdges_.resize(capacity);
    // clear keeps the capacity, which is the limit up to which edges are recorded later.
    pcEdges_.clear();
    lineChanges_.resize(capacity);
    lineChanges_.clear();
}

void SimulatedPager::clearHistory() {
    pcEdges_.clear();
    lineChanges_.clear();
}

// Keeps the queue sorted by time: with 10 and 30 queued, a new 20 moves 30 up one slot. Equal
// times stay in the order they were scheduled.
void SimulatedPager::schedule(std::int64_t t, Action a) {
    // The firmware does one thing at a time: an edge that comes while it is busy is missed.
    if (queued_ == static_cast<int>(queue_.size())) return;
    int i = queued_++;
    for (; i > 0 && queue_[static_cast<std::size_t>(i - 1)].t > t; --i)
        queue_[static_cast<std::size_t>(i)] = queue_[static_cast<std::size_t>(i - 1)];
    queue_[static_cast<std::size_t>(i)] = {t, a};
}

std::int64_t SimulatedPager::pulse(std::int64_t start, std::int64_t width) {
    schedule(start, Action::lineLow);
    schedule(start + width, Action::lineHigh);
    return start + width;
}

void SimulatedPager::setLine(std::int64_t t, bool high) {
    if (high == line_) return;
    line_ = high;
    if (recording_ && lineChanges_.size() < lineChanges_.capacity()) lineChanges_.push_back({t, high});
}

// Emptying the queue keeps late pulses of an abandoned transfer out of the next one.
void SimulatedPager::toIdle(std::int64_t t) {
    phase_ = Phase::idle;
    queued_ = 0;
    bit_ = 0;
    setLine(t, fault_ != PagerFault::noAnswer);
}

// Runs the due actions at their own times, however late the call comes; one may queue another that
// is due too, so the head is tested afresh. The watchdog counts only with an empty queue and dates
// the reset at its expiry: last activity at 0 and a call at 300 ms give idle from 250 ms.
void SimulatedPager::advance(std::int64_t t) {
    while (queued_ > 0 && queue_[0].t <= t) {
        const Timed a = queue_[0];
        for (int i = 1; i < queued_; ++i)
            queue_[static_cast<std::size_t>(i - 1)] = queue_[static_cast<std::size_t>(i)];
        // Removed before it runs, to make room: a pulse and its follow-up take three of the four
        // slots.
        --queued_;
        lastActivity_ = a.t;
        run(a);
    }
    // A PC that gave up half-way (a failed run) leaves the pager waiting; it goes back to
    // idle so that the next run finds it ready.
    if (phase_ != Phase::idle && queued_ == 0 && t - lastActivity_ > timing.watchdog)
        toIdle(lastActivity_ + timing.watchdog);
}

void SimulatedPager::run(const Timed& a) {
    switch (a.action) {
        case Action::lineLow:
            setLine(a.t, false);
            if (phase_ == Phase::wakePending) phase_ = Phase::awake;
            break;
        case Action::lineHigh:
            setLine(a.t, true);
            break;
        case Action::putBit: {
            // Top bit first: bit 10 is in byte 1 with shift 5.
            const int byte = bit_ / 8, shift = 7 - bit_ % 8;
            setLine(a.t, (eeprom[static_cast<std::size_t>(byte)] >> shift & 1) != 0);
            ++bit_;
            break;
        }
        case Action::thirdPulse: {
            // The PC line at the third control pulse tells a write (high) from a read (low).
            const std::int64_t end = pulse(a.t, timing.pulseWidth);
            bit_ = 0;
            if (pc_) {
                phase_ = Phase::writeData;
                schedule(end + timing.writeSettle, Action::sampleBit);
            } else {
                phase_ = Phase::readData;
            }
            break;
        }
        case Action::sampleBit: {
            // With neither pulse nor next sample queued, the pager stays silent until the watchdog
            // resets it. A count of 0 leaves even the first bit unacknowledged.
            if (fault_ == PagerFault::stopAck && bit_ >= stopAckBits_) break;
            const std::size_t byte = static_cast<std::size_t>(bit_ / 8);
            // Eight shifts push out the byte's old content, so received_ needs no clearing between
            // writes.
            received_[byte] = static_cast<std::uint8_t>(received_[byte] << 1 | (pc_ ? 0 : 1));  // low is 1
            ++bit_;
            const std::int64_t end = pulse(a.t, timing.ackWidth);
            if (bit_ == kDataBits) {
                phase_ = Phase::writeCheck;
                schedule(end + timing.checkDelay, Action::check);
            } else {
                // bit_ is already counted up, so after bits 8, 16 and so on the next sample comes
                // 550 µs after the pulse instead of 150.
                schedule(end + timing.writeSettle + (bit_ % 8 == 0 ? timing.byteExtra : 0),
                         Action::sampleBit);
            }
            break;
        }
        case Action::check:
            // Only an image that carries its own checksum is kept and acknowledged.
            phase_ = Phase::idle;
            bit_ = 0;
            // A wrong checksum gets no pulse and leaves the EEPROM as it was; noRetain still
            // pulses.
            if (ImageChecksum(received_) == received_[kChecksumByte]) {
                keepWrite();
                pulse(a.t, timing.pulseWidth);
            }
            break;
        case Action::toIdle:
            toIdle(a.t);
            break;
    }
}

void SimulatedPager::keepWrite() {
    ++completedWrites_;
    switch (fault_) {
        case PagerFault::noRetain:
            return;
        case PagerFault::keepTail:
            for (int i = 0; i < kTailFirst; ++i)
                eeprom[static_cast<std::size_t>(i)] = received_[static_cast<std::size_t>(i)];
            // Computed after the copy, over new bytes and old tail together, so that the mixed
            // image still carries a valid checksum.
            eeprom[kChecksumByte] = ImageChecksum(eeprom);
            break;
        default:
            eeprom = received_;
            break;
    }
    eepromChanged = true;
}

void SimulatedPager::pcLine(std::int64_t t, bool high) {
    // Must come before pc_ changes: a sample due before this edge has to see the old level.
    advance(t);
    if (high == pc_) return;
    pc_ = high;
    lastActivity_ = t;
    if (recording_ && pcEdges_.size() < pcEdges_.capacity()) pcEdges_.push_back({t, high});
    if (fault_ == PagerFault::noAnswer) return;
    switch (phase_) {
        case Phase::idle:
            if (high && fault_ != PagerFault::noWake) {
                phase_ = Phase::wakePending;
                schedule(t + timing.wake, Action::lineLow);
            }
            break;
        case Phase::awake:
            if (!high) {
                phase_ = Phase::control1;
                schedule(t + timing.sync, Action::lineHigh);
            }
            break;
        case Phase::control1:
            if (high) {
                phase_ = Phase::control2;
                pulse(t + timing.pulseLead, timing.pulseWidth);
            }
            break;
        case Phase::control2:
            if (!high) {
                phase_ = Phase::control3;
                const std::int64_t end = pulse(t + timing.pulseLead, timing.pulseWidth);
                schedule(end + timing.thirdPulseDelay, Action::thirdPulse);
            }
            break;
        case Phase::readData:
            // A rising edge asks for one bit. Falling edges are ignored until all 2048 are out;
            // the next one then ends the read.
            if (high && bit_ < kDataBits) {
                schedule(t + timing.bitLatency, Action::putBit);
            } else if (!high && bit_ == kDataBits) {
                ++completedReads_;
                schedule(t + timing.readEndIdle, Action::toIdle);
            }
            break;
        default:
            break;  // the pager is pacing itself, or waiting for its own answer to go out
    }
}

bool SimulatedPager::pagerLine(std::int64_t t) {
    // Polling the line is thus enough to carry a write's paced steps forward.
    advance(t);
    return line_;
}
