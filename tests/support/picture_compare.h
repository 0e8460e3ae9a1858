// Compares the pictures of two engines, or of two handles, sample by sample and in the units of their format.
#pragma once

#include "tests/support/picture.h"

#include <optional>
#include <string>

namespace talvo_plexa::test {

/// What two pictures of one configuration may differ by.
struct Allowance {
    /// In units of the output's black-to-white; float samples may also differ by 1e-5 of their magnitude, and half
    /// floats by their precision and by the smallest normal half, below which a writer may flush to zero.
    double tolerance = 0;
    /// The codes that black-to-white spans in an integer format.
    double codes = 1;
    /// The codes by which the samples of an integer format may part by rounding alone: each side's rounding, or
    /// more where they were reduced from codes that had been rounded already.
    double rounding = 1;
    /// Where the chroma of a 4:2:2 format (YUV422_U16, v210) was filtered from rounded codes, the magnitudes of the
    /// filter's taps added up, or 0: its samples may part by that times what the codes before it may part by, and by
    /// one code more for the filter's own rounding. Luma keeps the allowance above.
    double chromaTaps = 0;
};

/// A description of the first sample at which `first` and `second` part by more than `allowance`, naming them as
/// `firstName` and `secondName`, or nothing. NaN agrees with NaN alone, and an infinity with the same infinity alone.
/// The two bits above the three fields of a 10-bit word must be the same.
std::optional<std::string> findDifference(const Picture& first, const Picture& second, const Allowance& allowance,
                                          const char* firstName, const char* secondName);

} // namespace talvo_plexa::test
