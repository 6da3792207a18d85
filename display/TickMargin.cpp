/*
 * Keeps the last Window tick costs in a ring, and each Record moves the margin toward their 95th
 * percentile plus an allowance: it rises at once when a cost exceeds it and falls by small steps.
 */
#include "display/TickMargin.h"

#include <algorithm>

namespace display {

void TickMargin::Record(std::uint64_t costUs)
{
    costs_[next_] = costUs;
    next_ = (next_ + 1) % Window;
    count_ = std::min(count_ + 1, Window);

    const std::uint64_t wanted = std::clamp(HighCost() + AllowanceUs, MinUs, MaxUs);
    if (costUs > marginUs_)
        marginUs_ = std::clamp(costUs + AllowanceUs, MinUs, MaxUs); // late: at once
    else if (wanted < marginUs_)
        marginUs_ -= std::min(marginUs_ - wanted, NarrowStepUs);
    else
        marginUs_ = wanted;
}

std::uint64_t TickMargin::HighCost() const
{
    std::array<std::uint64_t, Window> sorted{};
    std::copy_n(costs_.begin(), count_, sorted.begin());
    // This is the ceiling of 95% of count_, used as an index: 64 costs give (6080+99)/100-1 = 60,
    // and one cost gives 0.
    const std::size_t at = count_ == 0 ? 0 : (count_ * 95 + 99) / 100 - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                     sorted.begin() + static_cast<std::ptrdiff_t>(count_));
    return count_ == 0 ? 0 : sorted[at];
}

} // namespace display
