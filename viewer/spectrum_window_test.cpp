#include "spectrum_window.h"

#include "answer_models.h"
#include "desktop_seams.h"
#include "file_dialog_seam.h"
#include "formula_candidates.h"
#include "ion_list_dialog.h"
#include "message_box.h"
#include "spectrum_plot.h"
#include "viewer_settings.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace velmora::viewer {
namespace {

// Published monoisotopic masses: caffeine C8H10N4O2, glucose C6H12O6 and
// ibuprofen C13H18O2.
constexpr double kCaffeine = 194.080376;
constexpr double kGlucose = 180.063388;
constexpr double kIbuprofen = 206.130680;
// Long enough for a loaded machine under the sanitizers; a hang, not a pace.
constexpr int kWorkLimitMs = 60000;

QString Fixture(const char* name) { return QStringLiteral(VELMORA_VIEWER_TESTDATA "/") + QString::fromLatin1(name); }
QString RunFixture(const char* name) {
  return QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromLatin1(name);
}

class SpectrumWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    SetViewerSettingsFileForTesting(folder_.filePath(QStringLiteral("settings.ini")));
    SetClipboardTextSourceForTesting([this] { return clipboardIn_; });
    SetClipboardTextSinkForTesting([this](const QString& text) { clipboardOut_ = text; });
    window_ = std::make_unique<SpectrumWindow>();
    Control<QComboBox>("cbIonMode")->setCurrentIndex(0);  // positive
    window_->show();
  }

  void TearDown() override {
    window_->close();
    window_.reset();
    SetClipboardTextSourceForTesting({});
    SetClipboardTextSinkForTesting({});
    SetViewerSettingsFileForTesting(QString());
  }

  template <class Widget>
  Widget* Control(const char* name) const {
    return FindControl<Widget>(window_.get(), name);
  }

  // Opens the file and waits for the answer for its first spectrum.
  void OpenAndWait(const QString& path) {
    QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
    window_->OpenFiles({path});
    ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  }

  // Waits until the window has said something in its status line.
  void WaitForStatus(QSignalSpy& status, const QString& containing) {
    for (int i = 0; i < 10; ++i) {
      for (const QList<QVariant>& said : status)
        if (said.front().toString().contains(containing)) return;
      ASSERT_TRUE(status.wait(kWorkLimitMs)) << "status still " << window_->statusText().toStdString();
    }
    FAIL() << "status never said " << containing.toStdString();
  }

  // The texts of a column of a table as it shows them.
  static QStringList Column(const QTableView* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      texts << table->model()->index(row, column).data().toString();
    return texts;
  }

  QTemporaryDir folder_;
  QString clipboardIn_;
  QString clipboardOut_;
  std::unique_ptr<SpectrumWindow> window_;
};

TEST_F(SpectrumWindowTest, OpeningAFileOfSeveralSpectraListsThemAllAndTypingFilters) {
  QSignalSpy listed(window_.get(), &SpectrumWindow::catalogueShown);
  window_->OpenFiles({Fixture("standards.mgf")});
  ASSERT_TRUE(listed.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  auto* chooser = Control<QTableView>("spectrumChooser");
  EXPECT_EQ(Column(chooser, 1), (QStringList{"caffeine MS1", "glucose MS1", "caffeine MS2"}));
  EXPECT_EQ(Column(chooser, 2), (QStringList{"1", "1", "2"}));
  EXPECT_EQ(Column(chooser, 4), (QStringList{"", "", "195.0878"}));

  chooser->setFocus();
  QTest::keyClicks(chooser, QStringLiteral("caff"));
  EXPECT_EQ(Control<QLineEdit>("txtSpectrumFilter")->text(), QStringLiteral("caff"));
  EXPECT_EQ(Column(chooser, 1), (QStringList{"caffeine MS1", "caffeine MS2"}));
}

TEST_F(SpectrumWindowTest, ChoosingASpectrumFillsBothTablesWithItsExplanation) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* hypotheses = Control<QTableView>("hypothesisTable");
  auto* peaks = Control<QTableView>("peakTable");
  ASSERT_GE(hypotheses->model()->rowCount(), 1);
  EXPECT_EQ(hypotheses->model()->index(0, HypothesisTableModel::kRank).data().toString(), QStringLiteral("1"));
  EXPECT_NEAR(hypotheses->model()->index(0, HypothesisTableModel::kNeutralMass).data(kSortRole).toDouble(), kCaffeine,
              0.001);
  EXPECT_EQ(Column(peaks, PeakTableModel::kMz),
            (QStringList{"150.032100", "195.087800", "196.091100", "217.069750", "218.073100", "233.043700",
                         "411.150200"}));
  const QStringList ions = Column(peaks, PeakTableModel::kIon);
  EXPECT_EQ(ions[0], QString());
  EXPECT_EQ(ions[1], QStringLiteral("[M+H]+"));
  EXPECT_EQ(ions[3], QStringLiteral("[M+Na]+"));
  EXPECT_EQ(ions[5], QStringLiteral("[M+K]+"));
  EXPECT_EQ(Column(peaks, PeakTableModel::kIsotope)[2], QStringLiteral("1"));

  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  Control<QTableView>("spectrumChooser")->selectRow(1);
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_NEAR(hypotheses->model()->index(0, HypothesisTableModel::kNeutralMass).data(kSortRole).toDouble(), kGlucose,
              0.001);
  EXPECT_EQ(Column(peaks, PeakTableModel::kIon)[1], QStringLiteral("[M+Na]+"));
}

