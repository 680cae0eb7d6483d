// The screensaver tests' and benchmark's view of the screen, from outside the module.
// Usage:
//   saver_probe window WIDTH HEIGHT   makes a window, prints its id, then takes "resize W H"
//                                     lines on standard input; destroys it at the end of input
//   saver_probe grab WINDOW|root[:WxH+X+Y] PIXELS
//                                     writes the window's width, height and pixels (0x00RRGGBB,
//                                     top row first), 32-bit words each, to PIXELS; with a
//                                     geometry, those of that part of the window alone
//   saver_probe check PIXELS cover|fit DETAIL LATEST OUT
//                                     checks that the pixels grabbed show one
//                                     frame of the flight scaled: every whole-factor block one
//                                     colour, black around a fitted frame. Finds the frame number
//                                     n and elapsed time e (at most LATEST ms) that draw it, prints
//                                     "n e factor", and writes the frame's words (bottom row first)
//                                     to OUT, those the window does not show as 0xFFFFFFFF. DETAIL
//                                     is a detail file, or terrain:NAME:PALETTE for a built-in
//                                     terrain's flight shown in a palette
//   saver_probe same SHOWN FRAME      whether the words of SHOWN equal those of FRAME (a raw frame
//                                     from flyover-capture) wherever SHOWN has one
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/saver_look.h"
#include "display/frame_scale.h"
#include "render/flight.h"
#include "render/fpu.h"
#include "render/frame.h"
#include "render/march.h"
#include "render/render_frame.h"
#include "render/view_rays.h"

