#pragma once

// What the readers of MGF, MSP and MassBank files share: a file holds entries
// one after another, each its keys first and then its peaks. The handler is
// asked about an entry once its keys are read, so an entry it passes over
// costs no peak decoding; the first fault of an entry skips that entry alone
// and the reading goes on with the next.

#include "expected.h"
#include "spectrum.h"
#include "text_input.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace velmora::spectra::detail {

// The keys one entry keeps besides the fields of the model, and their text
// together: more than any file writes (a library entry has a few dozen
// short ones), few enough that an endless block of them stops within a few
// megabytes rather than taking all memory.
inline constexpr std::size_t kMostKeptKeys = 10'000;
inline constexpr qsizetype kMostKeptKeyBytes = qsizetype{4} << 20;  // 4 MiB

// One entry being read. A format's entry derives from it and reads its own
// keys and peak lines (a PeakLine(line, number) of its own).
class TextEntry {
 public:
  TextEntry(const QString& file, int index, int firstLine) : file_(file), firstLine_(firstLine) { spectrum_.index = index; }
  virtual ~TextEntry() = default;
  TextEntry(const TextEntry&) = delete;
  TextEntry& operator=(const TextEntry&) = delete;

  // Once, before the first peak or at the end: what the keys said.
  void Describe();
  // The first fault is the one the entry is skipped for.
  void Fault(int line, const QString& problem);
  // Gives the spectrum, or hands its failure on; false once the handler has
  // stopped the reading.
  bool Finish(Delivery& delivery, int endLine);

  // The most peaks the entry may hold (kMostPeaksPerSpectrum unless a test
  // asks for fewer).
  void SetMostPeaks(std::size_t mostPeaks) { mostPeaks_ = mostPeaks; }

  bool described() const { return described_; }
  bool failed() const { return !outcome_.ok(); }
  const Spectrum& spectrum() const { return spectrum_; }
  int firstLine() const { return firstLine_; }

 protected:
  Spectrum spectrum_;

  // The fields that follow from the keys as a whole (an MS level from the
  // precursor, a polarity from the charge), set once all keys are read.
  virtual void DescribeKeys() = 0;
  // A key without a field of the model, kept as the file wrote it on line;
  // past the most an entry keeps, a fault there.
  void Keep(QByteArrayView key, QByteArrayView value, int line);
  // One peak from the text of its m/z and intensity; false after a fault.
  bool AddPeak(QByteArrayView text, int line);
  // The charge of the ion type ("[M+H]+"), where no key gave one, and the
  // polarity it implies, where no key gave one.
  void TakeIonTypeCharge(std::optional<int> charge);
  // The count the peaks must come to at the end ("Num Peaks: 12"); key names
  // it in the messages.
  void ExpectPeakCount(const QString& key, QByteArrayView value, int line);

 private:
  const QString& file_;
  int firstLine_;
  bool described_ = false;
  qsizetype keptBytes_ = 0;
  std::size_t mostPeaks_ = kMostPeaksPerSpectrum;
  std::optional<int> peakCount_;
  QString peakCountKey_;
  Expected<void> outcome_;
};

// The entries of one file as they come: the open one, whether the handler
// still wants it, and its hand-over at its end. Entry derives from TextEntry.
template <class Entry>
class EntryReader {
 public:
  // firstIndex entries come before the first one read (a part of a file);
  // each entry holds at most mostPeaks peaks.
  EntryReader(Delivery& delivery, const QString& file, int firstIndex = 0,
              std::size_t mostPeaks = kMostPeaksPerSpectrum)
      : delivery_(delivery), file_(file), index_(firstIndex), mostPeaks_(mostPeaks) {}

  // Opens the next entry, which starts at line; the one before has ended.
  void Begin(int line) {
    entry_ = std::make_unique<Entry>(file_, ++index_, line);
    entry_->SetMostPeaks(mostPeaks_);
    wanted_ = true;
  }
  bool open() const { return entry_ != nullptr; }
  Entry* operator->() const { return entry_.get(); }
  // False once the handler has passed over the open entry: the rest of its
  // lines need no reading.
  bool wanted() const { return wanted_; }
  // The index of the entry last begun.
  int index() const { return index_; }

  // Describes the open entry to the handler, the first time only; gives
  // whether the handler wants it.
  bool Ask() {
    if (!entry_->described()) {
      entry_->Describe();
      wanted_ = delivery_.Wants(entry_->spectrum());
    }
    return wanted_;
  }
  // A peak line of the open entry, read while the entry is wanted and has no
  // fault.
  void PeakLine(QByteArrayView line, int number) {
    if (Ask() && !entry_->failed()) entry_->PeakLine(line, number);
  }
  // Ends the open entry at line; false once the handler has stopped the
  // reading.
  bool End(int line) {
    const bool going = !Ask() || entry_->Finish(delivery_, line);
    entry_.reset();
    return going;
  }

 private:
  Delivery& delivery_;
  const QString& file_;
  std::unique_ptr<Entry> entry_;
  bool wanted_ = true;
  int index_;
  std::size_t mostPeaks_;
};

}  // namespace velmora::spectra::detail
