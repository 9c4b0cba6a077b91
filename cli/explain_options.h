#pragma once

// The options that velmora-cli explain and ions share: the ion mode, the
// ion list and its charge and multimer limits, and the readers of numbers.
// Their texts are read by the explanation's one reader (explain_texts.h).

#include "command_options.h"
#include "explain_texts.h"
#include "ion_list.h"

#include <optional>
#include <string>

namespace velmora::cli {

struct IonListOptions {
  std::string mode;
  std::optional<std::string> ions;
  std::optional<std::string> maxCharge;
  std::optional<std::string> maxMultimer;
};

// modeFromFiles: --mode may be left out, for the polarity of the spectra.
void AddIonListOptions(CLI::App& command, IonListOptions& options, bool modeFromFiles = false);

spectra::Polarity ModePolarity(const std::string& mode);

// The command line's names of the explanation's fields: its options.
explain::ExplainFieldNames OptionNames();

// The texts of the options given, over the defaults.
void SetIonListTexts(const IonListOptions& options, explain::ExplainTexts& texts);

// The shipped list of the mode or the user's, within the limits; the
// failure names the option.
Expected<explain::IonList> LoadIonListOption(const IonListOptions& options, explain::IonLimits& limits);

// Numbers of options, read in the C locale; none when the text is no such
// number (whole numbers: WholeNumberOption of command_options.h).
std::optional<double> PositiveNumberOption(const std::string& argument);

}  // namespace velmora::cli
