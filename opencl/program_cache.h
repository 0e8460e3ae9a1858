// Every OpenCL program is built here, so that only its first build on a device pays for the compiler.
#pragma once

#include "opencl/api.h"

namespace talvo_plexa {

/// Builds a source text for one device and returns the OpenCL code; `options` may be null. A program already in
/// `*program` is released first. After a failed compilation `*program` holds the object with the build log.
cl_int buildProgramCached(cl_program* program, cl_context context, cl_device_id device, const char* source,
                          const char* options);

/// The same for a source kept as a blob of `length` bytes. The library stores these as plain text.
cl_int buildScrambledProgramCached(cl_program* program, cl_context context, cl_device_id device, const void* blob,
                                   size_t length, const char* options);

/// Releases and clears `*program`, if it is set.
cl_int releaseProgram(cl_program* program);

} // namespace talvo_plexa
