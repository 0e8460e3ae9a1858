// Kernel arguments that come in threes, one for each plane.
#pragma once

#include "opencl/kernel.h"
#include "pipeline/video_buffer.h"

namespace talvo_plexa {

inline PerPlane<cl_mem> planesOf(const IVideoBuffer& buffer)
{
    return {buffer.clMemory(0), buffer.clMemory(1), buffer.clMemory(2)};
}

/// Where each plane's data starts, in samples.
inline PerPlane<uint32_t> offsetsOf(const IVideoBuffer& buffer)
{
    return {buffer.storageUnits(0), buffer.storageUnits(1), buffer.storageUnits(2)};
}

namespace detail {

template <class T>
cl_int setNextArguments(cl_kernel kernel, cl_uint& index, const T& value)
{
    return setKernelArg(kernel, index++, value);
}

template <class T, size_t Count>
cl_int setNextArguments(cl_kernel kernel, cl_uint& index, const std::array<T, Count>& values)
{
    cl_int errors = CL_SUCCESS;
    for (const T& value : values)
        errors |= setKernelArg(kernel, index++, value);
    return errors;
}

} // namespace detail

/// Sets the arguments from `first` on, an array standing for its elements. Returns the bitwise OR of the codes.
template <class... Args>
cl_int setArguments(cl_kernel kernel, cl_uint first, const Args&... args)
{
    cl_int errors = CL_SUCCESS;
    ((errors |= detail::setNextArguments(kernel, first, args)), ...);
    return errors;
}

} // namespace talvo_plexa
