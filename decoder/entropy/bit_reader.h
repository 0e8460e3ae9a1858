#pragma once

#include "decoder/picture_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace talvo_plexa {

/// The bits of `data` from bit `position` on, the first at the top; at least `kWindowBits` of them are real.
/// Reads 8 bytes.
[[gnu::always_inline]] inline uint64_t loadWindow(const uint8_t* data, size_t position)
{
    uint64_t word;
    std::memcpy(&word, data + position / 8, sizeof word);
    return __builtin_bswap64(word) << position % 8;
}

constexpr uint32_t kWindowBits = 57;

/// Reads a bit string, most significant bit first. Errors stick, and reads past the end give zeros.
class BitReader {
public:
    enum class Status { Ok, InvalidRun, Exhausted, InvalidWidth };

    /// The widest magnitudes that a width code can ask for.
    static constexpr uint32_t kMaxGroupWidth = 31;
    static constexpr uint32_t kUnbounded = UINT32_MAX;

    /// The string is the first `size` bytes of `bytes`, rounded up to whole units. Of that, what lies beyond `bytes`
    /// reads as zero and is not touched.
    BitReader(ByteView bytes, size_t size);
    explicit BitReader(ByteView bytes) : BitReader(bytes, bytes.size()) {}

    /// The next 0 to 32 bits.
    uint32_t readBits(uint32_t count)
    {
        const auto bits = static_cast<uint32_t>(peek() >> 32 >> (32 - count));
        return skip(count) ? bits : 0;
    }

    /// Counts zeros up to a one, which it consumes too, or until there are `limit` of them.
    uint32_t readUnaryBounded(uint32_t limit)
    {
        for (uint32_t zeros = 0;; zeros += kWindowBits) {
            const uint32_t seen = std::min<uint32_t>(std::countl_zero(peek()), kWindowBits);
            if (seen >= limit - zeros) {
                skip(limit - zeros);
                return limit;
            }
            const bool foundOne = seen < kWindowBits;
            if (!skip(seen + foundOne) || foundOne)
                return zeros + seen;
        }
    }

    /// Applies one width code: "0" keeps the width; "10" raises it and "11" lowers it by a unary count plus one.
    void readGroupWidth(uint32_t& width)
    {
        if (readBits(1) == 0)
            return;
        if (readBits(1) == 0)
            width += readUnaryBounded(kUnbounded) + 1;
        else if (width > 0)
            width -= readUnaryBounded(width - 1) + 1;
        if (width > kMaxGroupWidth)
            fail(Status::InvalidWidth);
    }

    bool ok() const { return status_ == Status::Ok; }
    Status status() const { return status_; }
    void fail(Status status) { status_ = status; }

    // For decoders that read the bytes themselves.
    ByteView bytes() const { return bytes_; }
    size_t position() const { return position_; }
    void seek(size_t position) { position_ = position; }

private:
    uint64_t peek() const
    {
        return position_ / 8 + sizeof(uint64_t) <= bytes_.size() ? loadWindow(bytes_.data(), position_) : peekTail();
    }
    uint64_t peekTail() const;

    bool skip(uint32_t count)
    {
        position_ += count;
        if (position_ <= end_)
            return true;
        position_ = end_;
        fail(Status::Exhausted);
        return false;
    }

    ByteView bytes_;
    size_t position_ = 0;
    size_t end_ = 0;
    Status status_ = Status::Ok;
};

} // namespace talvo_plexa
