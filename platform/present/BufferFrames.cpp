/*
 * StaleAreas keeps, per buffer, the rectangles changed since that buffer was last written, and
 * Take both settles the debt of the buffer being written and adds the new changes to every other
 * buffer. BufferTurns keeps one held flag per buffer, and Pick reads them to choose a free buffer,
 * a new one, or a wait.
 */
#include "platform/present/BufferFrames.h"

#include <algorithm>

namespace platform::present {

// A negative count gives none; new buffers start owing the whole picture, and shrinking drops the
// debts of those removed.
void StaleAreas::Resize(int buffers) { owed_.resize(static_cast<std::size_t>(buffers > 0 ? buffers : 0)); }

void StaleAreas::OweWhole(Debt& debt)
{
    debt.Rects.clear();
    debt.Whole = true;
}

const StaleAreas::Owed& StaleAreas::Take(int writing, const std::vector<PixelRect>& changed)
{
    taken_.Rects.clear();
    taken_.Whole = false;
    for (std::size_t i = 0; i < owed_.size(); ++i) {
        Debt& debt = owed_[i];
        if (static_cast<int>(i) == writing) {
            // With buffers 0 and 1, Take(0, {A}) leaves buffer 1 owing A; Take(1, {B}) then
            // returns A and B. A whole debt returns no rectangles, only Whole.
            taken_.Whole = debt.Whole;
            if (!debt.Whole) {
                taken_.Rects.insert(taken_.Rects.end(), debt.Rects.begin(), debt.Rects.end());
                taken_.Rects.insert(taken_.Rects.end(), changed.begin(), changed.end());
            }
            debt.Rects.clear();
            debt.Whole = false;
            continue;
        }
        if (debt.Whole)
            continue;
        debt.Rects.insert(debt.Rects.end(), changed.begin(), changed.end());
        // Past MaxOwed the list is emptied but keeps its room.
        if (debt.Rects.size() > MaxOwed)
            OweWhole(debt);
    }
    return taken_;
}

void StaleAreas::ForgetAll()
{
    for (Debt& debt : owed_)
        OweWhole(debt);
}

BufferTurns::BufferTurns(int most) : most_(most > 0 ? most : 1)
{
    held_.reserve(static_cast<std::size_t>(most_));
}

BufferTurns::Next BufferTurns::Pick() const
{
    // The lowest free index wins; a Make answer names Count(), and the caller must call Added once
    // it has made it.
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (!held_[i])
            return {Step::Use, static_cast<int>(i)};
    if (Count() < most_)
        return {Step::Make, Count()};
    return {Step::Wait, -1};
}

void BufferTurns::Added() { held_.push_back(false); }

void BufferTurns::Held(int buffer)
{
    // An index out of range is ignored.
    if (buffer >= 0 && buffer < Count())
        held_[static_cast<std::size_t>(buffer)] = true;
}

void BufferTurns::Released(int buffer)
{
    if (buffer >= 0 && buffer < Count())
        held_[static_cast<std::size_t>(buffer)] = false;
}

} // namespace platform::present
