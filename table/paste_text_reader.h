#pragma once

// The reader of a mass spectrum copied as text: it finds the data points,
// expresses their intensities as whole percentages of the base peak, drops
// the weak peaks and the isotope peaks one mass unit above a stronger one,
// and gives the nominal masses that remain, from the last data point to the
// first, with the base peak's entry to preselect as the parent ion.
//
// The text it reads:
//   SPECTRUM<anything>            the signature, letter case included
//   <free header text>
//   Data points: <count>          any letter case; one separator character
//   Mass<column titles>           any letter case
//   <mass> TAB <intensity> LF     <count> lines; a CR before the LF is fine
//   <anything>                    not read

#include "expected.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// True when the text begins with "SPECTRUM" exactly, letter case included.
bool IsSpectrumText(QStringView text);

// One data line, in the order of the text. Single precision on purpose: the
// floors of the masses, the relative intensities and the isotope comparison
// all depend on it (445.99999 is held as 446).
struct SpectrumPoint {
  float mass = 0;
  float intensity = 0;
  float relativeIntensity = 0;  // a whole number, percent of the base peak
};

struct PeakListRow {
  float mass = 0;  // floored; 0 marks a row dropped or never written
  float relativeIntensity = 0;
};

// One row more than there are points: the isotope rule compares the last
// retained row with the zero row after it.
using PeakList = std::vector<PeakListRow>;

struct PasteTextReading {
  std::vector<SpectrumPoint> points;
  float basePeakIntensity = 0;
  std::int16_t basePeakMass = 0;  // rounded half to even, not floored
  PeakList peakList;              // retained peaks in reverse data order
  std::int16_t retainedCount = 0;
  QString massListText;           // the listed masses, joined by single blanks
  QStringList parentEntries;      // the same masses, one entry each
  std::int16_t entryCount = 0;
  std::optional<std::int16_t> selectedEntry;  // last entry equal to basePeakMass
};

// Reads a text that IsSpectrumText accepted. A peak is kept when its
// relative intensity is strictly above minimalRelativeIntensity; an isotope
// percentage of maximalRelativeIsotopeIntensity decides which neighbours one
// unit above are dropped. Masses and intensities are read under the locale.
// The failure says what is wrong and where (the data line's number and text).
Expected<PasteTextReading> ReadSpectrumPeaks(QStringView text, std::int16_t minimalRelativeIntensity,
                                            double maximalRelativeIsotopeIntensity,
                                            const QLocale& locale = QLocale());

// The data points of such a text as ReadSpectrumPeaks reads them, in text
// order, without the rule that follows (for a table of the text's peaks).
Expected<std::vector<SpectrumPoint>> ReadSpectrumTextPoints(QStringView text, const QLocale& locale = QLocale());

// The same data points as doubles, for the readers of the other spectrum
// files: the same lines and the same refusals, each number the double
// nearest to its text instead of the single.
struct SpectrumTextValue {
  double mass = 0;
  double intensity = 0;
};
Expected<std::vector<SpectrumTextValue>> ReadSpectrumTextValues(QStringView text, const QLocale& locale = QLocale());

// The two refusals of Paste MS before any reading.
QString EmptySpectrumTextMessage();  // nothing was copied
QString NotASpectrumMessage();       // the text lacks the signature

// Paste MS as a function of texts: the spectrum text and the threshold texts
// of txtMRI (a whole number) and txtMRII (its leading number), checked and
// read in that order. source names the file the text came from, if any, in
// the messages of an empty text and of one without the signature (the two
// clipboard messages are for the clipboard alone) and in front of the
// reader's messages. The window and the command line both go
// through it.
Expected<PasteTextReading> ReadPastedSpectrum(QStringView text, QStringView minimalText, QStringView isotopeText,
                                             const QString& source = QString(), const QLocale& locale = QLocale());

// A peak of a spectrum read from a file of another format (MGF, mzML, ...),
// before the single precision of the text's numbers.
struct FilePeak {
  double mass = 0;
  double intensity = 0;
};

// Paste MS on the peaks of such a spectrum, in m/z order as a spectrum text
// lists them: the thresholds read as for a text, then the very rule of
// ReadSpectrumPeaks, so the masses and the parent are those a text of the
// same points gives. source names the spectrum in front of the messages.
Expected<PasteTextReading> ReadSpectrumFilePeaks(const std::vector<FilePeak>& peaks, QStringView minimalText,
                                                QStringView isotopeText, const QString& source,
                                                const QLocale& locale = QLocale());

// What cbParentMS shows after a paste: the selected entry, or an empty text
// when none is selected.
QString SelectedParentText(const PasteTextReading& reading);

}  // namespace velmora