TEST_F(SpectrumWindowTest, ChoosingAnotherHypothesisChangesTheLabelsAndThePeakTable) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* hypotheses = Control<QTableView>("hypothesisTable");
  ASSERT_GE(hypotheses->model()->rowCount(), 2) << "the caffeine scan has more than one reading";
  auto* plot = Control<SpectrumPlot>("spectrumPlot");
  const QStringList first = plot->VisibleLabels();
  EXPECT_TRUE(first.contains(QStringLiteral("[M+H]+"))) << first.join(' ').toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("[M+Na]+"))) << first.join(' ').toStdString();
  const QStringList firstIons = Column(Control<QTableView>("peakTable"), PeakTableModel::kIon);

  hypotheses->selectRow(1);
  const QStringList second = plot->VisibleLabels();
  EXPECT_NE(second, first);
  EXPECT_FALSE(second.isEmpty());
  EXPECT_NE(Column(Control<QTableView>("peakTable"), PeakTableModel::kIon), firstIons);
}

TEST_F(SpectrumWindowTest, TheFormulaTableListsTheCompositionsOfTheChosenHypothesis) {
  QSignalSpy formulas(window_.get(), &SpectrumWindow::formulasShown);
  OpenAndWait(Fixture("standards.mgf"));
  ASSERT_TRUE(formulas.count() > 0 || formulas.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  auto* table = Control<QTableView>("formulaTable");
  ASSERT_GE(table->model()->rowCount(), 1);
  EXPECT_EQ(table->model()->index(0, FormulaTableModel::kFormula).data().toString(), QStringLiteral("C8H10N4O2"));
  EXPECT_EQ(table->model()->index(0, FormulaTableModel::kMass).data().toString(), QStringLiteral("194.080376"));
}

TEST_F(SpectrumWindowTest, SortingThePeakTableKeepsTheSelectedPeak) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* peaks = Control<QTableView>("peakTable");
  auto* plot = Control<SpectrumPlot>("spectrumPlot");
  peaks->selectRow(3);  // 217.069750, in m/z order
  ASSERT_EQ(plot->highlightedPeak(), 3);
  peaks->sortByColumn(PeakTableModel::kIntensity, Qt::DescendingOrder);
  const QModelIndexList selected = peaks->selectionModel()->selectedRows(PeakTableModel::kMz);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().data().toString(), QStringLiteral("217.069750"));
  EXPECT_EQ(selected.front().row(), 1);  // second most intense
  EXPECT_EQ(plot->highlightedPeak(), 3);
  EXPECT_EQ(Column(peaks, PeakTableModel::kIntensity).front(), QStringLiteral("1000000"));
}

TEST_F(SpectrumWindowTest, APeakClickedInThePlotSelectsItsRow) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* plot = Control<SpectrumPlot>("spectrumPlot");
  QTest::mouseClick(plot->viewport(), Qt::LeftButton, {}, plot->PeakTopInView(5).toPoint() + QPoint(0, 3));
  const QModelIndexList selected =
      Control<QTableView>("peakTable")->selectionModel()->selectedRows(PeakTableModel::kMz);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.front().data().toString(), QStringLiteral("233.043700"));
}

TEST_F(SpectrumWindowTest, ExportWritesTheColumnsOfTheCommandLine) {
  OpenAndWait(Fixture("standards.mgf"));
  // With M known by its formula the theoretical m/z are those of the
  // published mass, 194.080376.
  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  Control<QLineEdit>("txtKnownMass")->setText(QStringLiteral("C8H10N4O2"));
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  const QString path = folder_.filePath(QStringLiteral("caffeine.csv"));
  dialogs.saveAnswers.push_back(path);
  window_->findChild<QAction*>(QStringLiteral("actExportCsv"))->trigger();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << window_->statusText().toStdString();
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + Control<QTableView>("peakTable")->model()->rowCount());
  EXPECT_EQ(lines[0], QStringLiteral("spectrum,rank,neutral_mass,score,peak_mz,intensity,ion,charge,isotope,"
                                     "theoretical_mz,error_ppm,error_mda,fragment_formula,loss"));
  QStringList sodium;
  for (const QString& line : lines)
    if (line.contains(QStringLiteral(",217.069750,")) && line.contains(QStringLiteral("[M+Na]+"))) sodium = line.split(u',');
  ASSERT_EQ(sodium.size(), 14) << lines.join(u'\n').toStdString();
  EXPECT_EQ(sodium[0], QStringLiteral("caffeine MS1"));
  EXPECT_EQ(sodium[1], QStringLiteral("1"));
  EXPECT_EQ(sodium[2], QStringLiteral("194.080376"));
  EXPECT_EQ(sodium[5], QStringLiteral("300000"));
  EXPECT_EQ(sodium[7], QStringLiteral("1"));
  EXPECT_EQ(sodium[8], QStringLiteral("0"));
  EXPECT_EQ(sodium[9], QStringLiteral("217.069596"));  // M + Na - e
  EXPECT_EQ(sodium[10], QStringLiteral("0.71"));       // (217.069750 - 217.069596) / 217.069596 in ppm
  EXPECT_EQ(sodium[11], QStringLiteral("0.15"));       // in mDa
  EXPECT_EQ(sodium[12], QString());                    // no fragment in a full scan
  EXPECT_TRUE(dialogs.offeredFilters.front().contains(QStringLiteral("*.csv")));
}

