#pragma once

// The answer of the run window for a run: its features found, grouped into
// the ions of one molecule, and the rows of the tables as the command line
// writes them. Computed on a worker thread, shown as one value.

#include "expected.h"
#include "feature.h"
#include "formula_search.h"
#include "group_settings.h"
#include "ion_groups.h"
#include "ion_list.h"
#include "run_settings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::runview {

// The settings' texts read into the feature finder's and the grouping's
// terms; the failure names the field.
struct RunRequest {
  features::FeatureSettings features;
  groups::GroupRequest groups;  // with the command line's formula candidates
  QString libraryFile;          // read with the run, on the worker; none when empty
};
Expected<RunRequest> ReadRunRequest(const RunSettingsTexts& texts);

struct RunAnswer {
  features::FeatureRun run;  // its features labelled with their groups and ions
  explain::IonList ions;     // the list of the run's polarity
  groups::Grouping grouping;
  std::vector<std::vector<formula::FormulaCandidate>> formulas;  // per group
  // The known compounds of each group, with a library.
  std::optional<std::vector<QStringList>> compounds;
  // The tables' rows: TAB-separated, as `velmora-cli features` writes them.
  QString featureHeader;
  QStringList featureRows;  // one a feature, in feature order
  QString groupHeader;
  QStringList groupRows;    // one a group, in group order
};

// The features and groups of the run. A stop gives a kRefused failure.
Expected<RunAnswer> ComputeRunAnswer(const QString& path, const RunRequest& request, const features::FeatureWork& work);

// Files written from the answer, the command line's bytes.
QString FeaturesCsv(const RunAnswer& answer);
QString GroupsCsv(const RunAnswer& answer);
QString EdgesCsv(const RunAnswer& answer);
QString GroupsMgf(const RunAnswer& answer);

}  // namespace velmora::runview
