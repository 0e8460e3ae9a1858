// The low-pass filter in front of the 2:1 chroma decimation. This file is both C++ and OpenCL C.
#pragma once

#define YUV422_FILTER_RADIUS 8
#define YUV422_TAP_BITS 14
#define YUV422_TAP(numerator) (numerator / (float)(1 << YUV422_TAP_BITS))

/// One half of the 17 symmetric taps, from the centre outwards. All are exact, and the 17 sum to one.
#define YUV422_FILTER_TAPS                                                                                             \
    YUV422_TAP(9028), YUV422_TAP(4924), YUV422_TAP(-683), YUV422_TAP(-1021), YUV422_TAP(367), YUV422_TAP(218),         \
        YUV422_TAP(-117), YUV422_TAP(-25), YUV422_TAP(15)
