// What is awaited of a compositor: elements that keep their place while they
// are awaited, and nodes used again once they are done.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/present/Awaited.h"

namespace {

using platform::present::Awaited;

struct Request {
    int Id = 0;
    std::uint64_t AskedNs = 0;
};

std::vector<int> Ids(Awaited<Request>& awaited)
{
    std::vector<int> ids;
    for (const Request& r : awaited)
        ids.push_back(r.Id);
    return ids;
}

TEST(Awaited, ElementsKeepTheirPlaceAndOrderWhileOthersAreDone)
{
    Awaited<Request> awaited;
    Request& a = awaited.Add();
    a.Id = 1;
    Request& b = awaited.Add();
    b.Id = 2;
    Request& c = awaited.Add();
    c.Id = 3;
    const Request* const where[] = {&a, &b, &c};
    awaited.Done(&b);
    EXPECT_EQ(Ids(awaited), (std::vector<int>{1, 3}));
    EXPECT_EQ(&awaited.Oldest(), where[0]);
    EXPECT_EQ(awaited.Oldest().Id, 1) << "a's listener data still points at a";
    EXPECT_EQ(c.Id, 3);
    // Done twice, or never awaited here: nothing changes.
    awaited.Done(&b);
    const Request stranger;
    awaited.Done(&stranger);
    EXPECT_EQ(awaited.Size(), 2u);
    awaited.Done(&awaited.Oldest());
    EXPECT_EQ(Ids(awaited), (std::vector<int>{3}));
    awaited.DoneAll();
    EXPECT_TRUE(awaited.Empty());
}

TEST(Awaited, ANewRequestTakesTheNodeOfOneDoneAndStartsFresh)
{
    Awaited<Request> awaited;
    std::set<const Request*> nodes;
    // Warm up: three at once at most, as callbacks and feedback come and go.
    for (int i = 0; i < 3; ++i) {
        Request& r = awaited.Add();
        r.Id = i;
        r.AskedNs = 1000u + static_cast<std::uint64_t>(i);
        nodes.insert(&r);
    }
    awaited.DoneAll();
    // The steady state: every request lands on a node made before, as new.
    for (int round = 0; round < 50; ++round) {
        Request& first = awaited.Add();
        EXPECT_EQ(first.Id, 0);
        EXPECT_EQ(first.AskedNs, 0u);
        first.Id = 7;
        Request& second = awaited.Add();
        EXPECT_TRUE(nodes.count(&first) == 1 && nodes.count(&second) == 1) << "round " << round;
        awaited.Done(&first);
        if (round % 2 == 0)
            awaited.Done(&second);
        else
            awaited.DoneAll();
    }
    awaited.Clear();
    EXPECT_TRUE(awaited.Empty());
}

} // namespace
