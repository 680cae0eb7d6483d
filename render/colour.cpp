// The palettes, and the colour pass over a grey frame and its hit cells, in integers only.
#include "render/colour.h"

#include "render/frame.h"
#include "render/march.h"

namespace {

// A colour at grey level `g`: the palette runs through these, straight from one to the next.
struct Stop {
    int g;
    std::uint32_t rgb;  // 0xRRGGBB
};

constexpr std::uint32_t Channel(std::uint32_t rgb, int shift) {
    return (rgb >> shift) & 0xFFu;
}

// Channel by channel from `a` at 0 to `b` at `span`, rounded to nearest, at `at` in 0..span.
constexpr std::uint32_t Between(std::uint32_t a, std::uint32_t b, int at, int span) {
    std::uint32_t rgb = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int from = static_cast<int>(Channel(a, shift));
        const int to = static_cast<int>(Channel(b, shift));
        const int value = (2 * from * (span - at) + 2 * to * at + span) / (2 * span);
        rgb |= static_cast<std::uint32_t>(value) << shift;
    }
    return rgb;
}

// The ground words of a palette of stops (the first at 0, the last at 255, rising): between two
// stops the colour runs straight, and two stops one level apart make a sharp edge.
template <std::size_t N>
constexpr std::array<std::uint32_t, 256> Ramp(const Stop (&stops)[N]) {
    std::array<std::uint32_t, 256> ground{};
    std::size_t s = 0;
    for (int g = 0; g < 256; ++g) {
        while (s + 2 < N && stops[s + 1].g <= g) {
            ++s;
        }
        const Stop& a = stops[s];
        const Stop& b = stops[s + 1];
        const std::uint32_t rgb = g >= b.g ? b.rgb : Between(a.rgb, b.rgb, g - a.g, b.g - a.g);
        ground[static_cast<std::size_t>(g)] = kGroundBase | rgb;
    }
    return ground;
}

constexpr std::array<std::uint32_t, 256> GreyGround() {
    std::array<std::uint32_t, 256> ground{};
    for (std::uint32_t g = 0; g < 256; ++g) {
        ground[g] = GroundWord(g);
    }
    return ground;
}

// The sea, the shore, grass, rock and snow, by height.
constexpr Stop kEarth[] = {{0, 0x0A2A66},   {127, 0x2F6FB0}, {128, 0xD8C890}, {139, 0xC8B070},
                           {140, 0x5E9A3A}, {190, 0x2E6624}, {191, 0x6E6A5E}, {224, 0x8A8478},
                           {225, 0xF2F4F8}, {255, 0xFFFFFF}};
// Valleys in shadow under a low sun, the heights catching its last light.
constexpr Stop kDusk[] = {
    {0, 0x140A2A}, {110, 0x3A2458}, {180, 0x9A4A6A}, {230, 0xF08A50}, {255, 0xFFD890}};
// Blue-white ice, darker and bluer in the deep.
constexpr Stop kIce[] = {{0, 0x0A1E3C}, {120, 0x3A78B0}, {190, 0xA8D4F0}, {255, 0xFFFFFF}};
// Sand, pale on the crests.
constexpr Stop kDesert[] = {
    {0, 0x4A2810}, {80, 0x8A5428}, {140, 0xC88A48}, {200, 0xF0C880}, {255, 0xFFF4D8}};
// Red rock in bands: dark floors, rust walls, pale tops.
constexpr Stop kOchre[] = {{0, 0x3A1A10},   {100, 0x7A3418}, {150, 0xB85A28},
                           {190, 0xD88A48}, {225, 0xE8C090}, {255, 0xF4E0C0}};

constexpr Palette kPalettes[] = {
    {"grey", "the frame as drawn: grey land under a violet-blue sky", kSkyWord, GreyGround()},
    {"earth", "sea, sand, grass, rock and snow by height", 0x0087B8E8u, Ramp(kEarth)},
    {"dusk", "violet valleys and sunlit orange heights", 0x00E07858u, Ramp(kDusk)},
    {"ice", "deep blue to white", 0x00C8DCF0u, Ramp(kIce)},
    {"desert", "sand, pale on the crests", 0x0090C0E8u, Ramp(kDesert)},
    {"ochre", "banded red rock", 0x00A8C8E0u, Ramp(kOchre)},
};

}  // namespace

std::span<const Palette> Palettes() {
    return kPalettes;
}

const Palette* FindPalette(std::string_view name) {
    for (const Palette& palette : kPalettes) {
        if (name == palette.name) {
            return &palette;
        }
    }
    return nullptr;
}

void ColourMapFromBytes(const std::uint8_t* rgb, ColourMap& map) {
    for (int i = 0; i < kMapCells; ++i) {
        map.cells[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
}

void ColourFrame(const std::uint32_t* grey, const std::uint16_t* hitCells, const Palette& palette,
                 const ColourMap* map, std::uint32_t* out) {
    for (std::int32_t i = 0; i < kFramePixels; ++i) {
        const std::uint32_t word = grey[i];
        const std::uint32_t g = word & 0xFFu;
        if (word == kSkyWord) {
            out[i] = palette.sky;
        } else if (map == nullptr) {
            out[i] = palette.ground[g];
        } else {
            const std::uint32_t rgb = map->cells[hitCells[i]];
            const std::uint32_t shade = g + 64;
            out[i] = kGroundBase | ((rgb >> 16) * shade + 159) / 319 << 16 |
                     (((rgb >> 8) & 0xFFu) * shade + 159) / 319 << 8 |
                     ((rgb & 0xFFu) * shade + 159) / 319;
        }
    }
}
