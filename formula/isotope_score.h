#pragma once

// How well a candidate's isotope pattern explains an observed envelope.
//
// The score is a log-likelihood ratio against a perfect match, so 0 is the
// best and every deviation costs:
//   intensities  both envelopes are scaled to add up to 1 over the peaks
//                compared; peak k costs (o_k - t_k)^2 / (2 s_k^2) with
//                s_k = relativeSd * t_k + floorSd, the spread of a measured
//                relative intensity around the true one.
//   spacing      peak k >= 1 costs d_k^2 / (2 m^2), d_k the difference
//                between the observed and theoretical distance of peak k from
//                peak 0 (distances, so a calibration offset costs nothing;
//                the monoisotopic mass error is scored apart), m = mzSd.
// Compared are the observed peaks and the theoretical peaks of at least
// detectionLimit of the whole that the envelope lacks (counted at o_k = 0):
// a pattern that predicts a strong M+2 where none was seen loses.

#include "isotope_pattern.h"
#include "spectrum.h"

#include <vector>

namespace velmora::formula {

struct EnvelopePeak {
  double mz = 0;
  double intensity = 0;  // any scale: only ratios count
};

// Peak 0 is the monoisotopic ion, then M+1, M+2... consecutively.
using Envelope = std::vector<EnvelopePeak>;

struct IsotopeScoring {
  double relativeSd = 0.08;
  double floorSd = 0.01;
  double mzSd = 0.003;  // Da: isotopologues unresolved at ordinary resolution
  double detectionLimit = 0.02;
};

double IsotopeScore(const std::vector<chemistry::PatternPeak>& theoretical, const Envelope& observed,
                    const IsotopeScoring& scoring = {});

// The envelope of an ion in a centroid spectrum: the most intense peak within
// tolerance (Da) of monoMz, then for each next peak the most intense within
// tolerance + spacingSlack of one neutron further (divided by |charge|),
// stopping at the first gap or after `most` peaks. Empty when no peak is near
// monoMz. The peaks must be sorted by m/z.
Envelope FindEnvelope(const std::vector<spectra::Peak>& peaks, double monoMz, int charge, double tolerance,
                      int most = 6, double spacingSlack = 0.01);

}  // namespace velmora::formula
