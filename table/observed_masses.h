#pragma once

// The texts that a composition search compares with: the observed masses of
// txtAdductIon, the charge number of txtChargeNum and the type limit of
// txtMaxType, each read once before the search begins.

#include "expected.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace velmora {

// One piece of the observed-mass text: where it begins in the text (what
// the output box shows), and the value it is compared by. Pieces hold no
// text of their own, so millions of masses take little more than their text.
struct ObservedPiece {
  qsizetype start = 0;
  double value = 0;
};

// The three texts of a search, read once.
struct SearchInputs {
  QString text;                       // txtAdductIon
  std::vector<ObservedPiece> pieces;  // the text split at every blank
  double chargeNumber = 0;            // txtChargeNum
  double typeLimit = 0;               // txtMaxType

  // The text of piece i: up to the blank before the next piece, or the end.
  QStringView PieceText(std::size_t i) const {
    const qsizetype end = i + 1 < pieces.size() ? pieces[i + 1].start - 1 : text.size();
    return QStringView(text).sliced(pieces[i].start, end - pieces[i].start);
  }
};

// Splits the observed-mass text at every single blank (two blanks give an
// empty piece between them; an empty text gives no piece) and reads each
// piece, the charge number and the type limit with LeadingNumber. Fails,
// naming the box and the text, on a number beyond the double range.
Expected<SearchInputs> ReadSearchInputs(QStringView adductIonText, QStringView chargeNumText,
                                        QStringView maxTypeText);

// The observed-mass text that the text of a masses file stands for: its
// texts between blanks, tabs and line ends (CR, LF, VT, FF), joined by
// single blanks, so that each is exactly one piece of the box.
QString ObservedTextFromFile(QStringView fileText);

}  // namespace velmora
