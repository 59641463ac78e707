// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields of the old binary files (16-bit integers, IEEE
// singles and doubles), read and written byte by byte so that the host's
// own byte order never matters.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace basic {

template <typename T>
using FieldBits =
    std::conditional_t<sizeof(T) == 2, std::uint16_t, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;

// Writes `value` (int16, float or double) at `offset`, low byte first.
template <typename T, std::size_t N>
void putLittle(std::array<std::uint8_t, N>& bytes, std::size_t offset, T value) {
  using U = FieldBits<T>;
  U bits = std::bit_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Reads a T (int16, float or double) from `offset`, low byte first.
template <typename T, std::size_t N>
T getLittle(const std::array<std::uint8_t, N>& bytes, std::size_t offset) {
  using U = FieldBits<T>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits = static_cast<U>(bits | (static_cast<U>(bytes[offset + i]) << (8 * i)));
  return std::bit_cast<T>(bits);
}

}  // namespace basic
