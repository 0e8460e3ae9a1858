// The public return codes, as control code passes them around.
#pragma once

#include "pipeline/status.h"
#include "talvo_plexa.h"

/// Returns a failing public code to the caller; goes on after success.
#define TALVO_PLEXA_CHECK(expression)                                                                                  \
    do {                                                                                                               \
        if (const int checked_ = (expression); checked_ != ::talvo_plexa::RESULT_OK)                                   \
            return checked_;                                                                                           \
    } while (false)

namespace talvo_plexa {

constexpr int toResult(ModuleStatus status)
{
    switch (status) {
    case ModuleStatus::Ok: return RESULT_OK;
    case ModuleStatus::ClError: return RESULT_OPENCL_ERROR;
    case ModuleStatus::OutOfMemory: return RESULT_OUT_OF_MEMORY;
    case ModuleStatus::ClAllocFailed: return RESULT_OPENCL_ALLOC_ERROR;
    case ModuleStatus::InvalidParameter: return RESULT_INVALID_PARAMETER;
    case ModuleStatus::InvalidCodestream: return RESULT_INVALID_BITSTREAM;
    case ModuleStatus::NotSupportedYet: return RESULT_NOT_SUPPORTED_YET;
    default: return RESULT_INTERNAL_ERROR;
    }
}

/// Refuses a null argument by its name.
inline int requirePointer(const void* pointer, const char* name, ErrorText& error)
{
    return pointer ? RESULT_OK : error.fail(RESULT_INVALID_PARAMETER, "%s cannot be NULL", name);
}

} // namespace talvo_plexa
