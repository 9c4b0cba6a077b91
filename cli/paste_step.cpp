// Paste MS of the table-driven window over a text from a file or from
// standard input.

#include "table_steps.h"

#include "spectrum_reading.h"
#include "spectrum_sources.h"
#include "text_files.h"

namespace velmora::cli {
namespace {

// Hands the spectra of a file to Paste MS one by one.
class PasteHandler : public spectra::SpectrumHandler {
 public:
  PasteHandler(const SpectrumSource& source, const QString& name, const TakePasted& take)
      : source_(source), name_(name), take_(take) {
    if (source.which) which_ = spectra::SpectrumSelector::FromText(ArgumentText(*source.which));
  }
  bool Wants(const spectra::Spectrum& description) override {
    if (!which_ || !which_->Matches(description)) return !which_;
    matched_ = true;
    return true;
  }
  spectra::Flow Take(spectra::Spectrum spectrum) override {
    std::vector<FilePeak> peaks;
    peaks.reserve(spectrum.peaks.size());
    for (const spectra::Peak& peak : spectrum.peaks) peaks.push_back(FilePeak{peak.mz, peak.intensity});
    const QString place = spectra::SpectrumPlace(name_, spectrum.index, spectrum.title);
    auto reading = ReadSpectrumFilePeaks(peaks, ArgumentText(source_.mriText), ArgumentText(source_.mriiText), place);
    const bool going = reading ? take_(PastedSpectrum{place, std::move(*reading)}) : take_(reading.failure());
    return going && !which_ ? spectra::Flow::kContinue : spectra::Flow::kStop;
  }
  spectra::Flow Skip(const Failure& failure) override {
    return take_(failure) && !which_ ? spectra::Flow::kContinue : spectra::Flow::kStop;
  }
  bool missed() const { return which_ && !matched_; }
  QString Missing() const { return QStringLiteral("%1: has no %2").arg(name_, which_->Describe()); }

 private:
  const SpectrumSource& source_;
  const QString& name_;
  const TakePasted& take_;
  std::optional<spectra::SpectrumSelector> which_;
  bool matched_ = false;
};

}  // namespace

// Within the limits of a text read whole, so that an endless pipe is
// refused rather than read until memory runs out.
Expected<QString> ReadSpectrumSource(const SpectrumSource& source) {
  return ReadLocalTextFile(ArgumentPath(source.file.value_or(kStandardInputArgument)));
}

Expected<PasteTextReading> PasteSpectrum(const QString& text, const SpectrumSource& source) {
  // Named in the messages: only the clipboard gets the clipboard's.
  const QString sourceName = TextSourceName(ArgumentPath(source.file.value_or(kStandardInputArgument)));
  return ReadPastedSpectrum(text, ArgumentText(source.mriText), ArgumentText(source.mriiText), sourceName);
}

Expected<void> PasteSpectra(const SpectrumSource& source, const TakePasted& take) {
  auto opened = OpenedSpectrumSource::Open(ArgumentPath(source.file.value_or(kStandardInputArgument)));
  if (!opened) return opened.failure();
  const QString name = opened->name();
  if (opened->IsText()) {
    // A spectrum text holds one spectrum.
    if (source.which && spectra::SpectrumSelector::FromText(ArgumentText(*source.which)).index != 1)
      return Failure{QStringLiteral("%1: has no %2; a spectrum text holds one spectrum")
                         .arg(name, spectra::SpectrumSelector::FromText(ArgumentText(*source.which)).Describe()),
                     FailureKind::kRefused};
    const auto text = opened->ReadText();
    if (!text) return text.failure();
    auto reading = PasteSpectrum(*text, source);
    if (!reading) return reading.failure();
    take(PastedSpectrum{name, std::move(*reading), true});
    return {};
  }
  PasteHandler handler(source, name, take);
  const auto summary = opened->ReadSpectra(handler);
  if (!summary) return summary.failure();
  if (handler.missed()) return Failure{handler.Missing(), FailureKind::kRefused};
  return {};
}

void AddSpectrumFileOption(CLI::App& command, SpectrumSource& source) {
  command.add_option("file", source.file,
                     "The spectrum text, as Paste MS reads it from the clipboard, or a spectrum file of another format (MGF, "
                     "MSP, MassBank, peak list, mzML, mzXML); - or no file for standard input.")
      ->type_name(kFileTypeName);
}

void AddSpectrumChoiceOption(CLI::App& command, SpectrumSource& source, const std::string& withoutIt) {
  command.add_option("--spectrum", source.which,
                     "The spectrum of a file of several (MGF, MSP, MassBank, mzML, mzXML): its index, counting from "
                     "1, or, for any other text, its title. " + withoutIt)
      ->type_name("INDEX/TITLE");
}

void AddSpectrumOptions(CLI::App& command, SpectrumSource& source) {
  command.add_option("--mri", source.mriText,
                     "The Minimal Relative intensity (%) box: a peak is kept when it is stronger.")
      ->capture_default_str()
      ->type_name("TEXT");
  command.add_option("--mrii", source.mriiText,
                     "The Maximal Relative Isotope Intensity (%) box: the limit for dropping isotope peaks.")
      ->capture_default_str()
      ->type_name("TEXT");
}

}  // namespace velmora::cli
