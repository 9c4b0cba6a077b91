#include "fuzz_checks.h"
#include "ion_list.h"

#include <QString>

#include <cmath>
#include <cstdlib>

namespace velmora::fuzz {

Fault CheckIonList(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const spectra::Polarity polarity = (data[0] & 1) ? spectra::Polarity::kNegative : spectra::Polarity::kPositive;
  const explain::IonLimits limits{1 + (data[0] >> 1) % 4, 1 + (data[0] >> 3) % 4};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const auto list = explain::ReadIonList(text, QStringLiteral("ions.txt"), polarity, limits);
  if (!list) {
    if (!list.message().startsWith(u"ions.txt:")) return "a failure that does not name the file";
    return std::nullopt;
  }
  const int sign = polarity == spectra::Polarity::kNegative ? -1 : 1;
  for (const explain::IonEntry& entry : *list) {
    const auto again = chemistry::ParseIonSpecies(entry.notation);
    if (!again) return "a canonical notation that does not read: " + entry.notation.toStdString();
    if (!(*again == entry.species)) return "a canonical notation of another ion: " + entry.notation.toStdString();
    if (chemistry::IonNotation(*again) != entry.notation) return "two canonical notations of one ion";
    if (!(entry.prior > 0 && entry.prior <= 1)) return "a prior outside (0, 1]";
    if (entry.species.charge * sign <= 0) return "an ion of the other mode";
    if (std::abs(entry.species.charge) > limits.maxCharge || entry.species.multimer > limits.maxMultimer)
      return "an ion beyond the limits";
    if (!std::isfinite(entry.deltaMass)) return "a change of no finite mass";
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
