/*
 * Checks the spectrum reader on texts and peak lists built in memory, without a clipboard or a
 * file. Spectrum lays out a text from its data lines, the reader gives back a PasteTextReading or
 * a failure, and the tests compare the fields or the exact message. Two parameterized suites cover
 * the separate rules: one table of inputs that read, with the expected list and selection, and one
 * of inputs that are refused. The locale is passed on each reading, so the results do not depend
 * on the default locale of the machine.
 */
#include "paste_text_reader.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A spectrum text in the exporter's layout: the signature line, a header
// line, the count, the column titles, then one line per data point.
QString Spectrum(const QStringList& dataLines, const QString& lineEnd = QStringLiteral("\r\n"),
                 qsizetype count = -1) {
  // A negative count stands for the number of data lines; a case that announces another number
  // passes its own, such as 3 for two lines. Four lines stand before the data, so the reader's
  // messages call data point k line k + 4.
  QString text = QStringLiteral("SPECTRUM - MS") + lineEnd + QStringLiteral("Sample: test") + lineEnd +
                 QStringLiteral("Data points: %1").arg(count < 0 ? dataLines.size() : count) + lineEnd +
                 QStringLiteral("Mass\tIntensity") + lineEnd;
  // The last data line gets its line end too, because the reader counts only lines ended by a line
  // feed. A case about an unfinished line appends it to the result.
  for (const QString& line : dataLines) text += line + lineEnd;
  return text;
}

// The base peak of 1000 makes the relative intensities 5, 2, 100, 20 and 0.5. The neighbours
// 100/101 and 150/151 go opposite ways at an isotope percentage of 30: 101 stays, 151 is dropped.
const QStringList kWorkedExample = {QStringLiteral("100.20\t50.0"), QStringLiteral("101.10\t20.0"),
                                    QStringLiteral("150.40\t1000.0"), QStringLiteral("151.30\t200.0"),
                                    QStringLiteral("152.50\t5.0")};

// The comparison is exact and starts at the first character, so one leading blank is enough to
// refuse a text that is otherwise right.
TEST(IsSpectrumTextTest, WantsTheSignatureInCapitalsAtTheStart) {
  EXPECT_TRUE(IsSpectrumText(u"SPECTRUM"));
  EXPECT_TRUE(IsSpectrumText(u"SPECTRUM - MS\r\nData points: 1"));
  EXPECT_FALSE(IsSpectrumText(u"Spectrum - MS"));
  EXPECT_FALSE(IsSpectrumText(u"SPECTRU"));
  EXPECT_FALSE(IsSpectrumText(u" SPECTRUM"));
  EXPECT_FALSE(IsSpectrumText(u""));
}

TEST(ReadSpectrumPeaksTest, WorkedExampleStepByStep) {
  const auto reading = ReadSpectrumPeaks(Spectrum(kWorkedExample), 1, 30, QLocale::c());
  ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
  ASSERT_EQ(reading->points.size(), 5u);
  std::vector<float> relative;
  for (const SpectrumPoint& point : reading->points) relative.push_back(point.relativeIntensity);
  // The last point gives 5 * 100 / 1000 = 0.5, which rounds half to even to 0 and so fails the
  // minimum of 1.
  EXPECT_EQ(relative, (std::vector<float>{5, 2, 100, 20, 0}));
  // 150.4 has no exact binary form, so this comparison allows for the last places of a float. The
  // whole numbers around it are compared exactly.
  EXPECT_FLOAT_EQ(reading->points[2].mass, 150.4f);
  EXPECT_EQ(reading->basePeakIntensity, 1000.0f);
  EXPECT_EQ(reading->basePeakMass, 150);
  // The count is taken before the isotope rule, so it still includes the row that rule drops and
  // is one more than entryCount.
  EXPECT_EQ(reading->retainedCount, 4);
  // Row 0 (151, 20) is dropped as the isotope peak of 150; row 4 is the zero row.
  ASSERT_EQ(reading->peakList.size(), 6u);
  // Rows run from the last data point to the first. For 150 the limit is 100 * 30 / 100 = 30,
  // above the 20 of row 0, so that row's mass becomes 0 while its intensity stays. For 100 the
  // limit is 5 * 30 / 100 = 1.5, not above the 2 of mass 101, so 101 remains.
  const std::vector<std::pair<float, float>> expected = {{0, 20}, {150, 100}, {101, 2}, {100, 5}, {0, 0}, {0, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reading->peakList[i].mass, expected[i].first) << "row " << i;
    EXPECT_EQ(reading->peakList[i].relativeIntensity, expected[i].second) << "row " << i;
  }
  EXPECT_EQ(reading->massListText, QStringLiteral("150 101 100"));
  EXPECT_EQ(reading->parentEntries, (QStringList{"150", "101", "100"}));
  EXPECT_EQ(reading->entryCount, 3);
  // The index counts listed entries, not rows: 150 is in row 1 but is entry 0, because the dropped
  // row 0 makes no entry.
  EXPECT_EQ(reading->selectedEntry, std::optional<std::int16_t>(0));
}

