/*
 * Reads compounds from a table or a spectral library and answers which of them lie near a mass.
 * Loading goes from path to device to format: spectral records pass through a handler that
 * collects what it can use and counts the rest, while a table is parsed line by line and fails as
 * a whole at its first bad line. Both ways end in the library's constructor, which sorts by mass
 * and builds a parallel array of masses. Lookups search that array for a slightly wide window and
 * let the tolerance decide within it; the name queries are built on the same lookup.
 */
#include "compound_library.h"

#include "byte_source_device.h"
#include "spectrum_reading.h"
#include "text_files.h"
#include "text_reading.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velmora::compounds {
namespace {

// One line's fields: TAB-separated as they stand, or comma-separated with
// CSV's quotes ("a, b" and "" for a quote inside).
QStringList Fields(QStringView line, QChar separator) {
  QStringList fields;
  if (separator == u'\t') {
    for (const QStringView field : line.split(u'\t')) fields.push_back(field.trimmed().toString());
    return fields;
  }
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // The doubled quote must be tested before the closing one, or "" would end the quoted part.
      // The extra step of i skips its second half.
      if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == separator) {
      fields.push_back(field.trimmed());
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no separator after it, so it is added here; a line ending in a comma thus
  // yields an empty last field.
  fields.push_back(field.trimmed());
  return fields;
}

// Reduces a column or metadata name to a comparable key: Exact_Mass becomes exactmass and
// CH$EXACT_MASS becomes chexactmass. Literals compared with the result must be in lower case,
// without spaces, underscores, dollar signs or hyphens.
QString Folded(QStringView text) {
  QString key;
  for (const QChar c : text)
    if (c != u' ' && c != u'_' && c != u'$' && c != u'-') key += c.toLower();
  return key;
}

std::optional<double> MassValue(QStringView text) {
  bool read = false;
  // The C locale keeps the decimal point a point whatever the user's settings are.
  const double value = QLocale::c().toDouble(text.trimmed(), &read);
  // Infinities and NaN can come out of a successful conversion, so they are refused here; a NaN
  // would also break the ordering that the mass sort relies on.
  if (!read || !std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value;
}

// A formula of a molecule: atoms, none taken away.
std::optional<chemistry::Formula> MoleculeFormula(QStringView text) {
  auto formula = chemistry::ParseFormula(text);
  if (!formula || formula->IsEmpty() || formula->HasNegativeCount() || !(chemistry::MonoisotopicMass(*formula) > 0))
    return std::nullopt;
  return std::move(*formula);
}

// The entries of a spectral library with their formula or mass.
class LibraryHandler : public spectra::SpectrumHandler {
 public:
  std::vector<Compound> compounds;
  std::size_t passedOver = 0;

  // Keeps the first name, the first formula that can be used and the first usable mass, in
  // metadata order. A formula that cannot be read leaves the field empty, so a later one may still
  // fill it. An entry without a name or a mass is counted, not reported as a failure.
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    Compound compound;
    QString name;
    std::optional<double> mass;
    for (const auto& [key, value] : spectrum.metadata) {
      const QString folded = Folded(key);
      if (folded == u"chname" && name.isEmpty()) name = value.trimmed();
      else if ((folded == u"formula" || folded == u"chformula") && !compound.formula) compound.formula = MoleculeFormula(value);
      else if ((folded == u"exactmass" || folded == u"chexactmass") && !mass) mass = MassValue(value);
    }
    compound.name = name.isEmpty() ? spectrum.title.trimmed() : name;
    // A formula outranks a stated mass, so that formula and mass of a compound cannot disagree.
    if (compound.formula) compound.mass = chemistry::MonoisotopicMass(*compound.formula);
    else if (mass) compound.mass = *mass;
    if (compound.name.isEmpty() || !(compound.mass > 0)) {
      ++passedOver;
    } else {
      compounds.push_back(std::move(compound));
    }
    return spectra::Flow::kContinue;
  }

  // A record the reader could not deliver counts like an unusable one, and reading goes on with
  // the next.
  spectra::Flow Skip(const Failure&) override {
    ++passedOver;
    return spectra::Flow::kContinue;
  }
};

}  // namespace

