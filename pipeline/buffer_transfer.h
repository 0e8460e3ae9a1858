#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct BufferTransferParam {
    bool overlap = false; ///< Uploads and downloads run on queues of their own.
};

/// The module that the executor puts between neighbours in different memory: from the host to an OpenCL buffer and
/// back, or from a buffer to an image.
ModulePtr createBufferTransfer();

} // namespace talvo_plexa
