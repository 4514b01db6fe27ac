#pragma once
// The commands received and not yet dispatched. The network thread adds, the main timer
// takes; the queue is bounded by count and by bytes so that a server sending faster than
// the client can follow cannot grow the client's memory without end.
#include "protocol/uKepCommand.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace kep {

class TKepIncomingQueue {
public:
    // Far above what an honest room sends between two ticks of the main timer.
    static constexpr std::size_t kDefaultMaxCount = 20000;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{32} << 20;

    // False, and the command dropped, when adding it would pass a bound.
    bool Add(std::unique_ptr<TKepCommand> command);
    std::unique_ptr<TKepCommand> PullFirst();
    void Clear();
    std::size_t Count() const;
    std::size_t Bytes() const;  // headers and payloads of the commands waiting

    void SetLimits(std::size_t maxCount, std::size_t maxBytes);
    std::size_t MaxCount() const { return FMaxCount.load(); }
    std::size_t MaxBytes() const { return FMaxBytes.load(); }

private:
    static std::size_t SizeOf(const TKepCommand& command);

    mutable std::mutex FLock;
    std::deque<std::unique_ptr<TKepCommand>> FItems;
    std::size_t FBytes = 0;
    std::atomic<std::size_t> FMaxCount{kDefaultMaxCount};
    std::atomic<std::size_t> FMaxBytes{kDefaultMaxBytes};
};

}  // namespace kep
