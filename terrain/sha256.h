// SHA-256 digests of test outputs, written as the 64 lower-case hex digits sha256sum prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The digest of bytes[0..size) in hex.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);
