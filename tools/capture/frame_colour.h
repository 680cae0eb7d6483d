// The colour a capture's frames are written in: the frames as drawn, or each frame drawn with its
// hit cells and recoloured by a palette and, when given, a colour map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/colour.h"
#include "render/render_frame.h"

struct FrameColour {
    const Palette* palette = nullptr;  // null: the frames as drawn, no colour pass
    const ColourMap* map = nullptr;    // with a palette: the cells' colours in place of its ground
};

// A renderer's room for colouring: its grey frame and hit cells, allocated on first use.
struct ColourBuffers {
    std::vector<std::uint32_t> grey;
    std::vector<std::uint16_t> cells;
};

// Writes to `out` the frame DrawFrameAt draws from `state` at `angles`, recoloured by ColourFrame
// when `colour` has a palette, the grey frame and its hit cells drawn into `buffers`.
void DrawCaptureFrame(RenderState& state, ViewAngles angles, const FrameColour& colour,
                      ColourBuffers& buffers, std::uint32_t* out);

// Reads the colour map file `path` (exactly kColourMapBytes) into `map`; on failure `error` is one
// line naming `flag`, the file and the fault.
bool ReadColourMap(const std::string& flag, const std::string& path, ColourMap& map,
                   std::string& error);
