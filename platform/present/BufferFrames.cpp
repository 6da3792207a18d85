#include "platform/present/BufferFrames.h"

#include <algorithm>

namespace platform::present {

void StaleAreas::Resize(int buffers) { owed_.resize(static_cast<std::size_t>(buffers > 0 ? buffers : 0)); }

StaleAreas::Owed StaleAreas::Take(int writing, const std::vector<PixelRect>& changed)
{
    Owed result;
    for (std::size_t i = 0; i < owed_.size(); ++i) {
        Debt& debt = owed_[i];
        if (static_cast<int>(i) == writing) {
            result.Whole = debt.Whole;
            if (!debt.Whole) {
                result.Rects = std::move(debt.Rects);
                result.Rects.insert(result.Rects.end(), changed.begin(), changed.end());
            }
            debt = Debt{{}, false};
            continue;
        }
        if (debt.Whole)
            continue;
        debt.Rects.insert(debt.Rects.end(), changed.begin(), changed.end());
        if (debt.Rects.size() > MaxOwed)
            debt = Debt{};
    }
    return result;
}

void StaleAreas::ForgetAll()
{
    for (Debt& debt : owed_)
        debt = Debt{};
}

} // namespace platform::present
