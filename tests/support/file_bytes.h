// Files read and written whole as bytes, and the little-endian words in such bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// The whole content of the file at `path`; empty when it cannot be opened.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// Makes the file at `path` hold exactly the `size` bytes at `data`.
void WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size);

// Makes the file at `path` hold exactly `bytes`.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The little-endian 32-bit word at byte `at` of `bytes` (which holds at least at + 4 bytes).
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at);