// The worked example's points as a spectrum file gives them: the same
// masses and the same selected parent as the text.
TEST(ReadSpectrumFilePeaksTest, GivesWhatTheTextOfTheSamePointsGives) {
  // The order matters, since the isotope rule compares adjacent rows only; the peaks must ascend
  // by mass as the lines of the text do.
  const std::vector<FilePeak> peaks{{100.2, 50}, {101.1, 20}, {150.4, 1000}, {151.3, 200}, {152.5, 5}};
  const auto reading = ReadSpectrumFilePeaks(peaks, u"1", u"30", QStringLiteral("run.mgf, spectrum 2"), QLocale::c());
  ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
  EXPECT_EQ(reading->massListText, QStringLiteral("150 101 100"));
  EXPECT_EQ(SelectedParentText(*reading), QStringLiteral("150"));
}

// The thresholds are read before the peaks are looked at, and their failure passes through without
// the source, so the last case alone lacks the leading "f: ". The 1e39 case fails while the
// doubles are narrowed, as a float ends near 3.4e38.
TEST(ReadSpectrumFilePeaksTest, RefusalsNameTheSpectrumAndThePeak) {
  struct Case {
    std::vector<FilePeak> peaks;
    const char* minimal;
    const char* message;
  };
  const Case cases[] = {
      {{{100, 0}, {200, 0}}, "1",
       "f: The greatest intensity in the spectrum is 0 (peak 1); relative intensities need a greatest intensity "
       "above 0."},
      {{{100, 1e39}}, "1", "f: peak 1 (m/z 100, intensity 1E+39) lies beyond the "
                           "single-precision range."},
      {{}, "1", "f: Paste MS takes 1 to 32767 peaks; the spectrum has 0."},
      {{{100, 1}}, "one",
       "txtMRI: \"one\" is not a number that can be used here. It must be a whole number from -32768 to 32767."},
  };
  for (const Case& c : cases) {
    const auto reading = ReadSpectrumFilePeaks(c.peaks, QString::fromUtf8(c.minimal), u"30", QStringLiteral("f"), QLocale::c());
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.message().toStdString(), c.message);
  }
}

TEST(ReadSpectrumPeaksTest, RelativeIntensitiesRoundHalvesToEven) {
  // Against a base peak of 1000 the first four points give 0.5, 1.5, 2.5 and 3.5. Rounding halves
  // upward would give 1, 2, 3, 4 instead of 0, 2, 2, 4.
  const auto reading = ReadSpectrumPeaks(
      Spectrum({"10\t5", "20\t15", "30\t25", "40\t35", "50\t1000"}), 1, 30, QLocale::c());
  ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
  std::vector<float> relative;
  for (const SpectrumPoint& point : reading->points) relative.push_back(point.relativeIntensity);
  EXPECT_EQ(relative, (std::vector<float>{0, 2, 2, 4, 100}));
}

// Every spectrum of 32767 points is read whole; the reader passes over the
// text once, so this stays quick.
TEST(ReadSpectrumPeaksTest, ReadsTheLargestPointCount) {
  QStringList lines;
  // Masses two units apart have no neighbour one unit above, so the isotope rule drops none of
  // them. The equal intensities keep the first point, 2.25, as base peak; 65534.25 in its place
  // would be refused, as its mass does not fit 16 bits.
  for (int i = 1; i <= 32767; ++i) lines.append(QStringLiteral("%1.25\t1000").arg(2 * i));
  const auto reading = ReadSpectrumPeaks(Spectrum(lines), 1, 30, QLocale::c());
  ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
  EXPECT_EQ(reading->retainedCount, 32767);
  EXPECT_EQ(reading->entryCount, 32767);
  EXPECT_EQ(reading->parentEntries.front(), QStringLiteral("65534"));
  EXPECT_EQ(reading->parentEntries.back(), QStringLiteral("2"));
  // The base peak is the first point and the list runs backwards, so its entry is the last one,
  // index 32767 - 1.
  EXPECT_EQ(reading->selectedEntry, std::optional<std::int16_t>(32766));
}

