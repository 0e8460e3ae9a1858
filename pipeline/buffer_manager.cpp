/*
 * Turns a manager type into a new manager object, which the caller owns.
 */
#include "pipeline/buffer_manager.h"

#include "pipeline/managers/full_frame_manager.h"
#include "pipeline/managers/margin_manager.h"
#include "pipeline/managers/ring_manager.h"
#include "pipeline/managers/user_manager.h"

namespace talvo_plexa {

std::unique_ptr<IBufferManager> createBufferManager(BufferManagerType type)
{
    using Manager = std::unique_ptr<IBufferManager>;
    switch (type) {
    case BufferManagerType::User: return Manager(new (std::nothrow) UserBufferManager);
    // View has no class of its own and shares the one for Fixed.
    case BufferManagerType::Fixed:
    case BufferManagerType::View: return Manager(new (std::nothrow) BufferManager);
    case BufferManagerType::Margin: return Manager(new (std::nothrow) MarginBufferManager);
    case BufferManagerType::FullFrame: return Manager(new (std::nothrow) FullFrameBufferManager);
    }
    // Reached only by a value outside the enumeration. A failed allocation gives null as well, so
    // callers cannot tell the two apart.
    return nullptr;
}

} // namespace talvo_plexa
