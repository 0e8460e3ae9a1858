// Moves samples between a line, where filter groups follow each other, and rows that hold one sample of every group.
#pragma once

#include "pipeline/lanes.h"

namespace talvo_plexa {

/// Four consecutive samples of `Lanes::kWidth` groups: lane g of vector i is sample i of group g.
template <class Lanes>
struct Quad;

template <>
struct Quad<ScalarLanes> {
    TALVO_PLEXA_INLINE void load(const float* line, int) { __builtin_memcpy(v, line, sizeof v); }
    TALVO_PLEXA_INLINE void store(float* line, int) { __builtin_memcpy(line, v, sizeof v); }

    float v[4];
};

template <>
struct Quad<SseLanes> {
    TALVO_PLEXA_INLINE void load(const float* line, int groupSize)
    {
        for (int g = 0; g < 4; ++g)
            v[g] = _mm_loadu_ps(line + g * groupSize);
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    }

    TALVO_PLEXA_INLINE void store(float* line, int groupSize)
    {
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        for (int g = 0; g < 4; ++g)
            _mm_storeu_ps(line + g * groupSize, v[g]);
    }

    __m128 v[4];
};

#ifdef __AVX__
template <>
struct Quad<AvxLanes> {
    TALVO_PLEXA_INLINE void load(const float* line, int groupSize)
    {
        for (int g = 0; g < 4; ++g)
            v[g] = _mm256_loadu2_m128(line + (g + 4) * groupSize, line + g * groupSize);
        transposeHalves();
    }

    TALVO_PLEXA_INLINE void store(float* line, int groupSize)
    {
        transposeHalves();
        for (int g = 0; g < 4; ++g)
            _mm_storeu_ps(line + g * groupSize, _mm256_castps256_ps128(v[g]));
        for (int g = 0; g < 4; ++g)
            _mm_storeu_ps(line + (g + 4) * groupSize, _mm256_extractf128_ps(v[g], 1));
    }

    TALVO_PLEXA_INLINE void transposeHalves()
    {
        const __m256 low01 = _mm256_unpacklo_ps(v[0], v[1]), high01 = _mm256_unpackhi_ps(v[0], v[1]);
        const __m256 low23 = _mm256_unpacklo_ps(v[2], v[3]), high23 = _mm256_unpackhi_ps(v[2], v[3]);
        v[0] = _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(1, 0, 1, 0));
        v[1] = _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 2, 3, 2));
        v[2] = _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(1, 0, 1, 0));
        v[3] = _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(3, 2, 3, 2));
    }

    __m256 v[4];
};
#endif

/// Sets `rows[i * stride + g]` to `line[g * GroupSize + i]`, for i below `RowCount` rounded up to 4.
template <class Lanes, int GroupSize, int RowCount>
void splitIntoRows(const float* line, float* rows, int stride, int groups)
{
    for (int g = 0; g < groups; g += Lanes::kWidth, line += Lanes::kWidth * GroupSize) {
        if constexpr (GroupSize == 2 && RowCount == 2) {
            const auto first = Lanes::load(line), second = Lanes::load(line + Lanes::kWidth);
            Lanes::store(rows + g, Lanes::evens(first, second));
            Lanes::store(rows + stride + g, Lanes::odds(first, second));
        } else {
            for (int i = 0; i < RowCount; i += 4) {
                Quad<Lanes> quad;
                quad.load(line + i, GroupSize);
                for (int k = 0; k < 4; ++k)
                    Lanes::store(rows + (i + k) * stride + g, quad.v[k]);
            }
        }
    }
}

/// The reverse, for `GroupSize` rows. Reads up to three more rows, and writes up to three samples past the last group.
template <class Lanes, int GroupSize>
void mergeRows(const float* rows, int stride, float* line, int groups)
{
    for (int g = 0; g < groups; g += Lanes::kWidth, line += Lanes::kWidth * GroupSize) {
        // A group's last quad spills into the next group, so it goes first and is overwritten there.
        for (int i = (GroupSize - 1) / 4 * 4; i >= 0; i -= 4) {
            Quad<Lanes> quad;
            for (int k = 0; k < 4; ++k)
                quad.v[k] = Lanes::load(rows + (i + k) * stride + g);
            quad.store(line + i, GroupSize);
        }
    }
}

} // namespace talvo_plexa
