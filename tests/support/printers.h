// Readable values in test failures and in the names of parameterised tests.
#pragma once

#include "pipeline/cpu_features.h"
#include "pipeline/module.h"

#include <ostream>

namespace talvo_plexa {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
inline void PrintTo(ModuleStatus status, std::ostream* out)
{
    *out << "status " << static_cast<int>(status);
}
inline void PrintTo(ModuleState state, std::ostream* out)
{
    *out << "state " << static_cast<int>(state);
}
inline void PrintTo(VideoFormat format, std::ostream* out)
{
    *out << "Format" << toCode(format);
}
inline void PrintTo(InstructionSet set, std::ostream* out)
{
    *out << toString(set);
}

inline void PrintTo(BufferType type, std::ostream* out)
{
    // Indexed by toCode(type), so the order must follow the codes; a code of 5 or more would read
    // past the end.
    constexpr const char* kNames[] = {"Host", "ClBuffer", "ClImage", "MetalBuffer", "MetalTexture"};
    *out << kNames[toCode(type)];
}

} // namespace talvo_plexa
