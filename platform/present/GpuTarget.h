#pragma once
// The size of the GPU presenter's render target at a fractional scale: the
// picture goes nearest-neighbour into a target of the next whole multiple of
// the logical screen and from there linearly down between the bars. Asked by
// GpuPresenter whenever the renderer's output size changes.

namespace platform::present {

// The largest render target the scale to a fractional size may use.
inline constexpr long long GpuTargetPixelBudget = 4096LL * 4096LL;

// The whole multiple the intermediate target has, for a logical screen of
// width x height landing on a dest of destWidth x destHeight: the smallest k
// with k*width >= destWidth and k*height >= destHeight, lowered until the
// target fits maxWidth x maxHeight (the renderer's largest texture; 0: no
// limit) and the budget; 1 means no target is used.
int IntermediateScale(int width, int height, int destWidth, int destHeight, int maxWidth, int maxHeight,
                      long long budget);

} // namespace platform::present
