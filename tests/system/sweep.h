// Any configuration is either refused with a code, or develops the right picture into every byte of its planes.
#pragma once

#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <string>
#include <vector>

namespace talvo_plexa::test {

/// One of the four plain outputs, or one that a colour control writes.
struct SweepFormat {
    bool throughColorControl;
    uint32_t code;
};

std::vector<uint32_t> allTypes();
std::vector<OUTPUT_RESOLUTION> allResolutions();
std::vector<SweepFormat> allFormats();

struct Configuration {
    OUTPUT_RESOLUTION resolution;
    DEBAYER_QUALITY quality;
    SweepFormat format;
    bool fixedRatio = false;
    bool onDevice = false;
    uint32_t threads = 2;
};

/// A frame of one type whose colours tell where in the picture they are.
class SweepClip {
public:
    explicit SweepClip(uint32_t type);

    /// Reports what is wrong as test failures. Returns whether the configuration was accepted.
    bool check(const Configuration& configuration);

private:
    DevelopRequest makeRequest(const Configuration& configuration) const;

    uint32_t type_;
    BITSTREAM_GROUP group_;
    ImageSizeInfo size_;
    Picture frame_;
    Picture output_; ///< Kept, because fresh pages cost as much as developing into them.
};

} // namespace talvo_plexa::test
