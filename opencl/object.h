// Owners of OpenCL references.
#pragma once

#include "opencl/api.h"

#include <utility>

namespace talvo_plexa {

/// Owns one reference of an OpenCL object, or nothing.
template <class Handle, auto ReleaseEntry>
class ClObject {
public:
    ClObject() = default;
    explicit ClObject(Handle handle) : handle_(handle) {}
    ClObject(ClObject&& other) noexcept : handle_(other.detach()) {}
    ClObject& operator=(ClObject&& other) noexcept
    {
        if (this != &other) {
            release();
            handle_ = other.detach();
        }
        return *this;
    }
    ~ClObject() { release(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    /// Where a call that creates an object may put it. Any earlier object is released first.
    Handle* receive()
    {
        release();
        return &handle_;
    }

    /// Gives the reference back to the runtime now, for owners that report the outcome.
    cl_int release() { return handle_ ? (cl().*ReleaseEntry)(detach()) : CL_SUCCESS; }

    /// Hands the reference over to the caller.
    [[nodiscard]] Handle detach() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

using ClContext = ClObject<cl_context, &ClApiTable::clReleaseContext>;
using ClQueue = ClObject<cl_command_queue, &ClApiTable::clReleaseCommandQueue>;
using ClMemory = ClObject<cl_mem, &ClApiTable::clReleaseMemObject>;
using ClProgram = ClObject<cl_program, &ClApiTable::clReleaseProgram>;
using ClKernel = ClObject<cl_kernel, &ClApiTable::clReleaseKernel>;
using ClEvent = ClObject<cl_event, &ClApiTable::clReleaseEvent>;

/// Creates a buffer in `memory` and returns the OpenCL code. `contents`, when given, is copied into it.
inline cl_int createClBuffer(ClMemory& memory, cl_context context, cl_mem_flags flags, size_t bytes,
                             const void* contents = nullptr)
{
    cl_int error = CL_SUCCESS;
    if (contents)
        flags |= CL_MEM_COPY_HOST_PTR;
    memory = ClMemory(cl().clCreateBuffer(context, flags, bytes, const_cast<void*>(contents), &error));
    return error;
}

} // namespace talvo_plexa
