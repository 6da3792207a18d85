// Where a frame's time goes, seen from inside a program without changing it:
// a library the key-to-screen measurement preloads (LD_PRELOAD) into the
// program and into the yardstick alike, when run with --steps. It stands in
// front of the few SDL and C library calls every frame makes and writes one
// line per call of interest, with the monotonic clock's microseconds, to the
// file PROJECT1_PROBE_LOG names:
//   K t      the keyboard state read, the first time with Right (or Left) down
//            after a read with both up
//   S t / s t  a picture handed to the screen: begun, returned (the window
//            surface's put and sync, or the renderer's present with its wait)
//   W t ms / w t   a wait for events with a timeout: begun, returned
//   Z t us / z t   a sleep: begun, returned
// Each call goes on to the real one (dlsym RTLD_NEXT). Nothing of this is in
// the program.

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int logFd = -2;
bool keyDown = false;

long long NowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void Line(const char* format, ...)
{
    if (logFd == -2) {
        const char* path = std::getenv("PROJECT1_PROBE_LOG");
        logFd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (logFd < 0)
        return;
    char line[96];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) [[maybe_unused]]
        const auto written = write(logFd, line, static_cast<std::size_t>(n));
}

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

const Uint8* SDL_GetKeyboardState(int* numkeys)
{
    static const auto real = Real<const Uint8* (*)(int*)>("SDL_GetKeyboardState");
    const Uint8* state = real(numkeys);
    const bool down = state && (state[SDL_SCANCODE_RIGHT] || state[SDL_SCANCODE_LEFT]);
    if (down && !keyDown)
        Line("K %lld\n", NowUs());
    keyDown = down;
    return state;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static const auto real = Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    Line("S %lld\n", NowUs());
    const int result = real(window, rects, count);
    Line("s %lld\n", NowUs());
    return result;
}

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    Line("S %lld\n", NowUs());
    const int result = real(window);
    Line("s %lld\n", NowUs());
    return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    Line("S %lld\n", NowUs());
    real(renderer);
    Line("s %lld\n", NowUs());
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout)
{
    static const auto real = Real<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
    Line("W %lld %d\n", NowUs(), timeout);
    const int result = real(event, timeout);
    Line("w %lld\n", NowUs());
    return result;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain)
{
    static const auto real = Real<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
    const long long us =
        request ? static_cast<long long>(request->tv_sec) * 1'000'000 + request->tv_nsec / 1000 : 0;
    Line("Z %lld %lld\n", NowUs(), flags == TIMER_ABSTIME ? -1 : us);
    const int result = real(clock, flags, request, remain);
    Line("z %lld\n", NowUs());
    return result;
}

int nanosleep(const timespec* request, timespec* remain)
{
    static const auto real = Real<int (*)(const timespec*, timespec*)>("nanosleep");
    const long long us =
        request ? static_cast<long long>(request->tv_sec) * 1'000'000 + request->tv_nsec / 1000 : 0;
    Line("Z %lld %lld\n", NowUs(), us);
    const int result = real(request, remain);
    Line("z %lld\n", NowUs());
    return result;
}

} // extern "C"
