// The X11 backends' sleep between frames: a poll on the connection until the tick.
#include "display/x11_sleep.h"

#include <poll.h>

#include "display/posix_tick.h"

void SleepUntilX11Input(Display* display, std::uint32_t tick, int wakeFd) {
    XFlush(display);
    // Events already read from the connection would not wake the poll.
    if (XEventsQueued(display, QueuedAlready) > 0) {
        return;
    }
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    PollUntilTick(tick, watched, 2);
}
