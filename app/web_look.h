// What the page's frames are shown in: a palette of the table, or a dropped picture's own colours
// laid over the terrain made from it, as a colour pass after each frame is drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "render/colour.h"
#include "render/render_frame.h"
#include "terrain/map.h"

struct WebLook {
    const Palette* palette = &Palettes()[0];  // grey: the frames as drawn, no colour pass
    bool pictureColours = false;              // the picture's colours asked for, where it is flown
    // The colours of the last picture fitted, and the detail image fitted to it: they are flown
    // only over that detail image.
    bool havePicture = false;
    std::unique_ptr<ColourMap> pictureMap = std::make_unique<ColourMap>();
    std::unique_ptr<DetailImage> pictureDetail = std::make_unique<DetailImage>();
    bool mapFlown = false;  // the flight is over the picture's detail image
    // The frame as drawn and its hit cells, allocated once colour is first asked for.
    std::unique_ptr<std::uint32_t[]> grey;
    std::unique_ptr<std::uint16_t[]> cells;
};

// Keeps the colour map of the picture `rgba` (`height` rows of `width` pixels, sizes checked by
// the caller), made as flyover-detail --colour-map-out makes it, for flights over `fitted`.
void KeepPictureColours(WebLook& look, const std::uint8_t* rgba, int width, int height,
                        const DetailImage& fitted);

// Marks whether the flight starting over `flown` has the kept picture's colours to show.
void StartLook(WebLook& look, const DetailImage& flown);

// Shows the frames from the next one drawn in `palette`, or, with `pictureColours` where the
// flight has them, in the picture's colours under the palette's sky.
void ChooseLook(WebLook& look, const Palette& palette, bool pictureColours);

// Whether the flight's frames are now shown in the picture's colours.
bool PictureColoursShown(const WebLook& look);

// RenderSteeredFrame into `framebuffer`, then the look's colour pass; with grey and no picture
// colours the frame is drawn straight into `framebuffer` and no hit cells are asked for.
void DrawLookedFrame(WebLook& look, RenderState& render, const Controls& controls,
                     std::int32_t elapsedMs, std::uint32_t* framebuffer);
