/*
 * Builds the argument lists for the two peer tools and runs nothing itself. The feature file
 * written by the first command is the input of the second, so both calls need the same path.
 */
#include "openms_peer.h"

namespace velmora::groups {
namespace {

QStringList PeerAdducts(spectra::Polarity polarity) {
  // The ions of the runs in the peer's words (element changes, charge,
  // probability): the shipped priors, normalised.
  if (polarity == spectra::Polarity::kNegative)
    return {"H-1:-:0.6", "Cl:-:0.1", "CHO2:-:0.2", "C2H3O2:-:0.1", "H-2O-1:0:0.05"};
  // The charged entries sum to 1 in either mode (here 0.5 + 0.25 + 0.15 + 0.1); the neutral water
  // loss, charge 0, stands outside that sum with 0.05.
  return {"H:+:0.5", "Na:+:0.25", "NH4:+:0.15", "K:+:0.1", "H-2O-1:0:0.05"};
}

}  // namespace

QStringList PeerFeatureArguments(const QString& mzml, const QString& featureXml) {
  return {"-in", mzml, "-out", featureXml, "-threads", "1", "-no_progress", "-algorithm:common:noise_threshold_int",
          "1000", "-algorithm:common:chrom_fwhm", "6", "-algorithm:mtd:mass_error_ppm", "10",
          "-algorithm:ffm:charge_upper_bound", "2"};
}

QStringList PeerGroupArguments(const QString& featureXml, const QString& groupedXml, spectra::Polarity polarity) {
  // The charge range turns around with the sign: -2 to -1 here, 1 to 2 otherwise. Both allow two
  // charges at most, as charge_upper_bound does in PeerFeatureArguments.
  const bool negative = polarity == spectra::Polarity::kNegative;
  QStringList arguments{"-in", featureXml, "-out_fm", groupedXml, "-threads", "1", "-no_progress",
                        "-algorithm:MetaboliteFeatureDeconvolution:mass_max_diff", "5",
                        "-algorithm:MetaboliteFeatureDeconvolution:unit", "ppm",
                        // In negative mode its charges must be negative, or it stops.
                        "-algorithm:MetaboliteFeatureDeconvolution:charge_min", negative ? "-2" : "1",
                        "-algorithm:MetaboliteFeatureDeconvolution:charge_max", negative ? "-1" : "2",
                        "-algorithm:MetaboliteFeatureDeconvolution:retention_max_diff", "3",
                        "-algorithm:MetaboliteFeatureDeconvolution:retention_max_diff_local", "3",
                        "-algorithm:MetaboliteFeatureDeconvolution:negative_mode", negative ? "true" : "false",
                        "-algorithm:MetaboliteFeatureDeconvolution:potential_adducts"};
  // The adducts are the values of the flag that ends the list above, so another option must not
  // come between them.
  arguments += PeerAdducts(polarity);
  return arguments;
}

}  // namespace velmora::groups
