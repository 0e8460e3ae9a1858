#pragma once

#include "pipeline/cpu_features.h"

#include <initializer_list>

namespace talvo_plexa {

/// The last of the kernel tables that this processor can run. The first is the portable one.
template <class Kernels>
const Kernels& widestKernels(std::initializer_list<const Kernels*> tables)
{
    const Kernels* widest = *tables.begin();
    for (const Kernels* table : tables) {
        if (table->instructionSet <= bestInstructionSet())
            widest = table;
    }
    return *widest;
}

} // namespace talvo_plexa
