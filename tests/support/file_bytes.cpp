// Whole files as bytes, through the standard streams.
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

// Copies bytes between files and memory in binary mode, so no newline is translated either way.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream-buffer iterators skip no whitespace.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size) {
    // Opening truncates, so a longer old file leaves no tail.
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(path, bytes.data(), bytes.size());
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is cast before shifting because 0x80 << 24 exceeds int; bytes 78 56 34 12 give
    // 0x12345678.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
