#pragma once
// VERIFY(condition): a precondition a caller must keep. It gives the
// condition's value and, when that is false, writes
//   Project1: broken precondition: <condition> (<file>:<line>)
// to standard error, so that a broken caller is seen; the function then
// refuses as its contract says (nothing written, false), and nothing crashes.
// Used where a broken precondition would otherwise end in a silent false:
// SurfaceWriter::Write (the surface, the picture, the destination inside the
// surface).

#include <cstdio>

namespace platform {

inline bool BrokenPrecondition(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "Project1: broken precondition: %s (%s:%d)\n", condition, file, line);
    return false;
}

} // namespace platform

#define VERIFY(condition)                                                                                    \
    (static_cast<bool>(condition) || ::platform::BrokenPrecondition(#condition, __FILE__, __LINE__))
