#pragma once
// Two lines of a GPIO chip through the Linux GPIO character device (the v2 interface), for a
// machine without a parallel port: a Raspberry Pi, or a USB GPIO adapter with a kernel
// driver. One line drives the pager's input as bit 1 of the data register does, the other
// reads the pager's output as bit 6 of the status register.

#include <string>
#include <string_view>

#include "platform/port_lines.h"

/// Where the cable is: the chip, the line to the pager, the line from it.
struct GpioCable {
    std::string chip;
    unsigned out = 0, in = 0;
    /// Both lines inverted (a transistor stage on each wire): low is high.
    bool activeLow = false;
};

/// Parses the part of "gpio:/dev/gpiochipN:OUT:IN[,active-low]" after "gpio:".
bool parseGpioCable(std::string_view text, GpioCable* cable);

/// What the chip says of itself and of the cable's two lines.
struct GpioLineFacts {
    std::string name;
    bool used = false;
    std::string consumer;  ///< who holds it, when used
};
struct GpioChipFacts {
    std::string name, label;
    unsigned lines = 0;
    GpioLineFacts out, in;  ///< valid only when the chip has the line
};

/// Opens the cable's chip and asks it about itself and the two lines. False with the reason,
/// and in *fault why the chip cannot be used.
bool inspectGpioChip(const GpioCable& cable, GpioChipFacts* facts, PortFault* fault, std::string* err);

class GpioPortLines : public PortLines {
  public:
    explicit GpioPortLines(GpioCable cable) : cable_(std::move(cable)) {}
    ~GpioPortLines() override;

    /// Requests both lines in one request: the output low, the input with its bias off.
    bool claim(std::string* err) override;
    bool release(std::string* err) override;
    void writeData(std::uint8_t value) override;
    std::uint8_t readStatus() override;
    PortDescription describe() const override;

    const GpioCable& cable() const { return cable_; }
    /// Why the last claim failed; none after a claim that worked.
    PortFault lastFault() const { return fault_; }

  private:
    bool fail(const std::string& what, int e, std::string* err);

    GpioCable cable_;
    int fd_ = -1;  ///< the line request
    PortFault fault_ = PortFault::none;
};