CompoundLibrary::CompoundLibrary(std::vector<Compound> compounds, std::size_t passedOver)
    : compounds_(std::move(compounds)), passedOver_(passedOver) {
  // Stable, so compounds of equal mass keep the order of the file.
  std::stable_sort(compounds_.begin(), compounds_.end(),
                   [](const Compound& a, const Compound& b) { return a.mass < b.mass; });
  // masses_[i] is the mass of compounds_[i]. Near turns a position in one into an index in the
  // other, so any change to compounds_ must rebuild this array.
  masses_.reserve(compounds_.size());
  for (const Compound& c : compounds_) masses_.push_back(c.mass);
}

// The pointers lead into compounds_ and hold only as long as this library lives and is not
// assigned to.
std::vector<const Compound*> CompoundLibrary::Near(double mass, const chemistry::Tolerance& tolerance) const {
  std::vector<const Compound*> near;
  if (!std::isfinite(mass) || !(tolerance.value > 0)) return near;
  // In ppm the tolerance is of the compound's mass; the widest it can be
  // within the window is at its upper end, a hair more for rounding.
  const double reach = tolerance.unit == chemistry::Tolerance::Unit::kPpm
                           ? mass * tolerance.value * 1e-6 / std::max(1e-9, 1 - tolerance.value * 1e-6) * (1 + 1e-9)
                           : tolerance.value * (1 + 1e-9);
  const auto begin = std::lower_bound(masses_.begin(), masses_.end(), mass - reach);
  const auto end = std::upper_bound(begin, masses_.end(), mass + reach);
  for (auto it = begin; it != end; ++it) {
    const Compound& c = compounds_[static_cast<std::size_t>(it - masses_.begin())];
    // The window is deliberately a little too wide, so the exact test decides.
    if (tolerance.Accepts(mass, c.mass)) near.push_back(&c);
  }
  std::stable_sort(near.begin(), near.end(), [mass](const Compound* a, const Compound* b) {
    return std::abs(a->mass - mass) < std::abs(b->mass - mass);
  });
  return near;
}

QStringList CompoundLibrary::NamesNear(double mass, const chemistry::Tolerance& tolerance) const {
  QStringList names;
  for (const Compound* c : Near(mass, tolerance))
    if (!names.contains(c->name)) names.push_back(c->name);
  return names;
}

QStringList CompoundLibrary::NamesOf(const chemistry::Formula& formula, const chemistry::Tolerance& tolerance) const {
  QStringList names;
  for (const Compound* c : Near(chemistry::MonoisotopicMass(formula), tolerance))
    if ((!c->formula || *c->formula == formula) && !names.contains(c->name)) names.push_back(c->name);
  return names;
}