TEST_F(SpectrumWindowTest, TheWholeAnswerIsExportedAsTheCommandLineWritesIt) {
  OpenAndWait(Fixture("standards.mgf"));
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  const QString path = folder_.filePath(QStringLiteral("answer.csv"));
  dialogs.saveAnswers.push_back(path);
  window_->findChild<QAction*>(QStringLiteral("actExportAnswer"))->trigger();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << window_->statusText().toStdString();
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  std::size_t rows = 0;
  for (const AnswerHypothesis& hypothesis : window_->explanation()->hypotheses) rows += hypothesis.annotations.size();
  ASSERT_EQ(static_cast<std::size_t>(lines.size()), 1 + rows);
  EXPECT_EQ(lines[0], QStringLiteral("spectrum,rank,neutral_mass,score,peak_mz,intensity,ion,charge,isotope,"
                                     "theoretical_mz,error_ppm,error_mda,fragment_formula,loss"));
  // Every hypothesis shown, in rank order; only explained peaks have rows.
  int lastRank = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(u',');
    ASSERT_EQ(cells.size(), 14) << lines[i].toStdString();
    EXPECT_GE(cells[1].toInt(), lastRank);
    lastRank = cells[1].toInt();
    EXPECT_FALSE(cells[6].isEmpty());
    EXPECT_NE(cells[4], QStringLiteral("150.032100"));  // the noise peak
  }
  EXPECT_EQ(lastRank, static_cast<int>(window_->explanation()->hypotheses.size()));
}

