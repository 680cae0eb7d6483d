// SHA-256 digests: a detail image's identity in a flight record, and the tests' digests of outputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of bytes[0..size).
void Sha256(const std::uint8_t* bytes, std::size_t size, Sha256Digest& digest);

// The digest of bytes[0..size) as the 64 lower-case hex digits sha256sum prints.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);
