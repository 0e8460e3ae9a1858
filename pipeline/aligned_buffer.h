#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace talvo_plexa {

constexpr size_t kCacheLineBytes = 64;
/// Where the host's colour stage wants each plane, and so each window that it reads, to start.
constexpr uint32_t kVectorBytes = 16;

inline bool isAligned(const void* address, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(address) % alignment == 0;
}

/// An array of plain samples, aligned for every vector width and every pixel format.
template <class T>
class AlignedBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    AlignedBuffer() = default;
    AlignedBuffer(AlignedBuffer&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0))
    {
    }
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept
    {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    /// Replaces the contents by `count` zeros. False, and empty, when memory is short.
    [[nodiscard]] bool allocate(uint64_t count)
    {
        reset();
        if (count > PTRDIFF_MAX / sizeof(T))
            return false;
        void* memory = ::operator new(count * sizeof(T), kAlignment, std::nothrow);
        if (!memory)
            return false;
        std::memset(memory, 0, count * sizeof(T));
        data_.reset(static_cast<T*>(memory));
        size_ = count;
        return true;
    }

    void reset()
    {
        data_.reset();
        size_ = 0;
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    std::span<T> span() { return {data(), size_}; }
    std::span<const T> span() const { return {data(), size_}; }

private:
    static constexpr std::align_val_t kAlignment{256}; // The unit of an R210 row, the largest.

    struct Free {
        void operator()(T* memory) const { ::operator delete(memory, kAlignment); }
    };

    std::unique_ptr<T, Free> data_;
    size_t size_ = 0;
};

} // namespace talvo_plexa
