// The form of a polyphase filter, and a builder that spells one out at compile time.
#pragma once

#include <initializer_list>
#include <type_traits>

namespace talvo_plexa {

constexpr int kMaxFilterTaps = 17;
constexpr int kMaxFilterPhases = 40;

/// The lines that a vertical filter reads at most on either side of its centre.
constexpr int kFilterMargin = 6;

/// The order in which the products of one output are added. It decides the output's last bit.
enum class SumOrder {
    Ascending,    ///< From the first tap to the last.
    CentreFirst,  ///< The centre, then the other taps ascending.
    PairsOutward, ///< Symmetric weights: the centre, then the sums of the samples at -k and +k, for k = 1, 2, ...
    PairsInward,  ///< The same terms in reverse order.
    CentreOnly,   ///< The centre sample itself, whatever its neighbours hold.
};

/// How one output of a group is made.
struct FilterPhase {
    int centre = 0; ///< The input sample under the centre tap, counted from the group's first.
    SumOrder scalarOrder = SumOrder::Ascending;
    SumOrder vectorOrder = SumOrder::Ascending; ///< Also a device's.
    double exactWeights[kMaxFilterTaps] = {};
    float weights[kMaxFilterTaps] = {};
};

/// Turns every group of `inputs` samples into `outputs` samples. Positions count from the source region's first sample.
struct FilterTable {
    int inputs = 0;
    int outputs = 0;
    int taps = 0;
    int tapsBeforeCentre = 0;
    bool clampsRinging = true;
    bool hasExactWeights = false; ///< The weights are fractions, which the scalar kernels apply in double precision.
    int minRightMargin = 0;       ///< A narrower margin is not read: the region's last column repeats instead.
    FilterPhase phases[kMaxFilterPhases];

    constexpr int firstTap(int output) const
    {
        return output / outputs * inputs + phases[output % outputs].centre - tapsBeforeCentre;
    }
    constexpr int lastTap(int output) const { return firstTap(output) + taps - 1; }
};

/// Appends phases in their order within a group.
class FilterBuilder {
public:
    constexpr FilterBuilder(int inputs, std::initializer_list<int> centres) : table_{.inputs = inputs}
    {
        for (const int centre : centres)
            table_.phases[table_.outputs++].centre = centre;
    }

    /// For a variant of a finished table.
    constexpr explicit FilterBuilder(const FilterTable& table) : table_(table), filled_(table.outputs) {}

    /// Rows of integers are divided by their sum; rows of floats are the weights themselves.
    template <class Weight, int Rows, int Taps>
    constexpr FilterBuilder& phases(const Weight (&rows)[Rows][Taps])
    {
        table_.taps = Taps;
        table_.tapsBeforeCentre = (Taps - 1) / 2;
        table_.hasExactWeights = std::is_integral_v<Weight>;
        for (const auto& row : rows) {
            double sum = 0;
            for (const Weight weight : row)
                sum += weight;
            for (int tap = 0; tap < Taps; ++tap)
                setWeight(tap, table_.hasExactWeights ? row[tap] / sum : row[tap]);
            ++filled_;
        }
        return *this;
    }

    /// Appends the mirror images of the phases `last` down to `first`.
    constexpr FilterBuilder& mirror(int first, int last)
    {
        for (int phase = last; phase >= first; --phase, ++filled_) {
            for (int tap = 0; tap < table_.taps; ++tap)
                setWeight(tap, table_.phases[phase].exactWeights[table_.taps - 1 - tap]);
        }
        return *this;
    }

    constexpr FilterBuilder& order(int phase, SumOrder scalar, SumOrder vector)
    {
        table_.phases[phase].scalarOrder = scalar;
        table_.phases[phase].vectorOrder = vector;
        return *this;
    }

    constexpr FilterBuilder& vectorOrder(SumOrder vector)
    {
        for (FilterPhase& phase : table_.phases)
            phase.vectorOrder = vector;
        return *this;
    }

    constexpr FilterBuilder& withoutRingingClamp()
    {
        table_.clampsRinging = false;
        return *this;
    }

    constexpr FilterBuilder& ignoringRightMarginBelow(int columns)
    {
        table_.minRightMargin = columns;
        return *this;
    }

    /// Shifts the grid, so that phase `first` makes the first output and is centred on the first input.
    constexpr FilterBuilder& startingAtPhase(int first)
    {
        const FilterTable before = table_;
        for (int output = 0; output < table_.outputs; ++output) {
            table_.phases[output] = before.phases[(first + output) % table_.outputs];
            table_.phases[output].centre = before.firstTap(first + output) - before.firstTap(first);
        }
        return *this;
    }

    /// Does not compile unless every centre has been given its weights.
    consteval FilterTable build() const { return filled_ == table_.outputs ? table_ : throw "phases are missing"; }

private:
    constexpr void setWeight(int tap, double weight)
    {
        table_.phases[filled_].exactWeights[tap] = weight;
        table_.phases[filled_].weights[tap] = static_cast<float>(weight);
    }

    FilterTable table_;
    int filled_ = 0;
};

} // namespace talvo_plexa
