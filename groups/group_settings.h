#pragma once

// The grouping's settings as they are typed (the command line's options,
// the run window's boxes) read in one place. An empty text keeps the
// default of GroupSettings; each failure begins with the option's name.

#include "compound_library.h"
#include "expected.h"
#include "ion_groups.h"
#include "ion_list.h"
#include "spectrum.h"

#include <QString>

#include <memory>

namespace velmora::groups {

struct GroupSettingsText {
  QString correlation;  // the least correlation of two profiles, 0 to 1
  QString tolerance;    // between the m/z of two ions of one M: "5ppm", "2mDa"
  QString formulas;     // formula candidates per group: 0 for none
};

// The formula candidates kept per group by default: the groups table shows
// the first, the JSON all.
inline constexpr int kDefaultGroupFormulas = 1;

struct GroupRequest {
  GroupSettings settings;
  int formulas = kDefaultGroupFormulas;
  // The known compounds that each group's M is matched to; none without.
  std::shared_ptr<const compounds::CompoundLibrary> library;
};

Expected<GroupRequest> ReadGroupSettings(const GroupSettingsText& text);

// The ions of the grouping: the list file at path ("-" standard input), or
// the shipped list of the mode for an empty path. The failure names the file
// and the line.
Expected<explain::IonList> GroupIonList(const QString& path, spectra::Polarity polarity);

}  // namespace velmora::groups
