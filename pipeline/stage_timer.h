#pragma once

#include <chrono>
#include <cstdint>

namespace talvo_plexa {

/// Adds up the time spent in one step of the executor. Until it is enabled it reads no clock.
class StageTimer {
public:
    void enable() { *this = StageTimer(true); }

    template <class Step>
    auto measure(Step step)
    {
        if (!enabled_)
            return step();
        const Clock::time_point start = Clock::now();
        const auto result = step();
        accumulated_ += Clock::now() - start;
        return result;
    }

    float millisecondsPerFrame(uint32_t frames) const
    {
        return std::chrono::duration<float, std::milli>(accumulated_).count() / static_cast<float>(frames);
    }

    StageTimer() = default;

private:
    using Clock = std::chrono::steady_clock;

    explicit StageTimer(bool enabled) : enabled_(enabled) {}

    bool enabled_ = false;
    Clock::duration accumulated_{};
};

} // namespace talvo_plexa
