#pragma once

// The settings of an explanation as texts, from the options of velmora-cli
// explain or the boxes of the spectrum window, read into one ExplainRequest
// by one reader. Each default and limit stands here, or in the type it
// belongs to, beside its meaning; the messages name the field as the caller
// calls it ("--tolerance" or "Tolerance").

#include "expected.h"
#include "explainer.h"
#include "ion_list.h"
#include "ion_species.h"
#include "spectrum.h"
#include "tolerance.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace velmora::explain {

// The most hypotheses that may be asked for per spectrum.
inline constexpr int kMostShownHypotheses = 1000000;

struct ExplainTexts {
  // 5 ppm: the default of a tolerance (tolerance.h).
  QString tolerance = chemistry::ToleranceText(chemistry::Tolerance{});
  QString mass;       // the known neutral monoisotopic M; empty: unknown
  QString formula;    // the known M by its formula; empty: unknown
  QString precursor;  // the precursor m/z of MS2 spectra; empty: the file's
  // 1 to kMaxIonCharge and 1 to kMaxIonMultimer, 3 and 3 unless given (ion_list.h).
  QString maxCharge = QString::number(IonLimits{}.maxCharge);
  QString maxMultimer = QString::number(IonLimits{}.maxMultimer);
  // Percent of the highest peak, 0 to 100, a percent sign allowed ("10%");
  // empty: 0, every peak.
  QString minIntensity = QString::number(ExplainRequest{}.minIntensityPercent);
  // Hypotheses shown, 1 to kMostShownHypotheses (explainer.h: 5).
  QString top = QString::number(ExplainRequest{}.top);
  // The ion list: a file to read, or a text at hand (named in messages by
  // its source); neither: the shipped list of the mode.
  std::optional<QString> ionListPath;
  QString ionListText;
  QString ionListSource;
};

// How the messages name each field.
struct ExplainFieldNames {
  QString tolerance;
  QString mass;
  QString formula;
  QString precursor;
  QString maxCharge;
  QString maxMultimer;
  QString minIntensity;
  QString top;
  QString ions;
};

// The one box for a known M that a window may have: a text that reads as a
// number is the mass, any other text the formula.
void SetKnownMass(ExplainTexts& texts, const QString& text);

// The request for spectra of this polarity, or the first field that does not
// read, named, with what is wrong with it.
Expected<ExplainRequest> ReadExplainRequest(const ExplainTexts& texts, spectra::Polarity polarity,
                                            const ExplainFieldNames& names);

// The parts of it that the ion list alone needs (velmora-cli ions).
Expected<IonLimits> ReadIonLimits(const ExplainTexts& texts, const ExplainFieldNames& names);
Expected<IonList> ReadIonListTexts(const ExplainTexts& texts, spectra::Polarity polarity, const IonLimits& limits,
                                   const ExplainFieldNames& names);

// The minimum intensity alone, in percent; field names it in the message.
Expected<double> ReadMinIntensity(const QString& text, const QString& field);

// The known M of the texts, from its mass or its formula; none when unknown.
Expected<std::optional<double>> ReadKnownMass(const ExplainTexts& texts, const ExplainFieldNames& names);

}  // namespace velmora::explain