// A text cut anywhere is refused until its last data line has its line feed;
// no cut makes the reader look past the end.
TEST(ReadSpectrumPeaksTest, EveryCutOfTheTextIsReadOrRefused) {
  const QString whole = Spectrum(kWorkedExample, QStringLiteral("\n")) + QStringLiteral("trailer");
  // The trailer has no line feed, so the last one found ends the fifth data line. A cut just after
  // it is the shortest text that can be read.
  const qsizetype complete = whole.lastIndexOf(u'\n') + 1;
  // Both ends are included: the empty text at length 0 and the uncut text at whole.size().
  for (qsizetype length = 0; length <= whole.size(); ++length) {
    const QString cut = whole.first(length);  // a copy, so ASan sees its true end
    const auto reading = ReadSpectrumPeaks(cut, 1, 30, QLocale::c());
    EXPECT_EQ(reading.ok(), length >= complete) << "length " << length;
    if (reading.ok()) {
      EXPECT_EQ(reading->massListText, QStringLiteral("150 101 100"));
    }
  }
}

struct ReadCase {
  // This becomes the suffix of the test's name, so it must be unique within the suite and hold
  // only letters, digits and underscores.
  const char* name;
  QString text;
  std::int16_t minimal = 1;
  double isotope = 30;
  QLocale locale = QLocale::c();
  QString massList;
  QStringList entries;
  // Stays empty when no listed mass equals the rounded base peak mass, which is a valid reading
  // and not a failure.
  std::optional<std::int16_t> selected;
  std::int16_t basePeakMass = 0;
};

// Failures name the row, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadSpectrumCaseTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSpectrumCaseTest, ListsTheRetainedPeaks) {
  const ReadCase& c = GetParam();
  const auto reading = ReadSpectrumPeaks(c.text, c.minimal, c.isotope, c.locale);
  ASSERT_TRUE(reading.ok()) << reading.message().toStdString();
  EXPECT_EQ(reading->massListText, c.massList);
  EXPECT_EQ(reading->parentEntries, c.entries);
  // The reader counts entries apart from filling the list, so the two are checked against each
  // other.
  EXPECT_EQ(reading->entryCount, c.entries.size());
  // Selection compares floored masses with the rounded base peak mass. A base peak at 150.6 is
  // listed as 150 but selects an entry 151, if there is one. Among equal entries the last wins:
  // 445.1 and 445.6 both list 445, and index 1 is selected.
  EXPECT_EQ(reading->selectedEntry, c.selected);
  EXPECT_EQ(reading->basePeakMass, c.basePeakMass);
}

ReadCase Case(const char* name, QString text, QString massList, std::optional<std::int16_t> selected,
              std::int16_t basePeakMass) {
  ReadCase c;
  c.name = name;
  c.text = std::move(text);
  c.massList = std::move(massList);
  // Splitting the expected text keeps both expectations in step. Skipping empty parts matters for
  // an empty list, which would otherwise give one empty entry instead of none.
  c.entries = c.massList.split(u' ', Qt::SkipEmptyParts);
  c.selected = selected;
  c.basePeakMass = basePeakMass;
  return c;
}

// Takes and returns the row by value, so it can wrap a Case call inside the table and leave the
// other rows at 1 and 30.
ReadCase WithThresholds(ReadCase c, std::int16_t minimal, double isotope) {
  c.minimal = minimal;
  c.isotope = isotope;
  return c;
}

ReadCase WithLocale(ReadCase c, const QLocale& locale) {
  c.locale = locale;
  return c;
}