TEST_F(SpectrumWindowTest, ThePlotIsExportedAsPngAndSvg) {
  OpenAndWait(Fixture("standards.mgf"));
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  struct Case {
    const char* action;
    const char* file;
    QByteArray begins;
  };
  const Case cases[] = {{"actExportPng", "plot.png", QByteArray("\x89PNG\r\n\x1a\n")},
                        {"actExportSvg", "plot.svg", QByteArray("<?xml")}};
  for (const Case& c : cases) {
    const QString path = folder_.filePath(QString::fromLatin1(c.file));
    dialogs.saveAnswers.push_back(path);
    window_->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file << ": " << window_->statusText().toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(c.begins)) << c.file;
    EXPECT_EQ(window_->statusText(), QStringLiteral("Plot written to %1.").arg(path));
  }
  QFile svg(folder_.filePath(QStringLiteral("plot.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  // The labels are text in the drawing, not pixels.
  EXPECT_TRUE(text.contains("[M+Na]+")) << "no label in the SVG";
}

// Every export is a result like those of the command line: a FIFO in the
// way is refused and left as it is, and a link leads to the file that is
// replaced, which keeps its permissions while the link stays.
TEST_F(SpectrumWindowTest, EveryExportReplacesOnlyARegularFileAndFollowsALink) {
  OpenAndWait(Fixture("standards.mgf"));
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  const char* const actions[] = {"actExportCsv", "actExportAnswer", "actExportPng", "actExportSvg"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    const QString name = QString::fromLatin1(action);
    const QString fifo = folder_.filePath(name + QStringLiteral(".fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dialogs.saveAnswers.push_back(fifo);
    window_->findChild<QAction*>(name)->trigger();
    EXPECT_EQ(window_->statusText(),
              QStringLiteral("The result file %1 is a FIFO (named pipe). Only a regular file, or a new one, is replaced "
                             "by a result; give - to write the result to standard output.")
                  .arg(fifo));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const QString target = folder_.filePath(name + QStringLiteral(".kept"));
    const QString link = folder_.filePath(name + QStringLiteral(".link"));
    {
      QFile old(target);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, link));
    dialogs.saveAnswers.push_back(link);
    window_->findChild<QAction*>(name)->trigger();
    EXPECT_TRUE(window_->statusText().endsWith(QStringLiteral(" written to %1.").arg(link))) << window_->statusText().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile replaced(target);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_GT(replaced.size(), 100);
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST_F(SpectrumWindowTest, CopyPutsTheSelectedRowsOnTheClipboardAsTabSeparatedText) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* peaks = Control<QTableView>("peakTable");
  peaks->selectRow(1);
  peaks->selectionModel()->select(peaks->model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  peaks->setFocus();
  QTest::keyClick(peaks, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = clipboardOut_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("spectrum\trank\tneutral_mass\t")));
  EXPECT_EQ(lines[1].split(QLatin1Char('\t'))[6], QStringLiteral("[M+H]+"));
  EXPECT_EQ(lines[2].split(QLatin1Char('\t'))[6], QStringLiteral("[M+Na]+"));
}

TEST_F(SpectrumWindowTest, AFileThatCannotBeReadLeavesTheLastGoodResult) {
  OpenAndWait(Fixture("standards.mgf"));
  const SharedAnswer before = window_->explanation();
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  const QString bad = Fixture("not_a_spectrum.txt");
  window_->OpenFiles({bad});
  WaitForStatus(status, bad + QStringLiteral(": is not a spectrum file"));
  EXPECT_FALSE(window_->busy());
  EXPECT_EQ(window_->explanation(), before);
  EXPECT_EQ(Control<QTableView>("spectrumChooser")->model()->rowCount(), 3);
  EXPECT_EQ(Control<QComboBox>("cbOpenFile")->count(), 1);
  EXPECT_EQ(Control<QTableView>("peakTable")->model()->rowCount(), 7);
}

TEST_F(SpectrumWindowTest, ABadSettingIsNamedAndTheLastGoodResultStays) {
  OpenAndWait(Fixture("standards.mgf"));
  const SharedAnswer before = window_->explanation();
  struct Case {
    const char* field;
    QString text;
    QString named;  // what the status line begins with
  };
  const Case cases[] = {
      {"txtTolerance", QStringLiteral("5"), QStringLiteral("Tolerance: ")},
      {"txtKnownMass", QStringLiteral("C8H10N4O2Qq"), QStringLiteral("Known M: ")},
      {"txtKnownMass", QStringLiteral("-194"), QStringLiteral("Known M: \"-194\" is not a mass above 0")},
      {"txtMinIntensity", QStringLiteral("150"),
       QStringLiteral("Minimum intensity: \"150\" is not a percentage from 0 to 100")},
  };
  for (const Case& c : cases) {
    auto* edit = Control<QLineEdit>(c.field);
    const QString good = edit->text();
    QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
    edit->setText(c.text);
    WaitForStatus(status, c.named);
    EXPECT_TRUE(window_->statusText().startsWith(c.named)) << window_->statusText().toStdString();
    EXPECT_EQ(window_->explanation(), before) << c.field;
    EXPECT_EQ(Control<QTableView>("peakTable")->model()->rowCount(), 7);
    const QSignalBlocker quiet(edit);
    edit->setText(good);
  }
  // The file does not say the ion mode of its spectra.
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  Control<QComboBox>("cbIonMode")->setCurrentIndex(2);
  WaitForStatus(status, QStringLiteral("Ion mode: "));
  EXPECT_TRUE(window_->statusText().contains(Fixture("standards.mgf") + QStringLiteral(", spectrum 1")))
      << window_->statusText().toStdString();
  EXPECT_EQ(window_->explanation(), before);
}

TEST_F(SpectrumWindowTest, AKnownMassGivesOneHypothesisOfThatMass) {
  OpenAndWait(Fixture("standards.mgf"));
  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  Control<QLineEdit>("txtKnownMass")->setText(QStringLiteral("C8H10N4O2"));
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  auto* hypotheses = Control<QTableView>("hypothesisTable");
  ASSERT_EQ(hypotheses->model()->rowCount(), 1);
  EXPECT_NEAR(hypotheses->model()->index(0, HypothesisTableModel::kNeutralMass).data(kSortRole).toDouble(), kCaffeine,
              1e-6);
}


TEST_F(SpectrumWindowTest, ARetentionTimeRangeIsSummedIntoOneSpectrumAndExplained) {
  OpenAndWait(Fixture("standards.mgf"));
  auto* from = Control<QDoubleSpinBox>("spnRtFrom");
  auto* to = Control<QDoubleSpinBox>("spnRtTo");
  ASSERT_TRUE(from->isEnabled());
  from->setValue(300);
  to->setValue(320);
  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  Control<QPushButton>("cmdSumRange")->click();
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_EQ(window_->explanation()->spectrumName, QStringLiteral("MS1 sum 300.0-320.0 s"));
  EXPECT_EQ(window_->explanation()->spectrum.peaks.size(), 7u);  // the caffeine scan's; glucose is at 95 s
  EXPECT_NEAR(window_->explanation()->hypotheses.at(0).neutralMass, kCaffeine, 0.001);
}

TEST_F(SpectrumWindowTest, CancelStopsALongReadingAndKeepsWhatWasOpen) {
  OpenAndWait(Fixture("standards.mgf"));
  const SharedAnswer before = window_->explanation();
  // A run far longer than the moment the cancel takes to arrive.
  const QString big = folder_.filePath(QStringLiteral("long.mgf"));
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block;
    for (int i = 0; i < 200000; ++i)
      block += "BEGIN IONS\nTITLE=scan " + QByteArray::number(i) + "\nMSLEVEL=1\n195.0878 1000\n217.0697 300\nEND IONS\n";
    file.write(block);
  }
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  window_->OpenFiles({big});
  EXPECT_TRUE(window_->busy());
  EXPECT_TRUE(Control<QPushButton>("cmdCancel")->isVisibleTo(window_.get()));
  Control<QPushButton>("cmdCancel")->click();
  WaitForStatus(status, QStringLiteral("Reading of %1 stopped").arg(big));
  EXPECT_EQ(window_->explanation(), before);
  EXPECT_EQ(Control<QComboBox>("cbOpenFile")->count(), 1);
  EXPECT_FALSE(Control<QPushButton>("cmdCancel")->isVisibleTo(window_.get()));
}

TEST_F(SpectrumWindowTest, FromFileExplainsEachSpectrumOfARunInItsOwnIonMode) {
  Control<QComboBox>("cbIonMode")->setCurrentIndex(2);  // from file
  QSignalSpy listed(window_.get(), &SpectrumWindow::catalogueShown);
  window_->OpenFiles({RunFixture("run.mzML.gz")});
  ASSERT_TRUE(listed.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  auto* chooser = Control<QTableView>("spectrumChooser");
  ASSERT_EQ(Column(chooser, 1), (QStringList{"Scan 1020 MS1", "caffeine [M+H]+", "ibuprofen [M-H]-"}));
  struct Case {
    int row;
    double mass;
    const char* ion;
  };
  // Product-ion scans, explained by their precursors: 195.0877 and 205.1234.
  for (const Case& c : {Case{1, kCaffeine, "[M+H]+"}, Case{2, kIbuprofen, "[M-H]-"}}) {
    QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
    chooser->selectRow(c.row);
    ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
    const AnswerHypothesis& first = window_->explanation()->hypotheses.at(0);
    EXPECT_NEAR(first.neutralMass, c.mass, 0.002) << c.ion;
    EXPECT_EQ(first.ions.value(0), QString::fromLatin1(c.ion));
  }
}

TEST_F(SpectrumWindowTest, ASpectrumOfARunThatCannotBeDecodedIsNamedAndTheOthersListed) {
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  window_->OpenFiles({RunFixture("bad_array.mzML")});
  // The first spectrum is a product-ion scan without a precursor m/z, which
  // is refused as the command line refuses it.
  WaitForStatus(status, QStringLiteral("an MS2 spectrum without a precursor m/z"));
  EXPECT_EQ(Column(Control<QTableView>("spectrumChooser"), 0), (QStringList{"1", "3"}));
  QStringList said;
  for (const QList<QVariant>& line : status) said << line.front().toString();
  const QString skipped = RunFixture("bad_array.mzML") + QStringLiteral(", spectrum 2 (\"caffeine [M+H]+\")");
  EXPECT_TRUE(said.filter(QStringLiteral("2 spectra read; 1 skipped (") + skipped).size() == 1)
      << said.join(u'\n').toStdString();
  // Still said once the first spectrum is explained, or refused.
  EXPECT_TRUE(window_->statusText().contains(QStringLiteral("1 spectrum of the file skipped: ") + skipped))
      << window_->statusText().toStdString();
}

TEST_F(SpectrumWindowTest, OpenStartsInTheFolderOfTheLastFileOpened) {
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  dialogs.openAnswers.push_back({Fixture("standards.mgf")});
  QSignalSpy listed(window_.get(), &SpectrumWindow::catalogueShown);
  auto* open = window_->findChild<QAction*>(QStringLiteral("actOpen"));
  ASSERT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
  open->trigger();
  ASSERT_TRUE(listed.wait(kWorkLimitMs));
  open->trigger();  // cancelled
  ASSERT_EQ(dialogs.offeredFolders.size(), 2);
  EXPECT_EQ(dialogs.offeredFolders[1], QStringLiteral(VELMORA_VIEWER_TESTDATA));
  EXPECT_TRUE(dialogs.offeredFilters[0].contains(QStringLiteral("*.mgf")));
  EXPECT_TRUE(dialogs.offeredFilters[0].contains(QStringLiteral("*.mzML")));
}

TEST_F(SpectrumWindowTest, PastedPeakListTextOpensAsASpectrum) {
  clipboardIn_ = QStringLiteral("203.05280\t1000000\n198.09740\t200000\n219.02670\t120000\n");
  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  window_->findChild<QAction*>(QStringLiteral("actPaste"))->trigger();
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_EQ(Control<QTableView>("spectrumChooser")->model()->rowCount(), 1);
  EXPECT_EQ(Control<QComboBox>("cbOpenFile")->currentText(), QStringLiteral("clipboard"));
  EXPECT_NEAR(window_->explanation()->hypotheses.at(0).neutralMass, kGlucose, 0.001);
}

TEST_F(SpectrumWindowTest, AnEmptyClipboardIsSaidInTheStatusLine) {
  clipboardIn_ = QStringLiteral("  \n");
  window_->PasteSpectrum();
  EXPECT_EQ(window_->statusText(), QStringLiteral("The clipboard holds no text to read as a spectrum."));
  EXPECT_EQ(Control<QTableView>("spectrumChooser")->model()->rowCount(), 0);
}

TEST_F(SpectrumWindowTest, AFileThatCannotBeReadIsNamedAndNotListed) {
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  const QString bad = Fixture("not_a_spectrum.txt");
  window_->OpenFiles({bad});
  WaitForStatus(status, bad + QStringLiteral(": is not a spectrum file"));
  EXPECT_FALSE(window_->busy());
  EXPECT_EQ(Control<QComboBox>("cbOpenFile")->count(), 0);
  EXPECT_EQ(Control<QTableView>("spectrumChooser")->model()->rowCount(), 0);
  EXPECT_EQ(window_->explanation(), nullptr);
}

TEST_F(SpectrumWindowTest, AProductIonSpectrumsFragmentsAreLabelledWithTheirLossesAndFormulas) {
  // The MassBank record of caffeine's [M+H]+ annotates its base peak 138.0662
  // as C6H8N3O+, the precursor C8H11N4O2+ less methyl isocyanate C2H3NO.
  OpenAndWait(RunFixture("caffeine_massbank.txt"));
  auto* hypotheses = Control<QTableView>("hypothesisTable");
  ASSERT_GE(hypotheses->model()->rowCount(), 1);
  EXPECT_NEAR(hypotheses->model()->index(0, HypothesisTableModel::kNeutralMass).data(kSortRole).toDouble(), kCaffeine,
              0.001);
  auto* peaks = Control<QTableView>("peakTable");
  const QStringList mz = Column(peaks, PeakTableModel::kMz);
  const qsizetype base = mz.indexOf(QStringLiteral("138.066200"));
  ASSERT_GE(base, 0) << mz.join(u' ').toStdString();
  EXPECT_EQ(Column(peaks, PeakTableModel::kFragment)[base], QStringLiteral("C6H8N3O+"));
  EXPECT_EQ(Column(peaks, PeakTableModel::kLoss)[base], QStringLiteral("C2H3NO"));
  EXPECT_EQ(Column(peaks, PeakTableModel::kIon)[base], QString());
  const QStringList labels = Control<SpectrumPlot>("spectrumPlot")->VisibleLabels();
  EXPECT_TRUE(labels.contains(QStringLiteral("-C2H3NO"))) << labels.join(u' ').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("[M+H]+"))) << labels.join(u' ').toStdString();
}

TEST_F(SpectrumWindowTest, AProductIonSpectrumsFormulasAreScoredByItsFragments) {
  QSignalSpy formulas(window_.get(), &SpectrumWindow::formulasShown);
  OpenAndWait(RunFixture("caffeine_massbank.txt"));
  ASSERT_TRUE(formulas.count() > 0 || formulas.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  auto* table = Control<QTableView>("formulaTable");
  ASSERT_GE(table->model()->rowCount(), 2);
  EXPECT_EQ(table->model()->index(0, FormulaTableModel::kFormula).data().toString(), QStringLiteral("C8H10N4O2"));
  // The record's fragments are all subformulas of caffeine's [M+H]+ read by
  // listed losses, so its fragment score is near 0; the next candidate's is below.
  const double first = table->model()->index(0, FormulaTableModel::kFragmentScore).data(kSortRole).toDouble();
  const double second = table->model()->index(1, FormulaTableModel::kFragmentScore).data(kSortRole).toDouble();
  EXPECT_GT(first, -0.5);
  EXPECT_LT(second, first);
}

TEST_F(SpectrumWindowTest, ALibraryNamesTheKnownCompoundsOfEachMAndIsKeptForTheNextWindow) {
  const QString path = folder_.filePath(QStringLiteral("known.tsv"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Caffeine and theobromine (C7H8N4O2, 180.064726), which is no M here.
    file.write("name\tformula\ncaffeine\tC8H10N4O2\ntheobromine\tC7H8N4O2\n");
  }
  OpenAndWait(Fixture("standards.mgf"));
  auto* hypotheses = Control<QTableView>("hypothesisTable");
  EXPECT_EQ(Column(hypotheses, HypothesisTableModel::kCompounds).join(QString()), QString());
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  dialogs.openAnswers.push_back({path});
  QSignalSpy shown(window_.get(), &SpectrumWindow::explanationShown);
  QTest::mouseClick(Control<QPushButton>("cmdLibrary"), Qt::LeftButton);
  ASSERT_TRUE(shown.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_EQ(Control<QLabel>("lblLibrary")->text(), QStringLiteral("known.tsv"));
  ASSERT_GE(hypotheses->model()->rowCount(), 1);
  EXPECT_EQ(hypotheses->model()->index(0, HypothesisTableModel::kCompounds).data().toString(),
            QStringLiteral("caffeine"));

  window_->close();
  window_ = std::make_unique<SpectrumWindow>();
  window_->show();
  EXPECT_EQ(Control<QLabel>("lblLibrary")->text(), QStringLiteral("known.tsv"));
  OpenAndWait(Fixture("standards.mgf"));
  EXPECT_EQ(Control<QTableView>("hypothesisTable")->model()->index(0, HypothesisTableModel::kCompounds).data().toString(),
            QStringLiteral("caffeine"));
  QSignalSpy cleared(window_.get(), &SpectrumWindow::explanationShown);
  QTest::mouseClick(Control<QPushButton>("cmdNoLibrary"), Qt::LeftButton);
  ASSERT_TRUE(cleared.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_EQ(Control<QLabel>("lblLibrary")->text(), QStringLiteral("no library"));
  EXPECT_EQ(Control<QTableView>("hypothesisTable")->model()->index(0, HypothesisTableModel::kCompounds).data().toString(),
            QString());
}

TEST_F(SpectrumWindowTest, ALibraryThatCannotBeReadIsNamedAndTheLastGoodResultStays) {
  const QString path = folder_.filePath(QStringLiteral("broken.tsv"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("name\tformula\ncaffeine\tC8Xy\n");
  }
  OpenAndWait(Fixture("standards.mgf"));
  const SharedAnswer before = window_->explanation();
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  dialogs.openAnswers.push_back({path});
  QSignalSpy status(window_.get(), &SpectrumWindow::statusChanged);
  QTest::mouseClick(Control<QPushButton>("cmdLibrary"), Qt::LeftButton);
  WaitForStatus(status, QStringLiteral("Compound library: ") + path + QStringLiteral(":2"));
  EXPECT_EQ(window_->explanation(), before);
}

TEST_F(SpectrumWindowTest, SettingsAreThereAgainInTheNextWindow) {
  Control<QLineEdit>("txtTolerance")->setText(QStringLiteral("3ppm"));
  Control<QSpinBox>("spnMaxCharge")->setValue(2);
  Control<QComboBox>("cbIonMode")->setCurrentIndex(1);
  window_->close();
  window_ = std::make_unique<SpectrumWindow>();
  EXPECT_EQ(Control<QLineEdit>("txtTolerance")->text(), QStringLiteral("3ppm"));
  EXPECT_EQ(Control<QSpinBox>("spnMaxCharge")->value(), 2);
  EXPECT_EQ(Control<QComboBox>("cbIonMode")->currentText(), QStringLiteral("negative"));
  window_->show();
}

TEST_F(SpectrumWindowTest, EveryActionHasAShortcutOfItsOwn) {
  QMap<QString, QString> taken;
  for (const QAction* action : window_->findChildren<QAction*>()) {
    if (!action->objectName().startsWith(QLatin1String("act"))) continue;  // the window's own, not a line edit's
    const QString keys = action->shortcut().toString();
    EXPECT_FALSE(keys.isEmpty()) << action->objectName().toStdString();
    EXPECT_FALSE(taken.contains(keys)) << keys.toStdString() << ": " << action->objectName().toStdString() << " and "
                                       << taken.value(keys).toStdString();
    taken.insert(keys, action->objectName());
  }
  EXPECT_GE(taken.size(), 10);
}

TEST_F(SpectrumWindowTest, AtLaptopSizeEveryColumnOfTheCandidateTablesIsShown) {
  OpenAndWait(Fixture("standards.mgf"));
  window_->resize(1280, 800);
  QApplication::processEvents();
  for (const char* name : {"hypothesisTable", "formulaTable"}) {
    const auto* table = Control<QTableView>(name);
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << name;
    EXPECT_GT(table->viewport()->height(), 2 * table->verticalHeader()->defaultSectionSize()) << name;
  }
}

TEST_F(SpectrumWindowTest, AnExportIsNamedAfterTheFileAndTheSpectrumNotItsFolders) {
  OpenAndWait(Fixture("standards.mgf"));
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  window_->findChild<QAction*>(QStringLiteral("actExportCsv"))->trigger();  // cancelled: no answer given
  ASSERT_EQ(dialogs.offeredFolders.size(), 1);
  EXPECT_TRUE(dialogs.offeredFolders.front().endsWith(QStringLiteral("/standards_caffeine_MS1.csv")))
      << dialogs.offeredFolders.front().toStdString();
}

TEST_F(SpectrumWindowTest, TheAbsoluteIntensitySwitchIsKeptForTheNextWindow) {
  auto* absolute = window_->findChild<QAction*>(QStringLiteral("actAbsoluteIntensity"));
  ASSERT_NE(absolute, nullptr);
  EXPECT_FALSE(Control<SpectrumPlot>("spectrumPlot")->absoluteIntensity());
  absolute->trigger();
  EXPECT_TRUE(Control<SpectrumPlot>("spectrumPlot")->absoluteIntensity());
  window_->close();
  window_ = std::make_unique<SpectrumWindow>();
  EXPECT_TRUE(Control<SpectrumPlot>("spectrumPlot")->absoluteIntensity());
}

TEST_F(SpectrumWindowTest, TheHelpMenuOpensTheManualAndSaysTheShortcutsAndTheVersion) {
  QStringList opened;
  SetBrowserLauncherForTesting([&opened](const QString& address) {
    opened << address;
    return true;
  });
  RecordingMessageBox boxes;
  ScopedMessageBoxSeam seam(&boxes);
  window_->findChild<QAction*>(QStringLiteral("actManual"))->trigger();
  window_->findChild<QAction*>(QStringLiteral("actShortcuts"))->trigger();
  window_->findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
  SetBrowserLauncherForTesting({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.front().endsWith(QStringLiteral("/manual")));
  ASSERT_EQ(boxes.prompts.size(), 2);
  EXPECT_TRUE(boxes.prompts[0].contains(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText) +
                                        QStringLiteral("\tOpen...")))
      << boxes.prompts[0].toStdString();
  EXPECT_TRUE(boxes.prompts[1].startsWith(QStringLiteral("Velmora " VELMORA_PROJECT_VERSION))) << boxes.prompts[1].toStdString();
}

TEST_F(SpectrumWindowTest, AFileDroppedOnTheWindowIsOpened) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Fixture("standards.mgf"))});
  QSignalSpy listed(window_.get(), &SpectrumWindow::catalogueShown);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  ASSERT_TRUE(listed.wait(kWorkLimitMs)) << window_->statusText().toStdString();
  EXPECT_EQ(Control<QComboBox>("cbOpenFile")->currentText(), QStringLiteral("standards.mgf"));
}

TEST_F(SpectrumWindowTest, EveryControlHasANameAndTheTabOrderFollowsTheReadingOrder) {
  const char* order[] = {"cbOpenFile",   "txtSpectrumFilter", "spectrumChooser", "spnRtFrom",       "spnRtTo",
                         "cmdSumRange",  "cbIonMode",         "txtTolerance",    "txtKnownMass",    "spnMaxCharge",
                         "spnMaxMultimer", "txtMinIntensity", "cmdEditIons",     "cmdLibrary",      "cmdNoLibrary",
                         "spectrumPlot",    "hypothesisTable",
                         "formulaTable", "peakTable"};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget* previous = Control<QWidget>(order[i - 1]);
    QWidget* next = Control<QWidget>(order[i]);
    ASSERT_TRUE(previous && next);
    // Skips over what Tab never stops at and over the parts of compound
    // controls (a spin box's line edit).
    QWidget* step = previous->nextInFocusChain();
    while (step && step != next &&
           (previous->isAncestorOf(step) || !(step->focusPolicy() & Qt::TabFocus) || !step->isVisibleTo(window_.get())))
      step = step->nextInFocusChain();
    EXPECT_EQ(step, next) << order[i - 1] << " is followed by " << step->objectName().toStdString() << " ("
                          << step->metaObject()->className() << "), not " << order[i];
  }
}

TEST(IonListDialogTest, ChecksEveryLineAsItIsTypedAndShowsItsMzForM) {
  // M = 194.080376 (caffeine): [M+H]+ is M + 1.007276, [M+Na]+ M + 22.989221.
  IonListDialog dialog(nullptr, QStringLiteral("# mine\n[M+H]+\n[M+Na]+ 0.5\n"), QString(),
                       spectra::Polarity::kPositive, kCaffeine);
  dialog.show();
  auto* checks = FindControl<QTableWidget>(&dialog, "ionCheckTable");
  auto* ok = FindControl<QPushButton>(&dialog, "cmdIonListOk");
  ASSERT_EQ(checks->rowCount(), 2);
  EXPECT_EQ(checks->item(0, 1)->text(), QStringLiteral("[M+H]+"));
  EXPECT_EQ(checks->item(0, 2)->text(), QStringLiteral("195.087652"));
  EXPECT_EQ(checks->item(1, 2)->text(), QStringLiteral("217.069597"));  // 194.080376 + 22.989221
  EXPECT_TRUE(ok->isEnabled());

  auto* editor = FindControl<QPlainTextEdit>(&dialog, "txtIonList");
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral("[M+Qq]+"));
  EXPECT_EQ(dialog.faultyLines(), QList<int>{4});
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(checks->item(2, 1)->text().contains(QStringLiteral("line 4"))) << checks->item(2, 1)->text().toStdString();

  for (int i = 0; i < 4; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, QStringLiteral("K]+"));
  EXPECT_TRUE(dialog.faultyLines().isEmpty());
  EXPECT_EQ(checks->item(2, 2)->text(), QStringLiteral("233.043534"));  // caffeine + K - e
  EXPECT_TRUE(ok->isEnabled());
  dialog.close();
}

}  // namespace
}  // namespace velmora::viewer
