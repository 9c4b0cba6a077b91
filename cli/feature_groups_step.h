#pragma once

// The ion grouping step of velmora-cli features: its options, read before
// the run is, and the groups found, written into the features and to the
// files asked for.

#include "expected.h"
#include "feature.h"
#include "group_settings.h"
#include "spectrum_table.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace velmora::cli {

struct FeatureGroupOptions {
  bool noGroups = false;
  std::string ions;
  std::string correlation;
  std::string tolerance;
  std::string formulas;
  std::optional<std::string> groupsPath;
  std::optional<std::string> edgesPath;
  std::optional<std::string> mgfPath;
  std::optional<std::string> library;
};

void AddFeatureGroupOptions(CLI::App* command, FeatureGroupOptions& options);

// The settings (the compound library loaded), or the refusal of an option
// that does not read, of files asked for with --no-groups, or of an ion list
// or library from standard input when the run comes from there.
Expected<groups::GroupRequest> ReadFeatureGroupOptions(const FeatureGroupOptions& options, bool runOnStandardInput);

// Groups the run's features (labelling them) and writes the groups, edges
// and spectra files asked for, each whole or not at all; the failure names
// the file. Tables follow the features' format.
Expected<void> GroupFeatures(features::FeatureRun& run, spectra::Polarity mode, const FeatureGroupOptions& options,
                             const groups::GroupRequest& request, spectra::TableFormat format);

}  // namespace velmora::cli
