#pragma once
// A real parallel port through the Linux ppdev driver (/dev/parportN).

#include <string>

#include "platform/port_lines.h"

class PpdevPortLines : public PortLines {
  public:
    explicit PpdevPortLines(std::string device) : device_(std::move(device)) {}
    ~PpdevPortLines() override;

    /// Opens the device and claims the port, exclusively where the kernel allows it.
    bool claim(std::string* err) override;
    bool release(std::string* err) override;
    void writeData(std::uint8_t value) override;
    std::uint8_t readStatus() override;

    const std::string& device() const { return device_; }

  private:
    void close();

    std::string device_;
    int fd_ = -1;
};
