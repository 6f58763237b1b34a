#pragma once
// A real parallel port through the Linux ppdev driver (/dev/parportN).

#include <string>

struct stat;

#include "platform/port_lines.h"

/// The character-device major number of ppdev's nodes.
constexpr unsigned kPpdevMajor = 99;

/// Whether the path names a ppdev device node: only such a node stands for a parallel port,
/// and only it has an I/O address to show.
bool isPpdevNode(const std::string& device);
/// The same of a node already looked at with stat.
bool isPpdevNode(const struct stat& node);

class PpdevPortLines : public PortLines {
  public:
    explicit PpdevPortLines(std::string device) : device_(std::move(device)) {}
    ~PpdevPortLines() override;

    /// Opens the device and claims the port, exclusively where the kernel allows it.
    bool claim(std::string* err) override;
    bool release(std::string* err) override;
    void writeData(std::uint8_t value) override;
    std::uint8_t readStatus() override;
    PortDescription describe() const override;

    const std::string& device() const { return device_; }
    /// Why the last claim failed; none after a claim that worked.
    PortFault lastFault() const { return fault_; }
    /// The last claim had to share the port with another driver registered on it.
    bool sharedClaim() const { return shared_; }

  private:
    bool fail(const char* what, int e, std::string* err);
    void close();

    std::string device_;
    int fd_ = -1;
    PortFault fault_ = PortFault::none;
    bool shared_ = false;
};
