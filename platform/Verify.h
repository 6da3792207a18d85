#pragma once
// VERIFY(condition): the program's way to state a precondition its caller
// must keep, where breaking it must not crash and must not pass unseen. It
// gives the condition's value and, when that is false, writes
//   Project1: broken precondition: <condition> (<file>:<line>)
// to standard error, so that a broken caller is seen; the function then
// refuses as its contract says (nothing written, false). A condition that
// input or the machine can make false is no precondition: that is a failure
// with its cause, handled where it happens. Stated today by
// SurfaceWriter::Write (the surface, the picture, the destination inside the
// surface), whose test breaks each and reads the line.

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