// Both limits are strict. An isotope at exactly 30 of 100 stays, and 29 is dropped. With a minimum
// of 2, 2.5 rounds to 2 and is dropped, while 3.5 rounds to 4 and stays. In the zero row case, -50
// of 1000 gives -5, kept by a minimum of -10; the zero row after it has mass 0, one unit below
// mass 1, and its scaled intensity 0 exceeds -5, so mass 1 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSpectrumCaseTest,
    ::testing::Values(
        Case("WorkedExampleCrLf", Spectrum(kWorkedExample), "150 101 100", 0, 150),
        Case("WorkedExampleLf", Spectrum(kWorkedExample, "\n"), "150 101 100", 0, 150),
        Case("MarkersInAnyCase",
             "SPECTRUM\r\ndata POINTS: 2\r\nmAsS\tintensity\r\n100\t1000\r\n200\t500\r\n", "200 100", 1, 100),
        Case("HeaderIsTheSignatureLineOnly", "SPECTRUM\nData points: 1\nMass\n300\t10\n", "300", 0, 300),
        Case("SeparatorPassedOverWhateverItIs", "SPECTRUM\nData points:\t1\nMass\n300\t10\n", "300", 0, 300),
        Case("OnlyTheAnnouncedLinesAreRead",
             Spectrum({"100\t1000", "200\t500", "300\t9000", "junk"}, "\r\n", 2) + "and more text", "200 100", 1,
             100),
        Case("BlanksAroundTheFields", Spectrum({"  100.5 \t 1000  ", " 200\t500 "}), "200 100", 1, 100),
        Case("TiedBasePeakKeepsTheFirst", Spectrum({"200\t1000", "300\t1000", "250\t500"}), "250 300 200", 2, 200),
        Case("FirstPointIsTheBasePeakAndRoundsToEven", Spectrum({"300.5\t1000", "100\t500"}), "100 300", 1, 300),
        Case("AtTheMinimumIsDropped", Spectrum({"100\t10", "200\t20", "300\t1000"}), "300 200", 0, 300),
        WithThresholds(Case("HalfRoundsDownToEvenAtTheMinimum", Spectrum({"100\t25", "200\t35", "300\t1000"}),
                            "300 200", 0, 300),
                       2, 30),
        Case("IsotopeAtTheThresholdStays", Spectrum({"200\t1000", "201\t300"}), "201 200", 1, 200),
        Case("IsotopeBelowTheThresholdIsDropped", Spectrum({"200\t1000", "201\t290"}), "200", 0, 200),
        WithThresholds(Case("NoIsotopePercentageDropsNothing", Spectrum({"200\t1000", "201\t20"}), "201 200", 1,
                            200),
                       1, 0),
        Case("DescendingMassesNeverLoseAPeak", Spectrum({"201\t100", "200\t1000"}), "200 201", 0, 200),
        Case("EqualFlooredMassesBothListedLaterSelected", Spectrum({"445.1\t1000", "445.6\t1000"}), "445 445", 1,
             445),
        Case("MassHeldInSingleBeforeTheFloor", Spectrum({"445.99999\t1000"}), "446", 0, 446),
        Case("BasePeakRoundsUpToAnEntry", Spectrum({"150.6\t1000", "151.2\t500"}), "151 150", 0, 151),
        Case("BasePeakRoundsUpToNoEntry", Spectrum({"150.6\t1000", "100\t500"}), "100 150", std::nullopt, 151),
        Case("RowAtMassZeroStillDropsItsIsotope", Spectrum({"0.5\t1000", "1.2\t100"}), "", std::nullopt, 0),
        WithThresholds(Case("LastRowDroppedAgainstTheZeroRow", Spectrum({"1.0\t-50", "500\t1000"}), "500", 0, 500),
                       -10, 30),
        WithThresholds(Case("NothingPassesTheMinimum", Spectrum({"100\t1000", "200\t500"}), "", std::nullopt, 100),
                       100, 30),
        WithLocale(Case("CommaLocale",
                        Spectrum({"100,20\t50,0", "101,10\t20,0", "150,40\t1000,0", "151,30\t200,0", "152,50\t5,0"}),
                        "150 101 100", 0, 150),
                   QLocale(QLocale::German, QLocale::Germany))),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  QString text;
  QString message;
  // The isotope percentage is the one threshold a failure row can change; the test fixes the
  // minimum at 1 and the locale at C.
  double isotope = 30;
};

