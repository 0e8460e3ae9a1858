/*
 * Splits a task into shares that the calling thread and a set of lasting workers run together.
 * `run` publishes the task, offers one share to each worker and wakes it, then does share 0 and
 * takes back the shares that nobody has started. An atomic exchange settles who runs an offered
 * share, and whoever finishes last signals the caller. A map under a mutex, keyed by thread, lets
 * `hire` find the crew that a `Sharing` registered.
 */
#include "pipeline/worker_crew.h"

#include <map>
#include <mutex>
#include <thread>
#include <xmmintrin.h>

namespace talvo_plexa {
namespace {

// Not a thread-local variable: in a library that is loaded at run time, a shortage of memory for one ends the process.
constinit std::mutex sharingMutex;
std::map<std::thread::id, std::shared_ptr<WorkerCrew>> sharedCrews;

std::shared_ptr<WorkerCrew> findSharedCrew()
{
    const std::lock_guard lock(sharingMutex);
    const auto found = sharedCrews.find(std::this_thread::get_id());
    return found != sharedCrews.end() ? found->second : nullptr;
}

/// Pixels must not depend on how the host has set up the rounding and the traps of the thread that computes them.
void runShare(WorkerCrew::Task task, void* context, uint32_t share)
{
    constexpr unsigned kDefaultFloatMode = _MM_MASK_MASK | _MM_ROUND_NEAREST;
    const unsigned hostMode = _mm_getcsr();
    _mm_setcsr(kDefaultFloatMode);
    task(context, share);
    _mm_setcsr(hostMode);
    _mm_sfence(); // Publishes streaming stores.
}

} // namespace

WorkerCrew::Sharing::Sharing()
{
    const std::lock_guard lock(sharingMutex);
    sharedCrews.emplace(std::this_thread::get_id(), std::make_shared<WorkerCrew>());
}

WorkerCrew::Sharing::~Sharing()
{
    const std::lock_guard lock(sharingMutex);
    // Gives up the map's reference alone; those who hired the crew still own it.
    sharedCrews.erase(std::this_thread::get_id());
}

std::shared_ptr<WorkerCrew> WorkerCrew::hire(uint32_t shares)
{
    std::shared_ptr<WorkerCrew> crew = findSharedCrew();
    if (!crew)
        crew = std::make_shared<WorkerCrew>();

    for (auto& workers = crew->workers_; workers.size() + 1 < shares;) {
        Worker& worker = *workers.emplace_back(std::make_unique<Worker>());
        worker.crew = crew.get();
        // Share 0 is the caller's, so 4 shares need 3 workers, numbered 1, 2 and 3 by the size
        // after each insertion.
        worker.share = static_cast<uint32_t>(workers.size());
        if (!worker.thread.start(workerLoop, &worker)) {
            workers.pop_back();
            return nullptr;
        }
    }
    return crew;
}

WorkerCrew::~WorkerCrew()
{
    // Set before the signals, so that a woken worker sees it and leaves its loop.
    stop_ = true;
    for (const auto& worker : workers_)
        worker->startEvent.signal();
    workers_.clear();
}

void WorkerCrew::run(Task task, void* context, uint32_t shares)
{
    if (shares == 0)
        return;
    const std::span others(workers_.data(), shares - 1);
    task_ = task;
    context_ = context;
    // Must precede the offers, since a worker may finish and count down at once. The release store
    // of `offered` publishes this value along with the task.
    unfinished_.store(shares - 1, std::memory_order_relaxed);
    for (const auto& worker : others) {
        worker->offered.store(true, std::memory_order_release);
        worker->startEvent.signal();
    }

    runShare(task, context, 0);
    for (const auto& worker : others)
        runIfOffered(*worker);
    // The last countdown signals even if the caller made it, so a run with workers has one signal
    // to consume.
    if (!others.empty())
        doneEvent_.wait();
}

void WorkerCrew::runIfOffered(Worker& worker)
{
    if (!worker.offered.exchange(false, std::memory_order_acquire))
        return;
    runShare(task_, context_, worker.share);
    if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        doneEvent_.signal();
}

void WorkerCrew::workerLoop(void* argument)
{
    Worker& worker = *static_cast<Worker*>(argument);
    for (worker.startEvent.wait(); !worker.crew->stop_; worker.startEvent.wait())
        worker.crew->runIfOffered(worker);
}

} // namespace talvo_plexa
