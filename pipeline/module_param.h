#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace talvo_plexa {

struct FreeModuleParam {
    void operator()(void* block) const { std::free(block); }
};

/// A module's parameter block, whose type only that module and its registrar know.
using ModuleParam = std::unique_ptr<void, FreeModuleParam>;

/// A copy of `param` for the executor to own, or null when memory is short.
template <class Param>
ModuleParam makeModuleParam(const Param& param) noexcept
{
    static_assert(std::is_trivially_copyable_v<Param> && alignof(Param) <= alignof(std::max_align_t));
    void* block = std::malloc(sizeof(Param));
    return ModuleParam(block ? new (block) Param(param) : nullptr);
}

} // namespace talvo_plexa
