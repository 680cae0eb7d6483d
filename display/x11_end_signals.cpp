// SIGTERM, SIGINT and SIGHUP as the screensaver module's end, with a grace timer on X waits.
#include "display/x11_end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr long kEndGraceNs = 50'000'000;

// Shared with the handlers, which take no context.
volatile sig_atomic_t endSignalled = 0;
volatile sig_atomic_t waitingOnServer = 0;
int wakePipe[2] = {-1, -1};  // a byte written for each signal
timer_t graceTimer{};

void SetGraceTimer(long nanoseconds) {
    const itimerspec grace{{0, 0}, {0, nanoseconds}};
    timer_settime(graceTimer, 0, &grace, nullptr);
}

// Only async-signal-safe calls: write, timer_settime.
void NoteEndSignal(int) {
    const int savedErrno = errno;
    endSignalled = 1;
    const char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
        // The pipe is full: it is readable already.
    }
    if (waitingOnServer != 0) {
        SetGraceTimer(kEndGraceNs);
    }
    errno = savedErrno;
}

// NOTE: Xlib waits for the server's replies, and for room to send, without a bound, and resumes
// its wait when a signal interrupts it; a server that stops answering is left here, at the grace
// timer, with no other call to Xlib.
void EndAtOnce(int) {
    _exit(0);
}

}  // namespace

void WatchEndSignals() {
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = EndAtOnce;
    sigaction(SIGALRM, &action, nullptr);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    timer_create(CLOCK_MONOTONIC, &expiry, &graceTimer);
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kEndSignals) {
        sigaction(signal, &action, nullptr);
    }
}

bool EndSignalled() {
    return endSignalled != 0;
}

int EndSignalFd() {
    return wakePipe[0];
}

bool BeginServerWait() {
    // Marked first: a signal after the check below finds the mark and sets the timer.
    waitingOnServer = 1;
    if (endSignalled != 0) {
        EndServerWait();
        return false;
    }
    return true;
}

void EndServerWait() {
    waitingOnServer = 0;
    if (endSignalled != 0) {
        SetGraceTimer(0);
    }
}
