#pragma once
// A port whose pager line follows a script: every countdown the link sets is one step, and
// the script says how the line answers in it, at an absolute time. Independent of the
// simulated pager, so that budgets and bit order are checked against the link's own ticks.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/app.h"
#include "link/link_timing.h"
#include "platform/link_clock.h"
#include "platform/port_lines.h"

struct ScriptedLines : PortLines {
    enum class Answer : std::uint8_t { keep, high, low, pulse };
    struct Step {
        Answer answer = Answer::keep;
        std::int64_t at = 0;  ///< when the level is reached; for a pulse, when it ends
    };
    /// The step of countdown `index` of the run, which started at `start` and ends at `end`.
    using Script = std::function<Step(int index, std::int64_t start, std::int64_t end)>;

    static constexpr std::int64_t kPulseWidth = 5'000;

    ScriptedLines(App* app, Script script) : app_(app), script_(std::move(script)) {}

    int claims = 0, releases = 0;
    /// PC line written in each step, by step index (true: high).
    std::vector<std::pair<int, bool>> pcWrites;

    bool claim(std::string*) override {
        ++claims;
        index_ = -1;
        edge_ = -1;
        base_ = true;
        step_ = {};
        return true;
    }
    bool release(std::string*) override {
        ++releases;
        return true;
    }
    void writeData(std::uint8_t value) override {
        sync();
        pcWrites.emplace_back(index_, (value & 0x02) != 0);
    }
    std::uint8_t readStatus() override {
        sync();
        return line(now()) ? 0xFF : 0xBF;
    }

    /// Period of one tick of the run, in ns.
    std::int64_t period() const { return std::int64_t{app_->link.divisor} * 1'000'000'000 / kTimerClockHz; }

  private:
    std::int64_t now() const { return app_->platform.clock->now(); }
    bool line(std::int64_t t) const {
        switch (step_.answer) {
            case Answer::keep:
                return base_;
            case Answer::high:
                return t >= step_.at ? true : base_;
            case Answer::low:
                return t >= step_.at ? false : base_;
            case Answer::pulse:
                return (t >= step_.at - kPulseWidth && t < step_.at) ? false : base_;
        }
        return base_;
    }
    void sync() {
        if (app_->link.countdownEdge == edge_) return;
        const std::int64_t t = now();
        base_ = line(t);
        edge_ = app_->link.countdownEdge;
        ++index_;
        step_ = script_(index_, t, app_->link.countdownEnd);
    }

    App* app_;
    Script script_;
    int index_ = -1;
    std::int64_t edge_ = -1;
    bool base_ = true;
    Step step_;
};
