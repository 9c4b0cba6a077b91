#include "ion_mode.h"

#include "conversions.h"

namespace velmora {

std::optional<IonMode> IonModeOf(bool positiveOn, bool negativeOn) {
  if (positiveOn && !negativeOn) return IonMode::Positive;
  if (negativeOn && !positiveOn) return IonMode::Negative;
  return std::nullopt;
}

std::optional<IonModeTexts> ApplyIonMode(bool positiveOn, bool negativeOn) {
  const std::optional<IonMode> mode = IonModeOf(positiveOn, negativeOn);
  if (!mode) return std::nullopt;
  // The negative texts carry two hyphens, "[M--H]" and "--", as the users
  // know them.
  if (*mode == IonMode::Positive) {
    return IonModeTexts{QStringLiteral("[M+H]"), QStringLiteral("+"), QStringLiteral(u"[Velmora] 正离子模式"),
                        PlainNumberText(1)};
  }
  return IonModeTexts{QStringLiteral("[M--H]"), QStringLiteral("--"), QStringLiteral(u"[Velmora] 负离子模式"),
                      PlainNumberText(-1)};
}

}  // namespace velmora
