// The screensavers' terrain and palette, and the colour pass over each frame drawn.
#include "app/saver_look.h"

#include "render/frame.h"

namespace {

// The `name`s of `items`, in order.
template <class Items>
std::vector<const char*> NameList(const Items& items) {
    std::vector<const char*> names;
    for (const auto& item : items) {
        names.push_back(item.name);
    }
    return names;
}

// `names`, ", " between them and " or " before the last.
std::string Joined(const std::vector<const char*>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 < names.size() ? ", " : " or ") + std::string(names[i]);
    }
    return text;
}

bool IsGrey(const Palette* palette) {
    return palette == nullptr || palette == &Palettes()[0];
}

}  // namespace

const Palette& ShownPalette(const SaverLook& look) {
    if (look.palette != nullptr) {
        return *look.palette;
    }
    const Palette* own = look.terrain != nullptr ? FindPalette(look.terrain->palette) : nullptr;
    return own != nullptr ? *own : Palettes()[0];
}

DetailSource BuiltinTerrainDetail(const BuiltinTerrain& terrain) {
    return {false, nullptr, 0, NoDetail::kMade, terrain.make};
}

std::vector<const char*> TerrainNameList() {
    return NameList(BuiltinTerrains());
}

std::vector<const char*> PaletteNameList() {
    return NameList(Palettes());
}

std::string TerrainNames() {
    return Joined(TerrainNameList());
}

std::string PaletteNames() {
    return Joined(PaletteNameList());
}

void ShowInPalette(ShownFlight& shown, const Palette& palette) {
    shown.palette = &palette;
    if (!IsGrey(&palette) && shown.grey == nullptr) {
        shown.grey = std::make_unique<std::uint32_t[]>(kFramePixels);
    }
}

void DrawShownFrame(void* shown, std::int32_t elapsedMs) {
    ShownFlight& s = *static_cast<ShownFlight*>(shown);
    if (IsGrey(s.palette)) {
        DrawFlightFrame(&s.flight, elapsedMs);
        return;
    }
    // Without a colour map the pass reads no hit cells, so the march records none.
    RenderFrame(*s.flight.render, elapsedMs, s.grey.get());
    ColourFrame(s.grey.get(), nullptr, *s.palette, nullptr, s.flight.framebuffer.get());
}
