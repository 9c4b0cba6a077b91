#pragma once

// Turning fuzz input bytes into the texts the readers take.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

std::string_view AsChars(const std::uint8_t* data, std::size_t size);

// UTF-8, with invalid sequences replaced as the toolkit does.
QString Utf8Text(std::string_view bytes);
// Raw UTF-16 code units, little-endian, unpaired surrogates included; an odd
// last byte is dropped.
QString Utf16Text(std::string_view bytes);

// The first count - 1 pieces end at the first '|' after the piece before; the
// last piece is the rest. Missing pieces are empty.
std::vector<std::string_view> SplitFields(std::string_view bytes, std::size_t count);

// A readable form of a text for fault reports: printable ASCII as it is,
// everything else as \uXXXX.
std::string Shown(const QString& text);

}  // namespace velmora::fuzz
