#pragma once
// A speaker that keeps the tones it was asked to sound.

#include <cstdint>
#include <vector>

#include "platform/speaker.h"

struct RecordingSpeaker : Speaker {
    std::vector<std::uint16_t> tones;  ///< divisors, in order
    bool on = false;
    void toneOn(std::uint16_t divisor) override {
        tones.push_back(divisor);
        on = true;
    }
    void toneOff() override { on = false; }
};
