// The control fuzzer's model of setters: where a handle stands after them, as a fresh handle can be brought there.
#pragma once

#include "tests/api/host.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace talvo_plexa::test {

/// A request that says in controls what the setters did, and the calls that say the rest, which a fresh handle is
/// given after initialize in the order in which they were made.
template <class Request, class Handle>
class Settled {
public:
    using Call = std::function<int(Handle&)>;
    /// What a call sets. A later call of a slot replaces the earlier one, and calls of different slots commute, except
    /// that gains hold only until the white balance changes.
    enum Slot { kColor, kBalance, kGains, kSharpness, kMarker };

    Settled() = default;
    explicit Settled(const Request& initial) : request(initial) {}

    Request request;
    /// The strength of sharpness in force, which the report tells.
    int sharpness = 0;

    const std::vector<std::pair<Slot, Call>>& calls() const { return calls_; }
    bool replays(Slot slot) const
    {
        return std::ranges::any_of(calls_, [&](const auto& entry) { return entry.first == slot; });
    }

    /// Gives the fresh handle `call` too, in place of an earlier call of its slot where nothing between depends on
    /// their order.
    void replay(Slot slot, Call call)
    {
        const auto last = std::find_if(calls_.rbegin(), calls_.rend(), [&](const auto& e) { return e.first == slot; });
        if (last != calls_.rend()) {
            const bool ordered = std::any_of(calls_.rbegin(), last,
                                             [&](const auto& entry) { return dependsOnOrder(slot, entry.first); });
            if (!ordered)
                calls_.erase(std::next(last).base());
        }
        calls_.emplace_back(slot, std::move(call));
    }

    /// The controls now say what the calls of `slot` did.
    void forget(Slot slot)
    {
        std::erase_if(calls_, [&](const auto& entry) { return entry.first == slot; });
    }

private:
    static bool dependsOnOrder(Slot a, Slot b)
    {
        return (a == kBalance && b == kGains) || (a == kGains && b == kBalance);
    }

    std::vector<std::pair<Slot, Call>> calls_;
};

using DevelopSettled = Settled<DevelopRequest, Developer>;
using AdjustSettled = Settled<AdjustRequest, Adjuster>;

/// A setter, and how its effect is settled once it has succeeded.
template <class Settled>
struct Setter {
    typename Settled::Call call;
    std::function<void(Settled&)> settle;
};

} // namespace talvo_plexa::test
