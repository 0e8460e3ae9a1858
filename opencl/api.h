// The OpenCL runtime, loaded when it is first needed and called only through one table.
#pragma once

#ifndef CL_TARGET_OPENCL_VERSION
// Major times 100 plus minor times 10, so 110 is OpenCL 1.1. It must be set before CL/cl.h is
// first included, since it decides what that header declares. With a lower value
// clEnqueueCopyBufferRect, which arrived in 1.1, would have no declaration for the table to take
// its type from. A higher one marks calls in the table, such as clCreateImage2D, as deprecated. A
// value that the build has already defined wins.
#define CL_TARGET_OPENCL_VERSION 110
#endif
#include <CL/cl.h>

// Applies X to each required name, so one list yields both the members of the table and the
// lookups in load. For clFlush these are a pointer member clFlush and a dlsym of "clFlush" stored
// in it. A name added here needs a declaration in CL/cl.h, and it becomes a condition for OpenCL
// as a whole: if a runtime lacks it, load answers false. An entry point that a runtime may lack
// goes beside clEnqueueCopyBufferRect instead, with its own declaration here and its own resolve
// in load.
#define TALVO_PLEXA_REQUIRED_CL_ENTRY_POINTS(X)                                                                        \
    X(clGetPlatformIDs)                                                                                                \
    X(clGetPlatformInfo)                                                                                               \
    X(clGetDeviceIDs)                                                                                                  \
    X(clGetDeviceInfo)                                                                                                 \
    X(clCreateContext)                                                                                                 \
    X(clRetainContext)                                                                                                 \
    X(clReleaseContext)                                                                                                \
    X(clCreateCommandQueue)                                                                                            \
    X(clReleaseCommandQueue)                                                                                           \
    X(clCreateProgramWithSource)                                                                                       \
    X(clCreateProgramWithBinary)                                                                                       \
    X(clBuildProgram)                                                                                                  \
    X(clGetProgramBuildInfo)                                                                                           \
    X(clReleaseProgram)                                                                                                \
    X(clCreateKernel)                                                                                                  \
    X(clReleaseKernel)                                                                                                 \
    X(clGetKernelWorkGroupInfo)                                                                                        \
    X(clSetKernelArg)                                                                                                  \
    X(clEnqueueNDRangeKernel)                                                                                          \
    X(clWaitForEvents)                                                                                                 \
    X(clRetainEvent)                                                                                                   \
    X(clReleaseEvent)                                                                                                  \
    X(clCreateBuffer)                                                                                                  \
    X(clCreateImage2D)                                                                                                 \
    X(clCreateImage3D)                                                                                                 \
    X(clRetainMemObject)                                                                                               \
    X(clReleaseMemObject)                                                                                              \
    X(clEnqueueReadBuffer)                                                                                             \
    X(clEnqueueWriteBuffer)                                                                                            \
    X(clEnqueueCopyBuffer)                                                                                             \
    X(clEnqueueWriteImage)                                                                                             \
    X(clEnqueueCopyBufferToImage)                                                                                      \
    X(clEnqueueMapBuffer)                                                                                              \
    X(clEnqueueUnmapMemObject)                                                                                         \
    X(clEnqueueMarker)                                                                                                 \
    X(clEnqueueWaitForEvents)                                                                                          \
    X(clFlush)                                                                                                         \
    X(clFinish)                                                                                                        \
    X(clGetEventProfilingInfo)                                                                                         \
    X(clGetProgramInfo)

namespace talvo_plexa {

/// The OpenCL 1.1 entry points that the library uses.
struct ClApiTable {
// Takes the exact pointer type, calling convention included, from the header's function. The
// operand of decltype is not evaluated, so the symbol is never referenced and the program need not
// link against an OpenCL library. The leading :: names the global function rather than the member
// of the same name that is being declared.
#define TALVO_PLEXA_DECLARE(name) decltype(&::name) name = nullptr;
    // Each name becomes a member, so cl().clFinish(queue) reads and type-checks like a direct
    // call. Every pointer is null until load has run, and calling through one before that is a
    // null call. The optional member can stay null even after load has answered true, because load
    // ignores the outcome of that one lookup.
    TALVO_PLEXA_REQUIRED_CL_ENTRY_POINTS(TALVO_PLEXA_DECLARE)
    TALVO_PLEXA_DECLARE(clEnqueueCopyBufferRect) ///< Optional: test it before calling.
#undef TALVO_PLEXA_DECLARE

    /// Fills the table from the named shared library, which then stays loaded. False, with the library unloaded
    /// again, when it is missing or lacks a required entry point.
    bool load(const char* libraryName);
};

/// Loads the runtime, in one attempt for the life of the process, and answers whether it is available.
bool loadOpenCL();

/// What `loadOpenCL` has answered, without loading.
bool isOpenCLAvailable();

/// The process-wide table; usable once `loadOpenCL` has answered true.
const ClApiTable& cl();

} // namespace talvo_plexa
