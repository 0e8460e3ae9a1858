#pragma once

#include <chrono>
#include <cstdint>

namespace talvo_plexa {

/// Adds up the time spent in one step of the executor. Until it is enabled it reads no clock.
class StageTimer {
public:
    /// Starts from zero.
    void enable()
    {
        enabled_ = true;
        accumulatedTicks_ = {};
    }

    template <class Step>
    auto measure(Step step)
    {
        if (!enabled_)
            return step();
        const Clock::time_point start = Clock::now();
        const auto result = step();
        accumulatedTicks_ += Clock::now() - start;
        return result;
    }

    float millisecondsPerFrame(uint32_t frames) const
    {
        return std::chrono::duration<float, std::milli>(accumulatedTicks_).count() / static_cast<float>(frames);
    }

private:
    using Clock = std::chrono::steady_clock;

    bool enabled_ = false;
    Clock::duration accumulatedTicks_{};
};

} // namespace talvo_plexa
