/*
 * Passes commands from a producer to a consumer in arrival order, owning them while they wait.
 * FBytes changes together with FItems under FLock, so both bounds can be tested without walking
 * the queue.
 */
#include "engine/uKepIncomingQueue.h"

namespace kep {

std::size_t TKepIncomingQueue::SizeOf(const TKepCommand& command) {
    return kHeaderSize + command.PayloadLength();
}

bool TKepIncomingQueue::Add(std::unique_ptr<TKepCommand> command) {
    const std::size_t size = SizeOf(*command);
    std::lock_guard<std::mutex> g(FLock);
    // Reaching a bound exactly is allowed: with a maximum of 20000, the 20000th command enters and
    // the next is refused.
    if (FItems.size() + 1 > FMaxCount.load() || FBytes + size > FMaxBytes.load()) return false;
    FItems.push_back(std::move(command));
    FBytes += size;
    return true;
}

std::unique_ptr<TKepCommand> TKepIncomingQueue::PullFirst() {
    std::lock_guard<std::mutex> g(FLock);
    if (FItems.empty()) return nullptr;
    std::unique_ptr<TKepCommand> command = std::move(FItems.front());
    FItems.pop_front();
    // The size is computed anew, so a payload must keep its length while queued or FBytes would
    // drift.
    FBytes -= SizeOf(*command);
    return command;
}

void TKepIncomingQueue::Clear() {
    std::deque<std::unique_ptr<TKepCommand>> gone;
    {
        std::lock_guard<std::mutex> g(FLock);
        gone.swap(FItems);
        FBytes = 0;
    }
    // Released outside the lock.
}

std::size_t TKepIncomingQueue::Count() const {
    std::lock_guard<std::mutex> g(FLock);
    return FItems.size();
}

std::size_t TKepIncomingQueue::Bytes() const {
    std::lock_guard<std::mutex> g(FLock);
    return FBytes;
}

void TKepIncomingQueue::SetLimits(std::size_t maxCount, std::size_t maxBytes) {
    FMaxCount.store(maxCount);
    FMaxBytes.store(maxBytes);
}

}  // namespace kep
