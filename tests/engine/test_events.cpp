// Owned subscriptions to the engine's events: the handler in front, the previous one back
// when a hold goes (in any order), a handler that drops its own hold while it runs, and an
// engine that goes before the holds.
#include "engine/uKepClientEngine.h"
#include "engine/uKepEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kep::test {
namespace {

using TLogEvent = TKepEvent<void(int)>;

struct TLog {
    std::vector<std::string> Calls;
    std::function<void(int)> Handler(const std::string& name) {
        return [this, name](int v) { Calls.push_back(name + std::to_string(v)); };
    }
};

TEST(EngineEvents, HoldsComeOffInAnyOrderAndLeaveTheOneBelow) {
    struct TCase {
        const char* Name;
        std::vector<int> ReleaseOrder;  // indexes of holds A, B, C
        std::vector<std::string> After;  // what a call reaches after each release
    };
    const std::vector<TCase> cases = {
        {"last first", {2, 1, 0}, {"B1", "A1", "base1"}},
        {"first first", {0, 1, 2}, {"C1", "C1", "base1"}},
        {"middle first", {1, 2, 0}, {"C1", "A1", "base1"}},
    };
    for (const TCase& c : cases) {
        TLog log;
        TLogEvent event;
        event = log.Handler("base");
        std::vector<TKepSubscription> holds;
        for (const char* n : {"A", "B", "C"}) holds.push_back(event.Subscribe(log.Handler(n)));
        event(0);
        ASSERT_EQ(log.Calls.back(), "C0") << c.Name;
        for (std::size_t i = 0; i < c.ReleaseOrder.size(); ++i) {
            holds[static_cast<std::size_t>(c.ReleaseOrder[i])].Reset();
            event(1);
            EXPECT_EQ(log.Calls.back(), c.After[i]) << c.Name << " step " << i;
        }
        EXPECT_EQ(event.SubscriberCount(), 0u) << c.Name;
    }
}

TEST(EngineEvents, AHandlerMayDropItsOwnHoldWhileItRuns) {
    TLogEvent event;
    std::string seen;
    TKepSubscription hold;
    hold = event.Subscribe([&, text = std::string("still here")](int) {
        hold.Reset();  // the handler's captures must survive this
        seen = text;
    });
    event(1);
    EXPECT_EQ(seen, "still here");
    EXPECT_FALSE(event);
    event(2);  // nothing handles it now, and nothing breaks
}

TEST(EngineEvents, AMovedHoldIsReleasedOnceAndAnEmptyEventIsFalse) {
    TLogEvent event;
    EXPECT_FALSE(event);
    TLog log;
    TKepSubscriptions set;
    {
        TKepSubscription a = event.Subscribe(log.Handler("A"));
        TKepSubscription b = std::move(a);
        EXPECT_FALSE(a.Active());
        set += std::move(b);
    }
    EXPECT_TRUE(event);
    event(3);
    EXPECT_EQ(log.Calls, std::vector<std::string>{"A3"});
    set.Clear();
    EXPECT_FALSE(event);
}

TEST(EngineEvents, AHoldOutlivingTheEngineIsHarmless) {
    TKepSubscription hold;
    {
        TKepClient engine;
        hold = engine.OnRoomsList.Subscribe([](TKepClient*) {});
        EXPECT_TRUE(engine.OnRoomsList);
    }
    hold.Reset();
    EXPECT_FALSE(hold.Active());
}

}  // namespace
}  // namespace kep::test
