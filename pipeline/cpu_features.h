// What the processor can run. Engines ask once, at initialisation, and keep the answer.
#pragma once

#include <cstdint>

namespace talvo_plexa {

/// The forms that a kernel may have; a processor that runs one runs all before it.
enum class InstructionSet : uint32_t { Scalar, Sse2, Ssse3, Sse41, Avx };

/// The widest set that the processor and the operating system support.
InstructionSet bestInstructionSet();

/// Whether the processor counts bits in one instruction, which no set up to SSE4.1 implies.
bool hasPopulationCount();

const char* toString(InstructionSet set);

/// While it lives, engines that initialise anywhere in the process see a processor with no more than `widest`.
/// This is how tests and benchmarks reach every back end.
class InstructionSetLimit {
public:
    explicit InstructionSetLimit(InstructionSet widest);
    ~InstructionSetLimit();
    InstructionSetLimit(const InstructionSetLimit&) = delete;
    InstructionSetLimit& operator=(const InstructionSetLimit&) = delete;

private:
    InstructionSet previous_;
};

} // namespace talvo_plexa
