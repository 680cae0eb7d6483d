// The frame header that both Win32 backends describe the framebuffer with to the GDI.
#pragma once

#include <windows.h>

#include <cstdint>

static_assert(sizeof(BITMAPINFOHEADER) == 40, "the frame header's biSize is 40");

// Fills the header of `header` for a width x height framebuffer of 32-bit BI_RGB words, bottom row
// first; every other field is 0, and the colour table is left as it is.
inline void FillFrameHeader(BITMAPINFO& header, std::int32_t width, std::int32_t height) {
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = height;  // positive: rows are stored bottom-up
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    header.bmiHeader.biSizeImage = 0;
    header.bmiHeader.biXPelsPerMeter = 0;
    header.bmiHeader.biYPelsPerMeter = 0;
    header.bmiHeader.biClrUsed = 0;
    header.bmiHeader.biClrImportant = 0;
}
