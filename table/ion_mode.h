#pragma once

// The two ion modes of the table-driven window. The mode has no field of its
// own: it is the state of the two option buttons, and these rules read it.

#include "species_table.h"

#include <QString>

#include <optional>

namespace velmora {

// What a mode shows: the ion text and its raised sign, the window caption
// and the number of charges.
struct IonModeTexts {
  QString ionLabel;          // Label1
  QString signLabel;         // Label2
  QString windowCaption;     // TableWindow
  QString chargeNumberText;  // txtChargeNum
};

// Positive when only the positive button is on, negative when only the
// negative one is, otherwise none.
std::optional<IonMode> IonModeOf(bool positiveOn, bool negativeOn);

// The texts of the mode that the buttons show; none means "change nothing".
std::optional<IonModeTexts> ApplyIonMode(bool positiveOn, bool negativeOn);

}  // namespace velmora
