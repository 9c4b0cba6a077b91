#pragma once

// Known compounds: a name and a formula or a monoisotopic mass each, kept
// sorted by mass, so that the compounds of a mass are found by two binary
// searches whatever the size of the library.
//
// A library file is a table or a spectral library:
//   - TSV or CSV (TAB when the first line holds one, else comma; CSV fields
//     may be quoted). With a header line naming the columns, "name" and
//     "formula" or "mass" (also "exact_mass", "monoisotopic_mass") are read,
//     the others ignored; without one, the first field is the name and the
//     second the formula or, when it is a number, the mass. Blank lines and
//     lines that begin with "#" are skipped. A formula gives the mass.
//   - MSP or MassBank records, through the spectrum readers: the entry's
//     name (MassBank's first CH$NAME, else the title), its formula
//     (Formula, CH$FORMULA) or its exact mass (ExactMass, CH$EXACT_MASS).
//     Entries with neither are passed over and counted.

#include "expected.h"
#include "molecular_formula.h"
#include "tolerance.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace velmora::compounds {

struct Compound {
  QString name;
  std::optional<chemistry::Formula> formula;
  double mass = 0;  // monoisotopic, neutral
};

class CompoundLibrary {
 public:
  CompoundLibrary() = default;
  explicit CompoundLibrary(std::vector<Compound> compounds, std::size_t passedOver = 0);

  std::size_t size() const { return compounds_.size(); }
  const std::vector<Compound>& compounds() const { return compounds_; }  // by mass
  // Entries of a spectral library with neither formula nor mass.
  std::size_t passedOver() const { return passedOver_; }

  // The compounds whose mass the tolerance accepts for the observed mass M,
  // closest first.
  std::vector<const Compound*> Near(double mass, const chemistry::Tolerance& tolerance) const;
  // Their names, each once, joined by the callers with "; ".
  QStringList NamesNear(double mass, const chemistry::Tolerance& tolerance) const;
  // The names of the compounds of this formula, and of those known by their
  // mass alone within the tolerance of its mass.
  QStringList NamesOf(const chemistry::Formula& formula, const chemistry::Tolerance& tolerance) const;

 private:
  std::vector<Compound> compounds_;
  std::vector<double> masses_;
  std::size_t passedOver_ = 0;
};

// A table's text; source names it in messages ("library.tsv:4: ...").
Expected<CompoundLibrary> ReadCompoundTable(QStringView text, const QString& source);

// A library from an open device: MSP and MassBank records by their content,
// anything else as a table.
Expected<CompoundLibrary> ReadCompoundLibrary(QIODevice& device, const QString& name);

// The library file at path ("-": standard input), within the limits of every
// text the program reads. The failure names the file and, for a table, the line.
Expected<CompoundLibrary> LoadCompoundLibrary(const QString& path);

}  // namespace velmora::compounds
