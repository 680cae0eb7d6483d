// The X11 backend against a live X server: where each framebuffer word lands on the screen, how
// the Escape state follows the keyboard wherever the focus is, the steering keys while the window
// has the focus, and the tick.
// NOTE: GoogleTest comes before the X headers, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "render/frame.h"

namespace {

// The test's own connection, acting as the user and as another client on the same server.
Display* user = nullptr;
bool escapeAtFirstPoll = false;

void SetKey(KeySym symbol, bool down) {
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, symbol), down, CurrentTime);
    XSync(user, False);
}

// Polls QuitRequested until it answers `wanted`, for up to two seconds; returns the last answer.
bool EscapeSettlesTo(bool wanted) {
    bool down = !wanted;
    for (int i = 0; i < 200 && down != wanted; ++i) {
        usleep(10000);
        down = QuitRequested();
    }
    return down;
}

// Polls SteerKeysDown until it answers `wanted`, for up to two seconds; returns the last answer.
std::uint32_t SteerKeysSettleTo(std::uint32_t wanted) {
    std::uint32_t down = SteerKeysDown();
    for (int i = 0; i < 200 && down != wanted; ++i) {
        usleep(10000);
        down = SteerKeysDown();
    }
    return down;
}

// The program's window: the root's child of class "flyover".
Window ProgramWindow() {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    XQueryTree(user, DefaultRootWindow(user), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && found == None; ++i) {
        XClassHint hint{};
        if (XGetClassHint(user, children[i], &hint) != 0) {
            if (std::string(hint.res_name) == "flyover") {
                found = children[i];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

// Gives `window` the keyboard focus and waits until the server has done so.
void Focus(Window window) {
    XSetInputFocus(user, window, RevertToParent, CurrentTime);
    XSync(user, False);
}

// Polls QuitRequested for a tenth of a second; true if it ever answered down.
bool EscapeSeenWithin100Ms() {
    bool seen = false;
    for (int i = 0; i < 10; ++i) {
        usleep(10000);
        seen = QuitRequested() || seen;
    }
    return seen;
}

// The screen's top-left 256 x 256 pixels as 0xRRGGBB, row by row from the top.
std::vector<std::uint32_t> GrabCorner() {
    XImage* image = XGetImage(user, DefaultRootWindow(user), 0, 0, kFrameWidth, kFrameHeight,
                              AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels(kFramePixels);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            pixels[y * kFrameWidth + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Returns the screen's corner once it shows `expected`, or as it is after two seconds.
std::vector<std::uint32_t> WaitForCorner(const std::vector<std::uint32_t>& expected) {
    std::vector<std::uint32_t> shown = GrabCorner();
    for (int i = 0; i < 200 && shown != expected; ++i) {
        usleep(10000);
        shown = GrabCorner();
    }
    return shown;
}

std::uint32_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

class X11Display : public testing::Test {
protected:
    // Escape goes down before the display opens, so only the seeded state can report it.
    static void SetUpTestSuite() {
        user = XOpenDisplay(nullptr);
        ASSERT_NE(user, nullptr);
        SetKey(XK_Escape, true);
        ASSERT_TRUE(OpenDisplay(0, 0, kFrameWidth, kFrameHeight));
        escapeAtFirstPoll = QuitRequested();
        SetKey(XK_Escape, false);
        ASSERT_FALSE(EscapeSettlesTo(false));
    }
};

TEST_F(X11Display, EscapeHeldBeforeOpeningIsDownAtFirstPoll) {
    EXPECT_TRUE(escapeAtFirstPoll);
}

TEST_F(X11Display, EscapeFollowsTheKeyWhileAnotherWindowHasTheFocus) {
    const Window other =
        XCreateSimpleWindow(user, DefaultRootWindow(user), 400, 400, 50, 50, 0, 0, 0);
    XMapWindow(user, other);
    XSync(user, False);
    XSetInputFocus(user, other, RevertToParent, CurrentTime);
    XSync(user, False);

    SetKey(XK_a, true);
    SetKey(XK_Shift_L, true);
    EXPECT_FALSE(EscapeSeenWithin100Ms()) << "other keys count as Escape";
    SetKey(XK_Escape, true);
    EXPECT_TRUE(EscapeSettlesTo(true));
    SetKey(XK_a, false);
    EXPECT_TRUE(EscapeSettlesTo(true)) << "releasing another key released Escape";
    SetKey(XK_Escape, false);
    EXPECT_FALSE(EscapeSettlesTo(false));
    SetKey(XK_Shift_L, false);

    XDestroyWindow(user, other);
    XSync(user, False);
}

TEST_F(X11Display, EscapePressedAndReleasedBetweenPollsIsNotSeen) {
    SetKey(XK_Escape, true);
    SetKey(XK_Escape, false);
    usleep(50000);
    EXPECT_FALSE(QuitRequested());
}

TEST_F(X11Display, SteerKeysCountOnlyWhileTheWindowHasTheFocus) {
    const Window ours = ProgramWindow();
    ASSERT_NE(ours, None);
    const Window other =
        XCreateSimpleWindow(user, DefaultRootWindow(user), 400, 400, 50, 50, 0, 0, 0);
    XMapWindow(user, other);
    Focus(other);
    SetKey(XK_Left, true);
    usleep(100000);
    EXPECT_EQ(SteerKeysDown(), 0u) << "a key typed into another window counts";
    SetKey(XK_Left, false);

    // The first call titled the window as steered.
    char* title = nullptr;
    ASSERT_NE(XFetchName(user, ours, &title), 0);
    EXPECT_STREQ(title, "flyover - steering");
    XFree(title);

    Focus(ours);
    SetKey(XK_Left, true);
    SetKey(XK_w, true);
    EXPECT_EQ(SteerKeysSettleTo(kKeyLeft | kKeyClimb), kKeyLeft | kKeyClimb);
    SetKey(XK_Left, false);
    EXPECT_EQ(SteerKeysSettleTo(kKeyClimb), kKeyClimb);
    // The focus goes while W is held: its release is never reported here, and it counts no more.
    Focus(other);
    EXPECT_EQ(SteerKeysSettleTo(0), 0u);
    SetKey(XK_w, false);
    Focus(ours);
    EXPECT_EQ(SteerKeysSettleTo(0), 0u);

    XDestroyWindow(user, other);
    XSync(user, False);
}

TEST_F(X11Display, EachSteeringKeyStandsForItsControl) {
    struct KeyCase {
        KeySym symbol;
        bool shifted;
        std::uint32_t key;
    };
    // On the server's US keyboard '+' is Shift and '=', and the '=' key counts without Shift too.
    const KeyCase cases[] = {
        {XK_Left, false, kKeyLeft},
        {XK_a, false, kKeyLeft},
        {XK_Right, false, kKeyRight},
        {XK_d, false, kKeyRight},
        {XK_Up, false, kKeyClimb},
        {XK_w, false, kKeyClimb},
        {XK_Down, false, kKeyDive},
        {XK_s, false, kKeyDive},
        {XK_Page_Up, false, kKeyLookUp},
        {XK_e, false, kKeyLookUp},
        {XK_Page_Down, false, kKeyLookDown},
        {XK_q, false, kKeyLookDown},
        {XK_equal, true, kKeyFaster},
        {XK_equal, false, kKeyFaster},
        {XK_KP_Add, false, kKeyFaster},
        {XK_minus, false, kKeySlower},
        {XK_KP_Subtract, false, kKeySlower},
        {XK_space, false, kKeyAutomatic},
        {XK_a, true, kKeyLeft},
        {XK_x, false, 0},
    };
    Focus(ProgramWindow());
    for (const KeyCase& c : cases) {
        ASSERT_NE(XKeysymToKeycode(user, c.symbol), 0) << XKeysymToString(c.symbol);
        if (c.shifted) {
            SetKey(XK_Shift_L, true);
        }
        SetKey(c.symbol, true);
        if (c.key == 0) {
            usleep(100000);
        }
        EXPECT_EQ(SteerKeysSettleTo(c.key), c.key) << XKeysymToString(c.symbol);
        SetKey(c.symbol, false);
        // Shift let go first or last, the key's release counts all the same.
        if (c.shifted) {
            SetKey(XK_Shift_L, false);
        }
        EXPECT_EQ(SteerKeysSettleTo(0), 0u) << XKeysymToString(c.symbol);
    }
}

TEST_F(X11Display, AHeldKeyStaysDownThroughItsAutoRepeat) {
    Focus(ProgramWindow());
    SetKey(XK_Right, true);
    ASSERT_EQ(SteerKeysSettleTo(kKeyRight), kKeyRight);
    // Held well past the server's repeat delay (Xvfb's is 660 ms, then 25 repeats a second),
    // polled as a frame loop does.
    bool dropped = false;
    for (int i = 0; i < 150; ++i) {
        usleep(10000);
        dropped = dropped || SteerKeysDown() != kKeyRight;
    }
    EXPECT_FALSE(dropped) << "the server's auto-repeat let the key go";
    SetKey(XK_Right, false);
    EXPECT_EQ(SteerKeysSettleTo(0), 0u);
}

TEST_F(X11Display, EveryWordLandsAtItsPointTopRowFirstWithTheTopByteIgnored) {
    // Red is the row counted from the bottom, green the column, blue their mix; the top byte is
    // noise that must not show.
    std::vector<std::uint32_t> framebuffer(kFramePixels);
    std::vector<std::uint32_t> expected(kFramePixels);
    for (std::uint32_t row = 0; row < kFrameHeight; ++row) {
        for (std::uint32_t column = 0; column < kFrameWidth; ++column) {
            const std::uint32_t colour = row << 16 | column << 8 | (((row * 3) ^ column) & 0xFF);
            framebuffer[row * kFrameWidth + column] =
                ((row * 131 + column * 7) & 0xFF) << 24 | colour;
            expected[(kFrameHeight - 1 - row) * kFrameWidth + column] = colour;
        }
    }
    PresentFrame(framebuffer.data());
    std::vector<std::uint32_t> shown = WaitForCorner(expected);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(shown[0], framebuffer[kFrameWidth * (kFrameHeight - 1)] & 0xFFFFFF)
        << "top-left pixel";
    EXPECT_EQ(shown[(kFrameHeight - 1) * kFrameWidth], framebuffer[0] & 0xFFFFFF)
        << "bottom-left pixel";
    EXPECT_TRUE(shown == expected);

    // The next presentation replaces the whole image, and the words have been taken over when
    // the call returns: clearing them at once changes nothing on the screen.
    for (std::uint32_t& word : framebuffer) {
        word = ~word;
    }
    for (std::uint32_t& pixel : expected) {
        pixel = ~pixel & 0xFFFFFF;
    }
    PresentFrame(framebuffer.data());
    std::fill(framebuffer.begin(), framebuffer.end(), 0u);
    EXPECT_TRUE(WaitForCorner(expected) == expected);
}

TEST_F(X11Display, TickIsTheMonotonicClockInMilliseconds) {
    const std::uint32_t before = MonotonicMs();
    const std::uint32_t tick = ReadTick();
    const std::uint32_t after = MonotonicMs();
    EXPECT_LE(tick - before, after - before);
    usleep(30000);
    EXPECT_GE(ReadTick() - tick, 30u);
}

}  // namespace
