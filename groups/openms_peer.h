#pragma once

// The OpenMS tools that the grouping's quality tool and benchmark measure
// Velmora against, with one set of settings for both: FeatureFinderMetabo
// finds the features of an mzML file, MetaboliteAdductDecharger groups them
// with the mode's single-molecule adducts and their priors.

#include "spectrum.h"

#include <QString>
#include <QStringList>

namespace velmora::groups {

inline const QString kPeerFeatureFinder = QStringLiteral("FeatureFinderMetabo");
inline const QString kPeerDecharger = QStringLiteral("MetaboliteAdductDecharger");

// Both on one thread, without progress output.
QStringList PeerFeatureArguments(const QString& mzml, const QString& featureXml);
QStringList PeerGroupArguments(const QString& featureXml, const QString& groupedXml, spectra::Polarity polarity);

}  // namespace velmora::groups
