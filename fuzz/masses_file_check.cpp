// The text of a masses file, read as the pieces of the masses box: each piece
// is one of the file's texts between blanks, tabs and line ends, in order,
// none empty and none holding a separator.

#include "fuzz_checks.h"
#include "fuzz_input.h"
#include "observed_masses.h"

#include <QStringList>

namespace velmora::fuzz {

Fault CheckMassesFile(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = AsChars(data, size);
  // The first byte picks how the rest becomes a text, as a file in UTF-8 or
  // in UTF-16 would be read.
  const QString fileText = !bytes.empty() && (bytes.front() & 1) ? Utf16Text(bytes.substr(1))
                                                                 : Utf8Text(bytes.empty() ? bytes : bytes.substr(1));
  const QString text = ObservedTextFromFile(fileText);

  // The texts between separators, listed one character at a time.
  QStringList expected;
  QString current;
  for (const QChar c : fileText) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f') {
      if (!current.isEmpty()) expected.append(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.isEmpty()) expected.append(current);

  const Expected<SearchInputs> inputs = ReadSearchInputs(text, u"1", u"3");
  QStringList pieces;
  if (inputs) {
    for (std::size_t i = 0; i < inputs->pieces.size(); ++i) pieces.append(inputs->PieceText(i).toString());
  } else {
    // A piece beyond the double range is refused with its text; the split
    // itself is still what the file holds.
    pieces = text.isEmpty() ? QStringList() : text.split(u' ');
  }
  if (pieces != expected) {
    return "the pieces of " + Shown(text) + " are not the texts of the file " + Shown(fileText);
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
