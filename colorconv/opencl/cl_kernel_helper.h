#pragma once

#include "opencl/kernel.h"
#include "pipeline/status.h"

namespace talvo_plexa {

/// The colour engine's kernel and its OpenCL calls. Each failure leaves its message in the module's error text.
class ClKernelHelper {
public:
    /// Sets consecutive arguments. All are attempted, also after one has failed.
    class Arguments {
    public:
        Arguments(ClKernelHelper& helper, cl_uint firstIndex) : helper_(helper), index_(firstIndex) {}

        template <class... Values>
        void add(const Values&... values)
        {
            (keepFirstFailure(status_, helper_.setArg(index_++, values)), ...);
        }

        ModuleStatus status() const { return status_; }

    private:
        ClKernelHelper& helper_;
        cl_uint index_;
        ModuleStatus status_ = ModuleStatus::Ok;
    };

    void init(const ClResource& resource, ErrorText& error);

    /// After a failure an earlier kernel is still in place.
    ModuleStatus buildKernel(const char* source, const char* kernelName);

    /// Read-only for the kernel.
    ModuleStatus createBuffer(size_t bytes, ClMemory& buffer);
    /// Blocks until `contents` has been read.
    ModuleStatus writeBuffer(const ClMemory& buffer, size_t bytes, const void* contents);
    ModuleStatus releaseMem(ClMemory& buffer);

    template <class T>
    ModuleStatus setArg(cl_uint index, const T& value)
    {
        return check(setKernelArg(kernel_.get(), index, value), "clSetKernelArg");
    }

    void setQueue(cl_command_queue queue) { resource_.queue = queue; }
    ModuleStatus enqueue(size_t workItems);

    /// Releases the kernel and the program.
    ModuleStatus release();

private:
    ModuleStatus check(cl_int code, const char* entryPoint);
    bool reportsLimits(cl_kernel kernel) const;

    ErrorText* error_ = nullptr;
    ClResource resource_;
    ClProgram program_;
    ClKernel kernel_;
};

} // namespace talvo_plexa
