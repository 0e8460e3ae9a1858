// Shrinks planar float RGB by whole factors, so that the bicubic after it is left with a small ratio.
#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct BoxFilterParam {
    uint32_t srcWidth = 0;
    uint32_t srcHeight = 0;
    uint32_t scaleX = 1; ///< Divides `srcWidth`.
    uint32_t scaleY = 1; ///< Divides `srcHeight`; a block may lie across several source stripes.
    uint32_t threads = 1;
    uint32_t linesPerChunk = 0; ///< Output rows that a worker takes at a time; 0 for equal shares.
};

/// Each output pixel is the mean of a block of `scaleX` x `scaleY` source pixels, the same however the frame arrives in
/// stripes. A stripe gives the rows of blocks that it completes: none while a block is taller than the rest of it, and
/// the same number for each stripe when `scaleY` and the stripe height are powers of two.
ModulePtr createBoxFilter();

} // namespace talvo_plexa
