/*
 * Turns timer divisors into tone events on an input device, or into terminal bells where no device
 * takes them. openSpeaker tries the fixed path, then numbered event devices, and falls back to the
 * bell last. A sounding tone's descriptor is kept in one process-wide atomic, which the signal
 * cleanup reads to silence it.
 */
#include "platform/linux_speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/signal_cleanup.h"
#include "platform/terminal.h"
#include "platform/timer_clock.h"

namespace {
constexpr const char* kPcSpeakerDevice = "/dev/input/by-path/platform-pcspkr-event-spkr";
constexpr int kEventDevicesScanned = 32;

void sendTone(int fd, int hz) {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = hz;
    (void)!::write(fd, &ev, sizeof ev);
}

// The device of a tone that is sounding now: the speaker keeps sounding after the program has
// gone, so a signal that ends the program stops it first.
std::atomic<int> gSoundingFd{-1};

// The exchange takes the descriptor out, so a second call finds -1 and writes nothing.
void silenceFromSignal() {
    const int fd = gSoundingFd.exchange(-1);
    if (fd >= 0) sendTone(fd, 0);
}

class InputSpeaker : public Speaker {
  public:
    explicit InputSpeaker(int fd) : fd_(fd) { addSignalCleanup(silenceFromSignal); }
    ~InputSpeaker() override {
        // Must precede the close: it also clears gSoundingFd, which would otherwise still name a
        // closed descriptor.
        toneOff();
        ::close(fd_);
    }
    void toneOn(std::uint16_t divisor) override {
        // Divisor 0 gives 0 Hz, which stops the tone instead of dividing by zero.
        const int hz = divisor ? static_cast<int>(kTimerClockHz / divisor) : 0;
        sendTone(fd_, hz);
        gSoundingFd = hz != 0 ? fd_ : -1;
    }
    void toneOff() override {
        gSoundingFd = -1;
        sendTone(fd_, 0);
    }

  private:
    int fd_;
};

class BellSpeaker : public Speaker {
  public:
    explicit BellSpeaker(Terminal& t) : terminal_(t) {}
    void toneOn(std::uint16_t) override { terminal_.beep(); }
    void toneOff() override {}

  private:
    Terminal& terminal_;
};

bool playsTones(int fd) {
    std::array<unsigned long, 1> snd{};
    if (::ioctl(fd, EVIOCGBIT(EV_SND, sizeof snd), snd.data()) < 0) return false;
    // SND_TONE is bit 2: a mask of 6 (bell and tone) gives 1, a mask of 2 (bell alone) gives 0.
    return (snd[0] >> SND_TONE & 1) != 0;
}
}  // namespace

std::unique_ptr<Speaker> openInputSpeaker(const std::string& device) {
    const int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    if (!playsTones(fd)) {
        ::close(fd);
        return nullptr;
    }
    return adoptInputSpeaker(fd);
}

std::unique_ptr<Speaker> adoptInputSpeaker(int fd) {
    return std::make_unique<InputSpeaker>(fd);
}

std::unique_ptr<Speaker> openSpeaker(Terminal& bell) {
    if (auto s = openInputSpeaker(kPcSpeakerDevice)) return s;
    // Numbers 0 to 31; one that is absent or not writable yields null and the search goes on.
    for (int i = 0; i < kEventDevicesScanned; ++i)
        if (auto s = openInputSpeaker("/dev/input/event" + std::to_string(i))) return s;
    return std::make_unique<BellSpeaker>(bell);
}