// Failures name the row, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReadSpectrumFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReadSpectrumFailureTest, SaysWhatIsWrongAndWhere) {
  const auto reading = ReadSpectrumPeaks(GetParam().text, 1, GetParam().isotope, QLocale::c());
  ASSERT_FALSE(reading.ok());
  // The whole message is compared, so a change to its wording, line number or quoted text in the
  // reader needs the same change in the table.
  EXPECT_EQ(reading.message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSpectrumFailureTest,
    ::testing::Values(
        FailureCase{"NoCountMarker", "SPECTRUM\r\nPoints: 1\r\nMass\r\n100\t5\r\n",
                    "The MS data has no \"Data points:\" to give its number of points."},
        FailureCase{"CountDirectlyAfterTheColon", "SPECTRUM\r\nData points:15\r\nMass\r\n100\t5\r\n",
                    "The MS data has its number of points directly after \"Data points:\" (\"15\"); one blank must "
                    "stand between them."},
        FailureCase{"NoColumnHeader", "SPECTRUM\r\nData points: 1\r\n100\t5\r\n",
                    "The MS data has no \"Mass\" column header after \"Data points:\"."},
        FailureCase{"ColumnHeaderOnlyBeforeTheMarker", "SPECTRUM Mass\r\nData points: 1\r\n100\t5\r\n",
                    "The MS data has no \"Mass\" column header after \"Data points:\"."},
        FailureCase{"NoCountBeforeTheHeader", "SPECTRUM\r\nData points: \r\nMass\r\n100\t5\r\n",
                    "The MS data has no number of points between \"Data points:\" and \"Mass\"."},
        FailureCase{"HeaderRightAfterTheColon", "SPECTRUM\r\nData points:Mass\r\n100\t5\r\n",
                    "The MS data has no number of points between \"Data points:\" and \"Mass\"."},
        FailureCase{"UnreadableCount", "SPECTRUM\r\nData points: five\r\nMass\r\n100\t5\r\n",
                    "The number of points after \"Data points:\", \"five\", is not a whole number from 1 to 32767."},
        FailureCase{"CountZero", "SPECTRUM\r\nData points: 0\r\nMass\r\n",
                    "The number of points after \"Data points:\", \"0\", is not a whole number from 1 to 32767."},
        FailureCase{"CountAboveTheLimit", Spectrum({"100\t5"}, "\r\n", 32768),
                    "The number of points after \"Data points:\", \"32768\", is not a whole number from 1 to "
                    "32767."},
        FailureCase{"FewerLinesThanAnnounced", Spectrum({"100\t5", "200\t7"}, "\r\n", 3),
                    "The MS data announces 3 data points after \"Data points:\", but only 2 lines ended by a line "
                    "feed follow the \"Mass\" line."},
        FailureCase{"LastLineWithoutItsLineFeed", Spectrum({"100\t5"}, "\r\n", 2) + "200\t7",
                    "The MS data announces 2 data points after \"Data points:\", but only 1 lines ended by a line "
                    "feed follow the \"Mass\" line."},
        FailureCase{"HeaderLineWithoutItsLineFeed", "SPECTRUM\r\nData points: 1\r\nMass",
                    "The MS data announces 1 data points after \"Data points:\", but only 0 lines ended by a line "
                    "feed follow the \"Mass\" line."},
        FailureCase{"DataLineWithoutTab", Spectrum({"100\t5", "200  7"}),
                    "Line 6 of the MS data (data point 2), \"200  7\", has no TAB between mass and intensity."},
        FailureCase{"UnreadableMass", Spectrum({"abc\t5"}),
                    "Line 5 of the MS data (data point 1), \"abc\t5\": the mass \"abc\" is not a number."},
        FailureCase{"UnreadableIntensity", Spectrum({"100\t5", "200\t7x"}, "\n"),
                    "Line 6 of the MS data (data point 2), \"200\t7x\": the intensity \"7x\" is not a number."},
        FailureCase{"ThirdColumn", Spectrum({"100\t5\t9"}),
                    "Line 5 of the MS data (data point 1), \"100\t5\t9\": the intensity \"5\t9\" is not a number."},
        FailureCase{"GreatestIntensityZero", Spectrum({"100\t0", "200\t0"}),
                    "The greatest intensity in the MS data is 0 (line 5); relative intensities need a greatest "
                    "intensity above 0."},
        FailureCase{"AllIntensitiesNegative", Spectrum({"100\t-5", "200\t-2"}),
                    "The greatest intensity in the MS data is -2 (line 6); relative intensities need a greatest "
                    "intensity above 0."},
        FailureCase{"BasePeakMassOutOfRange", Spectrum({"100\t5", "40000\t7"}),
                    "The mass of the base peak, 40000 (line 6 of the MS data), lies outside -32768..32767."},
        FailureCase{"RelativeIntensityBeyondSingle", Spectrum({"100\t1e-30", "200\t-1e30"}),
                    "Line 6 of the MS data (data point 2): the intensity -1E+30 relative to the base peak's 1E-30 "
                    "lies beyond the single-precision range."},
        FailureCase{"IsotopeValueBeyondSingle", Spectrum({"200\t1000", "201\t300"}),
                    "The maximal relative isotope intensity 1E+300 takes the relative intensity of the peak at "
                    "mass 200 beyond the single-precision range.",
                    1e300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