namespace {

constexpr std::uint32_t kNotShown = 0xFFFFFFFFu;

int Fail(const std::string& message) {
    std::fprintf(stderr, "saver_probe: %s\n", message.c_str());
    return 1;
}

int MakeWindow(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XStoreName(display, window, "saver-probe");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    std::string command;
    while (std::cin >> command) {
        if (command == "resize" && std::cin >> width >> height) {
            XResizeWindow(display, window, width, height);
            XSync(display, False);
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return 0;
}

// The colour a frame word shows on the screen, whose pixels have no fourth byte.
std::uint32_t ColourOf(std::uint32_t word) {
    return word & 0xFFFFFFu;
}

// A window's pixels as grabbed.
struct Grab {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // top row first
};

// Reads the frame's colours out of the window's image, checking the blocks and the margins.
bool ReadFrame(const Grab& image, const FrameScale& scale, std::vector<std::uint32_t>& frame,
               std::string& error) {
    frame.assign(kFramePixels, 0);
    std::vector<bool> seen(kFramePixels, false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            const int fx = x - scale.x;
            const int fy = y - scale.y;
            if (fx < 0 || fy < 0 || fx >= kFrameWidth * scale.factor ||
                fy >= kFrameHeight * scale.factor) {
                if (pixel != 0) {
                    error = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside the frame is not black";
                    return false;
                }
                continue;
            }
            const int column = fx / scale.factor;
            const int row = kFrameHeight - 1 - fy / scale.factor;  // counted from the bottom
            const int index = row * kFrameWidth + column;
            if (seen[index] && frame[index] != pixel) {
                error = "the block of frame pixel (" + std::to_string(column) + ", " +
                        std::to_string(kFrameHeight - 1 - row) + ") is not one colour";
                return false;
            }
            seen[index] = true;
            frame[index] = pixel;
        }
    }
    return true;
}

// Whether the sky that the rays of elapsed time e show is that of the visible pixels of `frame`,
// the sky's colour `sky`.
bool SkyMatches(const std::vector<std::uint32_t>& frame, const std::vector<bool>& visible,
                std::uint32_t sky, std::int32_t e, std::vector<ViewRay>& rays) {
    CameraState camera;
    const ViewAngles angles = AdvanceCamera(camera, e);
    BuildViewRays(rays.data(), angles.yz, angles.xy, angles.xz, kFrameWidth, kFrameHeight);
    for (int k = 0; k < kFramePixels; ++k) {
        const int index = PixelOfRay(k, kFramePixels);
        if (visible[index] && IsGroundRay(rays[k]) == (frame[index] == sky)) {
            return false;
        }
    }
    return true;
}

// Finds the frame count n and elapsed time e whose frame, in the flight's palette, shows the
// colours of `frame` on its visible pixels, the latest e first: the frame shown is one of the last
// drawn. Each frame comes at least 21 ms after the one before, so n <= e / 21. The sky depends on
// e alone, so the rays of each e are built once and the ground checked only where the sky
// matches: first a few ground pixels, each ray marched alone, then the whole frame as the saver
// draws it.
bool FindFrame(const std::vector<std::uint32_t>& frame, const std::vector<bool>& visible,
               ShownFlight& shown, std::int32_t latestMs, std::int32_t& n, std::int32_t& e) {
    Flight& flight = shown.flight;
    RenderState& render = *flight.render;
    const std::uint32_t sky = ColourOf(shown.palette->sky);
    std::vector<int> samples;
    for (int i = 0; i < kFramePixels; i += 127) {
        if (visible[i] && frame[i] != sky) {
            samples.push_back(i);
        }
    }
    std::vector<ViewRay> rays(kFramePixels);
    for (e = latestMs; e >= 21; --e) {
        if (!SkyMatches(frame, visible, sky, e, rays)) {
            continue;
        }
        for (n = e / 21; n >= 1; --n) {
            CameraState camera;
            SkipCamera(camera, static_cast<std::uint64_t>(n));
            const MarchOrigin origin = OriginOf(camera);
            SetExtendedPrecision();
            bool same = true;
            for (std::size_t s = 0; s < samples.size() && same; ++s) {
                std::uint32_t word = 0;
                render.march(&rays[PixelOfRay(samples[s], kFramePixels)], 1, *flight.heightMap,
                             origin, &word, nullptr);
                same = ColourOf(shown.palette->ground[word & 0xFFu]) == frame[samples[s]];
            }
            if (!same) {
                continue;
            }
            render.camera = CameraState{};
            SkipCamera(render.camera, static_cast<std::uint64_t>(n - 1));
            DrawShownFrame(&shown, e);
            for (int i = 0; i < kFramePixels && same; ++i) {
                same = !visible[i] || ColourOf(flight.framebuffer[i]) == frame[i];
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

int GrabWindow(Display* display, const std::string& which, const char* outPath) {
    const std::size_t colon = which.find(':');
    const std::string name = which.substr(0, colon);
    const Window window =
        name == "root" ? DefaultRootWindow(display) : std::strtoul(name.c_str(), nullptr, 0);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return Fail("no window " + name);
    }
    int left = 0;
    int top = 0;
    unsigned width = static_cast<unsigned>(attributes.width);
    unsigned height = static_cast<unsigned>(attributes.height);
    if (colon != std::string::npos &&
        XParseGeometry(which.c_str() + colon + 1, &left, &top, &width, &height) !=
            (WidthValue | HeightValue | XValue | YValue)) {
        return Fail("not a geometry WxH+X+Y: " + which.substr(colon + 1));
    }
    XImage* image = XGetImage(display, window, left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return Fail("cannot read the window's pixels");
    }
    std::vector<std::uint32_t> words = {width, height};
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            words.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    std::FILE* out = std::fopen(outPath, "wb");
    if (out == nullptr || std::fwrite(words.data(), 4, words.size(), out) != words.size() ||
        std::fclose(out) != 0) {
        return Fail(std::string("cannot write ") + outPath);
    }
    return 0;
}

bool ReadGrab(const char* path, Grab& grab) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::uint32_t size[2] = {};
    bool read = std::fread(size, 4, 2, file) == 2 && size[0] > 0 && size[1] > 0 &&
                size[0] <= 16384 && size[1] <= 16384;
    if (read) {
        grab.width = static_cast<std::int32_t>(size[0]);
        grab.height = static_cast<std::int32_t>(size[1]);
        grab.pixels.resize(static_cast<std::size_t>(size[0]) * size[1]);
        read = std::fread(grab.pixels.data(), 4, grab.pixels.size(), file) == grab.pixels.size();
    }
    std::fclose(file);
    return read;
}

// Starts the flight over `detail`: a detail file in grey, or terrain:NAME:PALETTE.
bool StartShownFlight(ShownFlight& shown, const std::string& detail) {
    constexpr std::string_view kTerrain = "terrain:";
    if (!detail.starts_with(kTerrain)) {
        const char* const paths[] = {detail.c_str()};
        ShowInPalette(shown, Palettes()[0]);
        return StartFlight(shown.flight, {false, paths, 1}) == FlightStart::kReady;
    }
    const std::string names = detail.substr(kTerrain.size());
    const std::size_t colon = names.find(':');
    const BuiltinTerrain* terrain = FindBuiltinTerrain(names.substr(0, colon));
    const Palette* palette =
        colon != std::string::npos ? FindPalette(names.substr(colon + 1)) : nullptr;
    if (terrain == nullptr || palette == nullptr) {
        return false;
    }
    ShowInPalette(shown, *palette);
    return StartFlight(shown.flight, BuiltinTerrainDetail(*terrain)) == FlightStart::kReady;
}

int Check(const char* grabPath, bool fit, const std::string& detail, std::int32_t latestMs,
          const char* outPath) {
    Grab image;
    if (!ReadGrab(grabPath, image)) {
        return Fail(std::string("cannot read the pixels in ") + grabPath);
    }
    const std::int32_t windowWidth = image.width;
    const std::int32_t windowHeight = image.height;
    const FrameScale scale =
        fit ? ScaleToFit(windowWidth, windowHeight, kFrameWidth, kFrameHeight)
            : ScaleToCover(windowWidth, windowHeight, kFrameWidth, kFrameHeight);
    std::vector<std::uint32_t> frame;
    std::string error;
    if (!ReadFrame(image, scale, frame, error)) {
        return Fail(error);
    }
    // The frame pixels that the window shows at all.
    std::vector<bool> visible(kFramePixels, false);
    for (int row = 0; row < kFrameHeight; ++row) {
        for (int column = 0; column < kFrameWidth; ++column) {
            const int top = scale.y + (kFrameHeight - 1 - row) * scale.factor;
            const int left = scale.x + column * scale.factor;
            visible[row * kFrameWidth + column] = left + scale.factor > 0 && left < windowWidth &&
                                                  top + scale.factor > 0 && top < windowHeight;
        }
    }
    ShownFlight shown;
    if (!StartShownFlight(shown, detail)) {
        return Fail("cannot fly over " + detail);
    }
    std::int32_t n = 0;
    std::int32_t e = 0;
    if (!FindFrame(frame, visible, shown, latestMs, n, e)) {
        return Fail("the window shows no frame of the flight up to " + std::to_string(latestMs) +
                    " ms");
    }
    // The words of the frame found, where the window shows them.
    for (int i = 0; i < kFramePixels; ++i) {
        frame[i] = visible[i] ? shown.flight.framebuffer[i] : kNotShown;
    }
    std::FILE* out = std::fopen(outPath, "wb");
    if (out == nullptr || std::fwrite(frame.data(), 4, frame.size(), out) != frame.size() ||
        std::fclose(out) != 0) {
        return Fail(std::string("cannot write ") + outPath);
    }
    std::printf("%d %d %d\n", n, e, scale.factor);
    return 0;
}

bool ReadWords(const char* path, std::vector<std::uint32_t>& words) {
    words.assign(kFramePixels, 0);
    std::FILE* file = std::fopen(path, "rb");
    const bool read =
        file != nullptr && std::fread(words.data(), 4, words.size(), file) == words.size();
    if (file != nullptr) {
        std::fclose(file);
    }
    return read;
}

int Same(const char* shownPath, const char* framePath) {
    std::vector<std::uint32_t> shown;
    std::vector<std::uint32_t> frame;
    if (!ReadWords(shownPath, shown) || !ReadWords(framePath, frame)) {
        return Fail("cannot read two frames");
    }
    for (int i = 0; i < kFramePixels; ++i) {
        if (shown[i] != kNotShown && shown[i] != frame[i]) {
            return Fail("frame word " + std::to_string(i) + " differs");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 4) {
        return Same(argv[2], argv[3]);
    }
    if (mode == "check" && argc == 7) {
        return Check(argv[2], std::string(argv[3]) == "fit", argv[4], std::atoi(argv[5]), argv[6]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("cannot open the X display");
    }
    int code = 0;
    if (mode == "window" && argc == 4) {
        code = MakeWindow(display, std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (mode == "grab" && argc == 4) {
        code = GrabWindow(display, argv[2], argv[3]);
    } else {
        code = Fail(
            "usage: saver_probe window W H | grab WINDOW|root[:WxH+X+Y] PIXELS | check PIXELS "
            "cover|fit DETAIL LATEST OUT | same A B");
    }
    XCloseDisplay(display);
    return code;
}
