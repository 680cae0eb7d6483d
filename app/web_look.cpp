// The page's palettes and a picture's own colours, laid over each frame after it is drawn.
#include "app/web_look.h"

#include <cstring>

#include "render/frame.h"
#include "terrain/picture_colour.h"

void KeepPictureColours(WebLook& look, const std::uint8_t* rgba, int width, int height,
                        const DetailImage& fitted) {
    // One buffer serves every call and is overwritten each time, so calls must not overlap.
    static std::uint8_t rgb[kColourMapBytes];
    MakePictureColour(rgba, width, height, rgb);
    ColourMapFromBytes(rgb, *look.pictureMap);
    *look.pictureDetail = fitted;
    // mapFlown stays as it was until StartLook compares the next flight with this picture.
    look.havePicture = true;
}

void StartLook(WebLook& look, const DetailImage& flown) {
    // Compares cell contents, not addresses, so a separate copy of the fitted image still matches.
    look.mapFlown =
        look.havePicture && std::memcmp(look.pictureDetail->cells, flown.cells, kMapCells) == 0;
}

void ChooseLook(WebLook& look, const Palette& palette, bool pictureColours) {
    look.palette = &palette;
    look.pictureColours = pictureColours;
    // Grey is recognised by its address in the table, so a copy of that entry would count as a
    // colour. Both buffers are made together, which lets grey alone stand for the pair.
    if (look.grey == nullptr && (pictureColours || &palette != &Palettes()[0])) {
        look.grey = std::make_unique<std::uint32_t[]>(kFramePixels);
        look.cells = std::make_unique<std::uint16_t[]>(kFramePixels);
    }
}

bool PictureColoursShown(const WebLook& look) {
    return look.pictureColours && look.mapFlown;
}

void DrawLookedFrame(WebLook& look, RenderState& render, const Controls& controls,
                     std::int32_t elapsedMs, std::uint32_t* framebuffer) {
    const bool map = PictureColoursShown(look);
    if (!map && look.palette == &Palettes()[0]) {
        // Clears the pointer an earlier picture-coloured frame may have left in render.
        render.hitCells = nullptr;
        RenderSteeredFrame(render, controls, elapsedMs, framebuffer);
        return;
    }
    // A palette alone reads no hit cells, so the march records none.
    render.hitCells = map ? look.cells.get() : nullptr;
    // ChooseLook has allocated grey by now, since either condition leading here made it do so.
    RenderSteeredFrame(render, controls, elapsedMs, look.grey.get());
    ColourFrame(look.grey.get(), look.cells.get(), *look.palette,
                map ? look.pictureMap.get() : nullptr, framebuffer);
}
