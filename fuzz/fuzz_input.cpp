#include "fuzz_input.h"

#include <cstdio>

namespace velmora::fuzz {

std::string_view AsChars(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

QString Utf8Text(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString Utf16Text(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() / 2));
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<unsigned char>(bytes[i]);
    const auto high = static_cast<unsigned char>(bytes[i + 1]);
    text += QChar(static_cast<char16_t>(low | (high << 8)));
  }
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view bytes, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t bar = bytes.find('|');
    if (bar == std::string_view::npos) {
      fields.push_back(bytes);
      bytes = std::string_view();
      continue;
    }
    fields.push_back(bytes.substr(0, bar));
    bytes.remove_prefix(bar + 1);
  }
  fields.push_back(bytes);
  return fields;
}

std::string Shown(const QString& text) {
  std::string out = "\"";
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7f && u != u'"' && u != u'\\') {
      out += static_cast<char>(u);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace velmora::fuzz
