#pragma once
// What a presenter awaits of a compositor, one element per request, oldest
// first: the frame callbacks and the presentation feedback that WaylandSink
// asks with its commits, each with the times it was asked for. Plain code.
//
// An element keeps its address while it is awaited (it is its listener's
// data), and the nodes of those that are done are kept for the next request
// rather than freed and made again, so that a show in the steady state
// allocates nothing.

#include <algorithm>
#include <cstddef>
#include <list>

namespace platform::present {

template <typename T>
class Awaited {
public:
    // A fresh element at the end.
    T& Add()
    {
        if (spare_.empty())
            return listed_.emplace_back();
        listed_.splice(listed_.end(), spare_, spare_.begin());
        listed_.back() = T{};
        return listed_.back();
    }
    // No longer awaited (it came, or it is given up); one not awaited here
    // changes nothing.
    void Done(const T* element)
    {
        const auto it =
            std::find_if(listed_.begin(), listed_.end(), [element](const T& e) { return &e == element; });
        if (it != listed_.end())
            spare_.splice(spare_.end(), listed_, it);
    }
    void DoneAll() { spare_.splice(spare_.end(), listed_); }
    // Forgets everything, spares too (the connection has gone).
    void Clear()
    {
        listed_.clear();
        spare_.clear();
    }

    bool Empty() const { return listed_.empty(); }
    std::size_t Size() const { return listed_.size(); }
    // Only while not Empty.
    T& Oldest() { return listed_.front(); }
    auto begin() { return listed_.begin(); }
    auto end() { return listed_.end(); }

private:
    std::list<T> listed_;
    std::list<T> spare_;
};

} // namespace platform::present