Expected<CompoundLibrary> ReadCompoundTable(QStringView text, const QString& source) {
  if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
  const QStringList lines = SplitLines(text);
  std::vector<Compound> compounds;
  // Null until the first line that is neither blank nor a comment has been seen. That line fixes
  // the separator for the whole table and is either the header or the first compound.
  QChar separator;
  int nameColumn = 0;
  int formulaColumn = -1;
  int massColumn = -1;
  bool header = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto fault = [&](const QString& problem) {
      // i counts blank and comment lines too, so the reported number, from 1, is the one an editor
      // shows.
      return Failure{QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(problem), FailureKind::kInvalidInput};
    };
    // Fields are trimmed one by one: a leading TAB is an empty first field.
    const QStringView line = lines[i];
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
    if (separator.isNull()) {
      separator = line.contains(u'\t') ? QChar(u'\t') : QChar(u',');
      const QStringList names = Fields(line, separator);
      for (qsizetype c = 0; c < names.size(); ++c) {
        const QString key = Folded(names[c]);
        if (key == u"name") header = true, nameColumn = static_cast<int>(c);
        else if (key == u"formula") formulaColumn = static_cast<int>(c);
        else if (key == u"mass" || key == u"exactmass" || key == u"monoisotopicmass") massColumn = static_cast<int>(c);
      }
      if (header) {
        if (formulaColumn < 0 && massColumn < 0)
          return fault(QStringLiteral("the header names no formula or mass column"));
        continue;
      }
      // Without a name column the line is data, so columns matched by chance are forgotten and the
      // line is parsed below as the first compound.
      nameColumn = 0;
      formulaColumn = -1;
      massColumn = -1;
    }
    const QStringList fields = Fields(line, separator);
    // A row may be shorter than the header; a missing column reads as empty text.
    const auto at = [&](int column) { return column >= 0 && column < fields.size() ? fields[column] : QString(); };
    Compound compound;
    compound.name = at(nameColumn);
    if (compound.name.isEmpty()) return fault(QStringLiteral("no name"));
    if (header) {
      const QString formulaText = at(formulaColumn);
      const QString massText = at(massColumn);
      // A formula that is present but wrong is a fault even when the row also has a mass.
      if (!formulaText.isEmpty()) {
        compound.formula = MoleculeFormula(formulaText);
        if (!compound.formula) return fault(QStringLiteral("\"%1\" is no formula of a molecule").arg(formulaText));
        compound.mass = chemistry::MonoisotopicMass(*compound.formula);
      } else if (!massText.isEmpty()) {
        const auto mass = MassValue(massText);
        if (!mass) return fault(QStringLiteral("\"%1\" is no mass above 0").arg(massText));
        compound.mass = *mass;
      } else {
        return fault(QStringLiteral("%1 has neither a formula nor a mass").arg(compound.name));
      }
    } else {
      const QString value = at(1);
      if (value.isEmpty()) return fault(QStringLiteral("%1 has neither a formula nor a mass").arg(compound.name));
      // The number is tried first, so 180.063388 is taken as a mass and C8H10N4O2 falls through to
      // the formula.
      if (const auto mass = MassValue(value)) {
        compound.mass = *mass;
      } else if (auto formula = MoleculeFormula(value)) {
        compound.formula = std::move(formula);
        compound.mass = chemistry::MonoisotopicMass(*compound.formula);
      } else {
        return fault(QStringLiteral("\"%1\" is neither a formula nor a mass above 0").arg(value));
      }
    }
    compounds.push_back(std::move(compound));
  }
  return CompoundLibrary(std::move(compounds));
}

Expected<CompoundLibrary> ReadCompoundLibrary(QIODevice& device, const QString& name) {
  // Peeking leaves the bytes in the device, so whichever reader follows still starts at the
  // beginning.
  const spectra::SpectrumFormat format = spectra::DetectFormat(device.peek(4096));
  if (format == spectra::SpectrumFormat::kMsp || format == spectra::SpectrumFormat::kMassBank) {
    LibraryHandler handler;
    const auto read = spectra::ReadSpectra(device, name, handler);
    if (!read) return read.failure();
    return CompoundLibrary(std::move(handler.compounds), handler.passedOver);
  }
  // One byte more than the limit is enough to tell that the input is too large, without reading
  // the rest.
  QByteArray bytes = device.read(kMostWholeTextBytes + 1);
  if (bytes.size() > kMostWholeTextBytes)
    return Failure{QStringLiteral("%1: larger than %2 MiB").arg(name).arg(kMostWholeTextBytes >> 20), FailureKind::kRefused};
  if (bytes.contains('\0')) return Failure{QStringLiteral("%1: not a text (it holds NUL bytes)").arg(name)};
  return ReadCompoundTable(QString::fromUtf8(bytes), name);
}

Expected<CompoundLibrary> LoadCompoundLibrary(const QString& path) {
  auto source = OpenTextSource(path);
  if (!source) return Failure{source.message(), FailureKind::kInputOutput};
  // The device works on the opened source, which is declared first and so outlives it.
  ByteSourceDevice device(**source);
  return ReadCompoundLibrary(device, TextSourceName(path));
}

}  // namespace velmora::compounds
