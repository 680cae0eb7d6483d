// Helpers shared by the reliability tests: a scratch working directory, a detail image with
// texture, and the check that a frame holds nothing but sky and greys of the heightmap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "terrain/map.h"

// Makes a fresh empty directory the working directory for the object's lifetime.
class ScratchDir {
public:
    explicit ScratchDir(const char* name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// A detail image whose heightmap holds many different grey levels.
DetailImage TexturedDetail();

// Writes `detail` as "pic.raw" in the working directory.
void WriteDetailFile(const DetailImage& detail);

// Success when each of the `count` words is the sky word or the ground word of a value that
// some cell of `map` holds.
::testing::AssertionResult OnlySkyAndMapGreys(const std::uint32_t* words, int count,
                                              const HeightMap& map);
