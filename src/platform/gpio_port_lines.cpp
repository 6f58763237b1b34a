/*
 * Presents two lines of a GPIO chip as the data and status registers of a parallel port. claim()
 * opens the chip, asks for both lines in one request and keeps only the request's descriptor,
 * which writeData() and readStatus() use until release() closes it. The descriptor also sits in a
 * table of atomic slots, where the signal clean-up finds it. parseGpioCable() and
 * inspectGpioChip() work without a claim.
 */
#include "platform/gpio_port_lines.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/signal_cleanup.h"

namespace {
constexpr std::string_view kActiveLow = ",active-low";
constexpr char kConsumer[] = "rv417k";
constexpr std::uint64_t kOutBit = 1, kInBit = 2;  // the lines' places in the request

// Takes one to four decimal digits, so the value is at most 9999 and cannot overflow. A sign, a
// space or an empty string is refused, and *out is then left alone.
bool parseOffset(std::string_view s, unsigned* out) {
    if (s.empty() || s.size() > 4) return false;
    unsigned n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    *out = n;
    return true;
}

const char* hintOf(PortFault f) {
    switch (f) {
        case PortFault::permission:
            return " (the user may not use the chip; `rv417k-image doctor` names the fix)";
        case PortFault::busy:
            return " (another program or a kernel driver holds a line; `rv417k-image doctor` names it)";
        case PortFault::noDriver:
            return " (the chip's driver has gone)";
        case PortFault::notAPort:
            return " (not a GPIO chip)";
        default:
            return "";
    }
}

// The line requests held at this moment, where a signal that ends the program finds them: the
// PC's line is put to rest and the lines given back before the program goes. Fixed slots: the
// handler may not allocate or lock.
std::array<std::atomic<int>, 4> gRequested{-1, -1, -1, -1};

void releaseRequestedLines() {
    for (auto& slot : gRequested) {
        // The exchange empties the slot before the descriptor is used, so a second run finds -1
        // and does not close the same number twice.
        const int fd = slot.exchange(-1);
        if (fd < 0) continue;
        gpio_v2_line_values rest{.bits = 0, .mask = kOutBit};
        (void)::ioctl(fd, GPIO_V2_LINE_SET_VALUES_IOCTL, &rest);
        ::close(fd);
    }
}

void rememberRequest(int fd) {
    addSignalCleanup(releaseRequestedLines);
    for (auto& slot : gRequested) {
        // A failed exchange writes the slot's content into `free`, so it has to start at -1 again
        // for each slot.
        int free = -1;
        if (slot.compare_exchange_strong(free, fd)) return;
    }
}

void forgetRequest(int fd) {
    for (auto& slot : gRequested) {
        int held = fd;
        // Clears only a slot that still holds this descriptor; if the clean-up has taken it
        // already, nothing matches and nothing changes.
        if (slot.compare_exchange_strong(held, -1)) return;
    }
}

void copyInto(std::string* to, const char* from, std::size_t size) {
    // The kernel's names are arrays of fixed size; strnlen stops at the array's end should no zero
    // come before it.
    to->assign(from, ::strnlen(from, size));
}

bool failWith(const std::string& what, int e, PortFault* fault, std::string* err) {
    *fault = portFaultOf(e);
    *err = what + ": " + std::strerror(e) + hintOf(*fault);
    return false;
}

/// The chip, open, with its facts in *info; -1 (and the fault and reason) when it cannot be used.
int openChip(const std::string& path, gpiochip_info* info, PortFault* fault, std::string* err) {
    const int chip = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (chip < 0) {
        failWith("cannot open " + path, errno, fault, err);
        return -1;
    }
    // This call also tells a chip from other files: something that opens but is no GPIO chip fails
    // here.
    if (::ioctl(chip, GPIO_GET_CHIPINFO_IOCTL, info) != 0) {
        // close() may change errno, so the error is kept first.
        const int e = errno;
        ::close(chip);
        failWith("cannot use " + path, e, fault, err);
        return -1;
    }
    return chip;
}
}  // namespace

// Reads from the right, so the path may itself hold colons. "/dev/gpiochip0:17:27,active-low"
// loses its suffix, then gives in = 27, out = 17 and the chip "/dev/gpiochip0". The parts gather
// in a local, so a refused text leaves *cable as it was.
bool parseGpioCable(std::string_view text, GpioCable* cable) {
    GpioCable c;
    if (text.ends_with(kActiveLow)) {
        c.activeLow = true;
        text.remove_suffix(kActiveLow.size());
    }
    const auto inColon = text.rfind(':');
    if (inColon == std::string_view::npos || !parseOffset(text.substr(inColon + 1), &c.in)) return false;
    text = text.substr(0, inColon);
    const auto outColon = text.rfind(':');
    if (outColon == std::string_view::npos || !parseOffset(text.substr(outColon + 1), &c.out)) return false;
    text = text.substr(0, outColon);
    // What is left must be a path, so a bare chip name without a slash is refused, as is one line
    // used for both directions.
    if (text.find('/') == std::string_view::npos || c.out == c.in) return false;
    c.chip = std::string(text);
    *cable = std::move(c);
    return true;
}

GpioPortLines::~GpioPortLines() {
    std::string ignored;
    release(&ignored);
}

