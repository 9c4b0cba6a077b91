#include "fuzz_checks.h"
#include "neutral_losses.h"

#include <QString>

#include <cmath>

namespace velmora::fuzz {

Fault CheckLossList(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto list = fragments::ReadLossList(text, QStringLiteral("losses.txt"));
  if (!list) {
    if (!list.message().startsWith(u"losses.txt")) return "a failure that does not name the file";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    const fragments::NeutralLoss& loss = (*list)[i];
    if (!std::isfinite(loss.mass) || !(loss.mass > 0)) return "a loss of no positive mass";
    if (loss.formula.HasNegativeCount()) return "a loss with a negative count";
    const auto again = chemistry::ParseFormula(loss.name);
    if (!again || !(*again == loss.formula)) return "a loss whose name is not its formula";
    for (std::size_t j = 0; j < i; ++j)
      if ((*list)[j].formula == loss.formula) return "a loss listed twice";
  }
  return std::nullopt;
}

}  // namespace velmora::fuzz
