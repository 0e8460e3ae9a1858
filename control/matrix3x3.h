#pragma once

#include <array>
#include <cstddef>

namespace talvo_plexa {

/// Row-major, applied to column vectors of R, G, B.
using Matrix3x3 = std::array<float, 9>;

inline constexpr Matrix3x3 kIdentityMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};

/// The matrix that applies `b` first and then `a`.
constexpr Matrix3x3 multiplyMatrix3x3(const Matrix3x3& a, const Matrix3x3& b)
{
    Matrix3x3 product{};
    for (size_t row = 0; row < 9; row += 3)
        for (size_t column = 0; column < 3; ++column)
            product[row + column] = a[row] * b[column] + a[row + 1] * b[3 + column] + a[row + 2] * b[6 + column];
    return product;
}

/// The matrix that applies a gain to each channel and then `matrix`.
constexpr Matrix3x3 withInputGains(Matrix3x3 matrix, float red, float green, float blue)
{
    for (size_t row = 0; row < 9; row += 3) {
        matrix[row] *= red;
        matrix[row + 1] *= green;
        matrix[row + 2] *= blue;
    }
    return matrix;
}

} // namespace talvo_plexa
