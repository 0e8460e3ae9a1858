// Included once for each instruction set, by a file compiled for it.
#pragma once

#include "debayer/cpu/dlm_debayer.h"
#include "debayer/cpu/sgl_dlm_debayer.h"
#include "debayer/cpu/sgl_std_debayer.h"
#include "debayer/cpu/std_debayer.h"

#include <new>

namespace talvo_plexa {

/// Out of line, so that none of its code is compiled for a wider set.
CpuDebayerCore* newDbr8kDebayer();

template <class Form>
CpuDebayerCore* newCore(CoreKind kind)
{
    switch (kind) {
    case CoreKind::Std: return new (std::nothrow) stdDebayer<Form>;
    case CoreKind::Dlm: return new (std::nothrow) dlmDebayer<Form>;
    case CoreKind::SglStd: return new (std::nothrow) SglStdDebayer<Form>;
    case CoreKind::SglDlm: return new (std::nothrow) SglDlmDebayer<Form>;
    case CoreKind::Dbr8k: return newDbr8kDebayer();
    }
    return nullptr;
}

} // namespace talvo_plexa
