#include "explain_options.h"

#include <QLocale>

#include <cmath>

namespace velmora::cli {

void AddIonListOptions(CLI::App& command, IonListOptions& options, bool modeFromFiles) {
  CLI::Option* mode = AddModeOption(command, options.mode);
  if (modeFromFiles)
    mode->required(false)->description(
        "Ion mode: positive or negative; without it, the polarity that the spectra of the files state.");
  command
      .add_option("--ions", options.ions,
                  "An ion list of one's own: one ion a line in bracket notation, then an optional prior (0 to 1); "
                  "# comments; \"include default\" keeps the shipped list of the mode; carrier, gain, loss and "
                  "limit lines generate ions. Without it, the shipped list of the mode.")
      ->type_name(kFileTypeName);
  const explain::ExplainTexts defaults;
  command
      .add_option("--max-charge", options.maxCharge,
                  QStringLiteral("The highest charge of an ion (default %1).").arg(defaults.maxCharge).toStdString())
      ->type_name("Z");
  command
      .add_option("--max-multimer", options.maxMultimer,
                  QStringLiteral("The most molecules in an ion, as in [3M+H]+ (default %1).")
                      .arg(defaults.maxMultimer)
                      .toStdString())
      ->type_name("N");
}

spectra::Polarity ModePolarity(const std::string& mode) {
  return IsPositiveMode(mode) ? spectra::Polarity::kPositive : spectra::Polarity::kNegative;
}

std::optional<double> PositiveNumberOption(const std::string& argument) {
  bool read = false;
  const double value = QLocale::c().toDouble(ArgumentText(argument).trimmed(), &read);
  if (!read || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

explain::ExplainFieldNames OptionNames() {
  return {QStringLiteral("--tolerance"),     QStringLiteral("--mass"),       QStringLiteral("--formula"),
          QStringLiteral("--precursor"),     QStringLiteral("--max-charge"), QStringLiteral("--max-multimer"),
          QStringLiteral("--min-intensity"), QStringLiteral("--top"),        QStringLiteral("--ions")};
}

void SetIonListTexts(const IonListOptions& options, explain::ExplainTexts& texts) {
  if (options.ions) texts.ionListPath = ArgumentPath(*options.ions);
  if (options.maxCharge) texts.maxCharge = ArgumentText(*options.maxCharge);
  if (options.maxMultimer) texts.maxMultimer = ArgumentText(*options.maxMultimer);
}

Expected<explain::IonList> LoadIonListOption(const IonListOptions& options, explain::IonLimits& limits) {
  explain::ExplainTexts texts;
  SetIonListTexts(options, texts);
  const explain::ExplainFieldNames names = OptionNames();
  Expected<explain::IonLimits> read = explain::ReadIonLimits(texts, names);
  if (!read) return read.failure();
  limits = *read;
  return explain::ReadIonListTexts(texts, ModePolarity(options.mode), limits, names);
}

}  // namespace velmora::cli
