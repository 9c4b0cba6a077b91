#include "text_entry.h"

namespace velmora::spectra::detail {

void TextEntry::Describe() {
  if (described_) return;
  described_ = true;
  DescribeKeys();
}

void TextEntry::Fault(int line, const QString& problem) {
  if (outcome_) outcome_ = LineFailure(file_, spectrum_, line, problem);
}

bool TextEntry::Finish(Delivery& delivery, int endLine) {
  Describe();
  if (outcome_ && peakCount_ && static_cast<qsizetype>(spectrum_.peaks.size()) != *peakCount_)
    Fault(endLine, QStringLiteral("%1 says %2, %3 peaks were read")
                       .arg(peakCountKey_, QString::number(*peakCount_), QString::number(spectrum_.peaks.size())));
  if (outcome_) {
    if (const auto problem = FinishPeaks(spectrum_)) Fault(endLine, *problem);
  }
  if (!outcome_) return delivery.Skip(outcome_.failure());
  return delivery.Take(std::move(spectrum_));
}

void TextEntry::Keep(QByteArrayView key, QByteArrayView value, int line) {
  // A spectrum already refused keeps no more keys: an endless block ends here.
  if (!outcome_) return;
  keptBytes_ += key.size() + value.size();
  if (spectrum_.metadata.size() == kMostKeptKeys || keptBytes_ > kMostKeptKeyBytes) {
    Fault(line, spectrum_.metadata.size() == kMostKeptKeys
                    ? QStringLiteral("more than %1 keys, more than any spectrum has").arg(kMostKeptKeys)
                    : QStringLiteral("its keys hold more than %1 MiB of text, more than any spectrum has")
                          .arg(kMostKeptKeyBytes >> 20));
    spectrum_.metadata = {};
    return;
  }
  spectrum_.metadata.emplace_back(Text(key), Text(value));
}

bool TextEntry::AddPeak(QByteArrayView text, int line) {
  // A spectrum already refused keeps no more peaks: an endless one ends here.
  if (!outcome_) return false;
  if (spectrum_.peaks.size() == mostPeaks_) {
    Fault(line, QStringLiteral("more than %1 peaks, more than any spectrum has").arg(mostPeaks_));
    spectrum_.peaks = {};
    return false;
  }
  QByteArrayView fields[3];
  const int n = SplitFields(text, fields, 3);
  Peak peak;
  if (const auto problem = ReadPeak(fields[0], n > 1 ? fields[1] : QByteArrayView(), peak)) {
    Fault(line, *problem);
    return false;
  }
  spectrum_.peaks.push_back(peak);
  return true;
}

void TextEntry::TakeIonTypeCharge(std::optional<int> charge) {
  if (!spectrum_.precursorCharge) spectrum_.precursorCharge = charge;
  if (spectrum_.polarity == Polarity::kUnknown && charge)
    spectrum_.polarity = *charge < 0 ? Polarity::kNegative : Polarity::kPositive;
}

void TextEntry::ExpectPeakCount(const QString& key, QByteArrayView value, int line) {
  const auto count = ReadWhole(value);
  if (!count || *count < 0) return Fault(line, QStringLiteral("%1 \"%2\" is not a count").arg(key, Quoted(value)));
  peakCount_ = *count;
  peakCountKey_ = key;
}

}  // namespace velmora::spectra::detail
