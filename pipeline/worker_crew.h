#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/platform.h"

#include <memory>
#include <vector>

namespace talvo_plexa {

/// The threads behind the worker pools of one chain.
///
/// A chain's stages take turns, a stripe each, hundreds of times a frame. Waking a sleeping thread costs about as much
/// as its share of a stripe, so the pools share their threads, which stay awake from one stage to the next. The thread
/// that asks for a run works too, instead of competing with them for a processor.
class WorkerCrew {
public:
    using Task = void (*)(void* context, uint32_t share);

    /// While it lives, the pools that this thread creates share one crew.
    class Sharing {
    public:
        Sharing();
        ~Sharing();
        Sharing(const Sharing&) = delete;
        Sharing& operator=(const Sharing&) = delete;
    };

    /// The crew being shared on this thread, or else a new one, with room for `shares` at once. Null when a thread
    /// cannot be started. The threads end with the crew's last owner.
    static std::shared_ptr<WorkerCrew> hire(uint32_t shares);

    ~WorkerCrew();

    /// Calls `task` once for each of the shares 0 .. `shares - 1`, and returns when all have ended. A share stays with
    /// the same thread from run to run, unless that thread is late.
    void run(Task task, void* context, uint32_t shares);

private:
    struct alignas(kCacheLineBytes) Worker {
        WorkerCrew* crew = nullptr;
        uint32_t share = 0;
        std::atomic<bool> offered = false; ///< Whoever clears it runs the share.
        EventHandle startEvent;
        Thread thread;
    };

    static void workerLoop(void* worker);
    void runIfOffered(Worker& worker);

    std::vector<std::unique_ptr<Worker>> workers_; ///< For the shares from 1 on.
    std::atomic<bool> stop_ = false;
    Task task_ = nullptr;
    void* context_ = nullptr;
    alignas(kCacheLineBytes) std::atomic<uint32_t> unfinished_ = 0;
    EventHandle doneEvent_;
};

} // namespace talvo_plexa
