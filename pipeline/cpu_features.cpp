#include "pipeline/cpu_features.h"

#include <algorithm>
#include <atomic>

namespace talvo_plexa {
namespace {

constinit std::atomic<InstructionSet> limit = InstructionSet::Avx;

InstructionSet detectInstructionSet()
{
    if (!__builtin_cpu_supports("sse2"))
        return InstructionSet::Scalar;
    if (!__builtin_cpu_supports("ssse3"))
        return InstructionSet::Sse2;
    if (!__builtin_cpu_supports("sse4.1"))
        return InstructionSet::Ssse3;
    // This test includes the operating system's support for the wide registers.
    return __builtin_cpu_supports("avx") ? InstructionSet::Avx : InstructionSet::Sse41;
}

} // namespace

InstructionSet bestInstructionSet()
{
    return std::min(detectInstructionSet(), limit.load());
}

bool hasPopulationCount()
{
    // The instruction arrived after SSSE3, so a limit to that set also stands for a processor without it.
    return __builtin_cpu_supports("popcnt") && limit.load() > InstructionSet::Ssse3;
}

const char* toString(InstructionSet set)
{
    constexpr const char* kNames[] = {"Scalar", "Sse2", "Ssse3", "Sse41", "Avx"};
    return kNames[static_cast<uint32_t>(set)];
}

InstructionSetLimit::InstructionSetLimit(InstructionSet widest) : previous_(limit.exchange(widest)) {}

InstructionSetLimit::~InstructionSetLimit()
{
    limit = previous_;
}

} // namespace talvo_plexa
