/*
 * Makes and frees the connection's shared-memory pictures. Each buffer is a memfd mapped into this
 * process and seen two ways: as a wl_buffer in XRGB8888 for the compositor, and as an SDL surface
 * over the same bytes for drawing. Turns keeps count of which buffers the compositor still holds,
 * and the release listener hands each one back. FreeBuffer uses a free buffer, makes another, or
 * pumps the connection until one is released, and DropBuffers frees them all.
 */
#include "platform/sdl/wayland/WaylandConnection.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::sdl {

using present::BufferTurns;
using present::CompositorTiming;

WaylandConnection::Buffer* WaylandConnection::MakeBuffer()
{
    auto buffer = std::make_unique<Buffer>();
    buffer->Owner = this;
    buffer->Index = static_cast<int>(Buffers.size());
    // Four bytes a pixel and rows with no padding: 800x600 gives 3200-byte rows and 1,920,000
    // bytes.
    const int pitch = Width * 4;
    buffer->Bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(Height);
    const int fd = memfd_create("project1-picture", MFD_CLOEXEC);
    if (fd < 0) {
        SDL_SetError("no shared memory for a picture: %s", std::strerror(errno));
        return nullptr;
    }
    if (ftruncate(fd, static_cast<off_t>(buffer->Bytes)) != 0) {
        SDL_SetError("no %zu bytes of shared memory: %s", buffer->Bytes, std::strerror(errno));
        close(fd);
        return nullptr;
    }
    buffer->Memory = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (buffer->Memory == MAP_FAILED) {
        SDL_SetError("shared memory cannot be mapped: %s", std::strerror(errno));
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = Refused(WaylandStep::ShmPool)
                            ? nullptr
                            : wl_shm_create_pool(Shm, fd, static_cast<std::int32_t>(buffer->Bytes));
    // The mapping stays valid after the descriptor is closed, and the pool request has already
    // been given the descriptor.
    close(fd);
    if (!pool) {
        Free(*buffer);
        Refusal("no shared-memory pool for a picture");
        return nullptr;
    }
    buffer->Handle = Refused(WaylandStep::Buffer)
                         ? nullptr
                         : wl_shm_pool_create_buffer(pool, 0, Width, Height, pitch, WL_SHM_FORMAT_XRGB8888);
    // Destroying the pool leaves the buffer made from it usable, so only the buffer's handle has
    // to be kept.
    wl_shm_pool_destroy(pool);
    if (!buffer->Handle) {
        Free(*buffer);
        Refusal("no buffer in the shared-memory pool");
        return nullptr;
    }
    buffer->Surface =
        SDL_CreateRGBSurfaceWithFormatFrom(buffer->Memory, Width, Height, 32, pitch, SDL_PIXELFORMAT_RGB888);
    if (!buffer->Surface) {
        Free(*buffer);
        return nullptr;
    }
    // The compositor's release gives the buffer back to Turns by Index, which is the buffer's
    // place in Buffers and is set before the push below.
    static const wl_buffer_listener released = {
        [](void* data, wl_buffer*) {
            auto* b = static_cast<Buffer*>(data);
            b->Owner->Turns.Released(b->Index);
        },
    };
    // The listener gets the Buffer itself; the unique_ptr keeps its address fixed as Buffers
    // grows.
    wl_buffer_add_listener(buffer->Handle, &released, buffer.get());
    Buffers.push_back(std::move(buffer));
    Turns.Added();
    return Buffers.back().get();
}

void WaylandConnection::Free(Buffer& buffer)
{
    // On a dead connection no request is sent, and the handle is only forgotten.
    if (buffer.Handle && !Dead)
        wl_buffer_destroy(buffer.Handle);
    buffer.Handle = nullptr;
    if (buffer.Surface)
        SDL_FreeSurface(buffer.Surface);
    buffer.Surface = nullptr;
    if (buffer.Memory != MAP_FAILED)
        munmap(buffer.Memory, buffer.Bytes);
    // Memory is set back to MAP_FAILED, so Free can be called again on the same buffer without
    // unmapping twice.
    buffer.Memory = MAP_FAILED;
}

int WaylandConnection::FreeBuffer()
{
    BufferTurns::Next next = Turns.Pick();
    if (next.What == BufferTurns::Step::Make && !MakeBuffer())
        return -1; // MakeBuffer said why
    // A wait pumps the connection for at most FrameWaitMs until a release makes Pick answer Use,
    // and then picks again to get that buffer.
    if (next.What == BufferTurns::Step::Wait &&
        PumpUntil([this] { return Turns.Pick().What == BufferTurns::Step::Use; },
                  CompositorTiming::FrameWaitMs))
        next = Turns.Pick();
    // Anything but a wait returns the index that Pick gave.
    if (next.What != BufferTurns::Step::Wait)
        return next.Buffer;
    if (Broken())
        SDL_SetError("%s", Failure.c_str());
    else
        SDL_SetError("the compositor holds every buffer");
    return -1;
}

void WaylandConnection::DropBuffers()
{
    for (auto& buffer : Buffers)
        Free(*buffer);
    Buffers.clear();
    Turns.Clear();
    // With the list emptied, Taken no longer points at any buffer.
    Taken = -1;
}

} // namespace platform::sdl
