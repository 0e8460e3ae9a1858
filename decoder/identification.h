// What can be learnt about a frame without decoding it. These functions keep no state and may run on any thread.
// Those that return a value answer 0 for success and 1 for failure.
#pragma once

#include <cstdint>

namespace talvo_plexa {

/// The leading bytes of a ZELT frame that `getHeaderMatrix` reads.
constexpr uint32_t kHeaderMatrixBytes = 48;
/// The leading bytes of a ZELT frame that `calcBitstreamSize` reads.
constexpr uint32_t kLayerTableEndBytes = 128;

/// The frame's `BITSTREAM_GROUP`, from its first 16 bytes. A failure leaves `group` alone.
uint32_t detectBitstreamGroup(const void* frame, uint32_t size, uint32_t* group);

/// The frame's `BITSTREAM_TYPE`, from its first 16 bytes; of two types with one coded size, the 16:9 one. A failure
/// leaves `type` alone.
uint32_t detectBitstreamType(const void* frame, uint32_t size, uint32_t* type);

/// How many leading bytes of a ZELT frame a decode at level 0 to 4 needs. A failure sets `bytes` to 0.
uint32_t calcBitstreamSize(const void* frame, uint32_t decodeLevel, uint32_t* bytes);

/// The frame's own colour matrix, row by row. A RAW frame, of which only the picture header is read, has the identity.
void getHeaderMatrix(const void* frame, float matrix[9]);

} // namespace talvo_plexa
