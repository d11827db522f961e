/*
 * Runs pieces of work on a fixed set of threads and gives their outcomes back in the order they
 * were started. Start puts one shared slot in two queues: Serve takes it from FWaiting on a worker
 * thread, runs it and marks it done, while FinishOldest waits for the slot at the front of FOrder
 * and rethrows what its piece threw. Full and InFlight read FOrder without the lock, so they
 * belong on the same thread that calls Start and FinishOldest.
 */
#include "InOrderWork.h"

#include <sched.h>

#include <chrono>

namespace brevix::cli {

int DefaultJobs() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The affinity mask can hold fewer cores than the machine has, as under taskset;
    // hardware_concurrency may return 0, hence the last fallback to 1.
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) return CPU_COUNT(&cpus);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void TakeCodingSettings(TBrevix& worker, const TBrevix& model) {
    worker.SetKey(model.Key());
    worker.SetCompressionLevel(model.CompressionLevel());
}

InOrderWork::InOrderWork(int threads, const TBrevix& model) {
    // Set up here, then each used by its thread alone.
    for (int i = 0; i < threads; ++i) {
        FComponents.push_back(std::make_unique<TBrevix>());
        TakeCodingSettings(*FComponents.back(), model);
    }
    FThreads.reserve(FComponents.size());
    try {
        // The threads keep references into FComponents, so it is filled completely before the
        // first one starts and must not grow afterwards.
        for (const std::unique_ptr<TBrevix>& component : FComponents)
            FThreads.emplace_back([this, &component] { Serve(*component); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program.
        StopAll();
        throw;
    }
}

InOrderWork::~InOrderWork() { StopAll(); }

void InOrderWork::StopAll() {
    {
        // FStop is atomic, yet it is set under the lock: otherwise a worker could test it, miss
        // the notification and sleep on.
        std::lock_guard<std::mutex> hold(FLock);
        FStop = true;
        FWaiting.clear();
    }
    FWorkReady.notify_all();
    for (std::thread& thread : FThreads)
        if (thread.joinable()) thread.join();
}

void InOrderWork::Start(Piece piece) {
    auto slot = std::make_shared<Slot>();
    slot->Work = std::move(piece);
    {
        std::lock_guard<std::mutex> hold(FLock);
        FWaiting.push_back(slot);
        FOrder.push_back(slot);
    }
    FWorkReady.notify_one();
}

void InOrderWork::FinishOldest(const std::function<void()>& waiting) {
    std::shared_ptr<Slot> oldest;
    {
        std::unique_lock<std::mutex> hold(FLock);
        // At least one piece must be in flight, since front() on an empty queue is undefined.
        oldest = FOrder.front();
        while (!oldest->Done) {
            FWorkDone.wait_for(hold, std::chrono::milliseconds(100));
            if (waiting && !oldest->Done) {
                // Workers need the lock to record their results, so it is not held during the
                // callback.
                hold.unlock();
                waiting();
                hold.lock();
            }
        }
        // Taken off before the rethrow, so a failed piece is reported once and the next call moves
        // on to the following one.
        FOrder.pop_front();
    }
    if (oldest->Error) std::rethrow_exception(oldest->Error);
}

bool InOrderWork::Stopping() const { return FStop; }

void InOrderWork::Serve(TBrevix& component) {
    while (true) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock<std::mutex> hold(FLock);
            FWorkReady.wait(hold, [this] { return FStop || !FWaiting.empty(); });
            if (FStop) return;
            slot = FWaiting.front();
            FWaiting.pop_front();
        }
        std::exception_ptr error;
        try {
            slot->Work(component);
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // to FinishOldest.
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> hold(FLock);
            slot->Done = true;
            slot->Error = error;
        }
        FWorkDone.notify_all();
    }
}

}  // namespace brevix::cli
