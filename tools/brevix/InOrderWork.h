// Coding on several threads, finished in the order the work was given.
//
// Each thread codes with a component of its own that takes the coding settings (key,
// level) of the command's component, so a component is only ever used by one thread and
// every thread codes the same bytes the command's component would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Brevix.h"

namespace brevix::cli {

// The threads -j asks for when it is not given: one per core this process may use.
int DefaultJobs();

// The settings that decide what a component codes, from the command's component.
void TakeCodingSettings(TBrevix& worker, const TBrevix& model);

class InOrderWork {
public:
    // A piece of work, run on one thread with that thread's component.
    using Piece = std::function<void(TBrevix& component)>;

    InOrderWork(int threads, const TBrevix& model);
    // Pieces not started are dropped; the running ones are asked to stop (Stopping) and
    // waited for.
    ~InOrderWork();
    InOrderWork(const InOrderWork&) = delete;
    InOrderWork& operator=(const InOrderWork&) = delete;

    // Hands a piece to the next free thread.
    void Start(Piece piece);
    // Pieces started and not yet finished with FinishOldest.
    size_t InFlight() const { return FOrder.size(); }
    bool Full() const { return FOrder.size() >= FComponents.size(); }
    // Waits for the oldest piece, calling `waiting` about every 100 ms meanwhile, and raises
    // what the piece raised.
    void FinishOldest(const std::function<void()>& waiting = {});
    // Whether the work is being given up: a long piece may end early.
    bool Stopping() const;

private:
    struct Slot {
        Piece Work;
        bool Done = false;
        std::exception_ptr Error;
    };
    void Serve(TBrevix& component);
    void StopAll();

    mutable std::mutex FLock;
    std::condition_variable FWorkReady;
    std::condition_variable FWorkDone;
    std::deque<std::shared_ptr<Slot>> FWaiting;  // started, no thread has taken them yet
    std::deque<std::shared_ptr<Slot>> FOrder;    // started, in order, until finished
    std::atomic<bool> FStop{false};
    std::vector<std::unique_ptr<TBrevix>> FComponents;  // one per thread
    std::vector<std::thread> FThreads;
};

}  // namespace brevix::cli