bool GpioPortLines::fail(const std::string& what, int e, std::string* err) {
    return failWith(what, e, &fault_, err);
}

bool GpioPortLines::claim(std::string* err) {
    std::string ignored;
    // A request of our own that is still open would make the kernel report these lines as busy.
    release(&ignored);
    fault_ = PortFault::none;
    gpiochip_info info{};
    const int chip = openChip(cable_.chip, &info, &fault_, err);
    if (chip < 0) return false;

    const std::string lines = "lines " + std::to_string(cable_.out) + " and " + std::to_string(cable_.in);
    // Offsets count from 0: a chip with 54 lines has 0 to 53.
    if (cable_.out >= info.lines || cable_.in >= info.lines) {
        ::close(chip);
        fault_ = PortFault::noLine;
        *err = "cannot request " + lines + " of " + cable_.chip + ": the chip has lines 0 to " +
               std::to_string(info.lines - 1) + " only";
        return false;
    }

    // One request for both lines. Every line takes the input flags, and the output line
    // overrides them with its own and its first value: low, the PC line's rest level.
    const std::uint64_t low = cable_.activeLow ? GPIO_V2_LINE_FLAG_ACTIVE_LOW : 0;
    gpio_v2_line_request req{};
    // The order here fixes the bits used later: index 0 is bit 0 (kOutBit), index 1 is bit 1
    // (kInBit).
    req.offsets[0] = cable_.out;
    req.offsets[1] = cable_.in;
    req.num_lines = 2;
    std::memcpy(req.consumer, kConsumer, sizeof kConsumer);
    // The pager drives its line both ways: no pull of our own on it.
    req.config.flags = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_DISABLED | low;
    req.config.num_attrs = 2;
    req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
    // These flags replace the request's common flags for the output line, not add to them, so
    // active-low must be repeated or this line alone would lose its inversion.
    req.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT | low;
    req.config.attrs[0].mask = kOutBit;
    req.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
    // A logical value: with active-low set, 0 puts the wire at its high level.
    req.config.attrs[1].attr.values = 0;
    req.config.attrs[1].mask = kOutBit;
    const int rc = ::ioctl(chip, GPIO_V2_GET_LINE_IOCTL, &req);
    const int e = errno;
    ::close(chip);  // the request lives on without the chip's descriptor
    if (rc != 0) return fail("cannot request " + lines + " of " + cable_.chip, e, err);
    fd_ = req.fd;
    rememberRequest(fd_);
    return true;
}

bool GpioPortLines::release(std::string*) {
    if (fd_ < 0) return true;
    // Forgotten before it is closed: a signal in between would otherwise find a number that is
    // closed, or that another file has since been given.
    forgetRequest(fd_);
    ::close(fd_);
    fd_ = -1;
    return true;
}

void GpioPortLines::writeData(std::uint8_t value) {
    if (fd_ < 0) return;
    // Only the kDataPcLine bit of the byte reaches the wire; the mask keeps the input line out of
    // the call.
    gpio_v2_line_values v{.bits = (value & kDataPcLine) ? kOutBit : 0, .mask = kOutBit};
    (void)::ioctl(fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &v);
}

std::uint8_t GpioPortLines::readStatus() {
    gpio_v2_line_values v{.bits = 0, .mask = kInBit};
    // 0 stands for no reading, when nothing is claimed or the call fails. Otherwise a high input
    // gives 0xFF and a low one clears just kStatusPagerLine.
    if (fd_ < 0 || ::ioctl(fd_, GPIO_V2_LINE_GET_VALUES_IOCTL, &v) != 0) return 0;
    // The other bits as an idle parallel port shows them.
    return (v.bits & kInBit) ? 0xFF : static_cast<std::uint8_t>(0xFF & ~kStatusPagerLine);
}

PortDescription GpioPortLines::describe() const {
    return {.kind = PortKind::gpio,
            .device = cable_.chip,
            .lastFault = fault_,
            .outLine = cable_.out,
            .inLine = cable_.in};
}

// Asks about the lines without requesting them, so it also works while another program holds them.
bool inspectGpioChip(const GpioCable& cable, GpioChipFacts* facts, PortFault* fault, std::string* err) {
    gpiochip_info info{};
    const int chip = openChip(cable.chip, &info, fault, err);
    if (chip < 0) return false;
    copyInto(&facts->name, info.name, sizeof info.name);
    copyInto(&facts->label, info.label, sizeof info.label);
    facts->lines = info.lines;
    for (auto [offset, line] : {std::pair{cable.out, &facts->out}, std::pair{cable.in, &facts->in}}) {
        // A line the chip lacks, or whose query fails, keeps the facts the caller passed in, and
        // the result is still true.
        if (offset >= info.lines) continue;
        gpio_v2_line_info li{};
        li.offset = offset;
        if (::ioctl(chip, GPIO_V2_GET_LINEINFO_IOCTL, &li) != 0) continue;
        copyInto(&line->name, li.name, sizeof li.name);
        line->used = (li.flags & GPIO_V2_LINE_FLAG_USED) != 0;
        copyInto(&line->consumer, li.consumer, sizeof li.consumer);
    }
    ::close(chip);
    return true;
}
