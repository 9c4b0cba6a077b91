// The spectrum window and velmora-cli explain read the same settings the
// same way: for one file and one table of settings, the window's export of
// all hypotheses holds the very bytes that explain --format csv prints, and a
// setting or a spectrum that one refuses the other refuses for the same
// reason.

#include "cli_run_test_support.h"
#include "file_dialog_seam.h"
#include "spectrum_window.h"
#include "viewer_settings.h"
#include "window_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::cli::testing {
namespace {

// Long enough for a loaded machine under the sanitizers; a hang, not a pace.
constexpr int kWorkLimitMs = 60000;

struct Settings {
  const char* name;
  const char* file;  // in the spectra library's fixtures
  int spectrum;      // counting from 1
  const char* mode;  // "positive" or "negative"
  const char* tolerance;
  const char* knownMass;  // the window's one box; the command line's --mass or --formula
  const char* minIntensity;
  int maxCharge;
  int maxMultimer;
  // Empty: both explain the spectrum. Otherwise the reason both give,
  // after the name of the field or of the spectrum.
  const char* refusal;
};
void PrintTo(const Settings& row, std::ostream* out) { *out << row.name; }

QString FixturePath(const char* file) { return QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromLatin1(file); }

bool IsNumber(const QString& text) {
  bool number = false;
  (void)text.toDouble(&number);
  return number;
}

QStringList CommandLineArguments(const Settings& row) {
  QStringList arguments{"explain", FixturePath(row.file), "--format", "csv", "--spectrum", QString::number(row.spectrum),
                        "--mode", row.mode, "--tolerance", row.tolerance, "--min-intensity", row.minIntensity,
                        "--max-charge", QString::number(row.maxCharge), "--max-multimer",
                        QString::number(row.maxMultimer)};
  const QString known = QString::fromUtf8(row.knownMass);
  if (!known.isEmpty()) arguments << (IsNumber(known) ? "--mass" : "--formula") << known;
  return arguments;
}

class WindowAndCommandLine : public ::testing::TestWithParam<Settings> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    viewer::SetViewerSettingsFileForTesting(folder_.filePath(QStringLiteral("settings.ini")));
    window_ = std::make_unique<viewer::SpectrumWindow>();
    window_->show();
  }
  void TearDown() override {
    window_->close();
    window_.reset();
    viewer::SetViewerSettingsFileForTesting(QString());
  }

  template <class Widget>
  Widget* Control(const char* name) const {
    return FindControl<Widget>(window_.get(), name);
  }

  // Sets the boxes, opens the file, chooses the spectrum and waits for its
  // answer or its refusal; the export of all hypotheses, or the status that
  // says why there is none.
  struct WindowOutcome {
    bool explained = false;
    QByteArray exported;
    QString status;
  };
  WindowOutcome RunWindow(const Settings& row) {
    WindowOutcome outcome;
    Control<QComboBox>("cbIonMode")->setCurrentIndex(QByteArray(row.mode) == "positive" ? 0 : 1);
    Control<QLineEdit>("txtTolerance")->setText(QString::fromUtf8(row.tolerance));
    Control<QLineEdit>("txtKnownMass")->setText(QString::fromUtf8(row.knownMass));
    Control<QLineEdit>("txtMinIntensity")->setText(QString::fromUtf8(row.minIntensity));
    Control<QSpinBox>("spnMaxCharge")->setValue(row.maxCharge);
    Control<QSpinBox>("spnMaxMultimer")->setValue(row.maxMultimer);
    const auto idle = [this] { return !window_->busy(); };
    auto shown = std::make_unique<QSignalSpy>(window_.get(), &viewer::SpectrumWindow::explanationShown);
    window_->OpenFiles({FixturePath(row.file)});
    EXPECT_TRUE(QTest::qWaitFor(idle, kWorkLimitMs)) << window_->statusText().toStdString();
    if (row.spectrum != 1) {
      shown = std::make_unique<QSignalSpy>(window_.get(), &viewer::SpectrumWindow::explanationShown);
      Control<QTableView>("spectrumChooser")->selectRow(row.spectrum - 1);
      EXPECT_TRUE(QTest::qWaitFor(idle, kWorkLimitMs)) << window_->statusText().toStdString();
    }
    outcome.status = window_->statusText();
    if (shown->isEmpty()) return outcome;
    outcome.explained = true;
    ScriptedFileDialog dialogs;
    ScopedFileDialogSeam seam(&dialogs);
    const QString path = folder_.filePath(QStringLiteral("answer.csv"));
    dialogs.saveAnswers.push_back(path);
    window_->findChild<QAction*>(QStringLiteral("actExportAnswer"))->trigger();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << window_->statusText().toStdString();
    outcome.exported = file.readAll();
    return outcome;
  }

  QTemporaryDir folder_;
  std::unique_ptr<viewer::SpectrumWindow> window_;
};

TEST_P(WindowAndCommandLine, GiveTheSameAnswer) {
  const Settings& row = GetParam();
  const CliRun run = RunCli(CommandLineArguments(row));
  const WindowOutcome window = RunWindow(row);
  const QString refusal = QString::fromUtf8(row.refusal);
  if (refusal.isEmpty()) {
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    ASSERT_TRUE(window.explained) << window.status.toStdString();
    EXPECT_EQ(window.exported.toStdString(), run.standardOutput.toStdString());
    return;
  }
  EXPECT_FALSE(window.explained);
  EXPECT_NE(run.exitStatus, 0);
  const QString said = QString::fromUtf8(run.standardError).split(u'\n').front();
  EXPECT_TRUE(said.endsWith(QStringLiteral(": ") + refusal)) << said.toStdString();
  EXPECT_TRUE(window.status.contains(QStringLiteral(": ") + refusal)) << "status: " << window.status.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WindowAndCommandLine,
    ::testing::Values(
        Settings{"Defaults", "run.mgf", 1, "positive", "5ppm", "", "0", 3, 3, ""},
        Settings{"KnownFormulaInAWiderWindow", "run.mgf", 1, "positive", "10 ppm", "C8H10N4O2", "0", 3, 3, ""},
        Settings{"KnownMassAndAPercentSign", "run.mgf", 1, "positive", "5ppm", "194.080376", "10%", 3, 3, ""},
        Settings{"OneChargeOneMolecule", "run.mgf", 1, "positive", "2mDa", "", "5", 1, 1, ""},
        Settings{"ZeroTolerance", "run.mgf", 1, "positive", "0ppm", "", "0", 3, 3,
                 "\"0ppm\" allows no error at all; give more than 0"},
        Settings{"ToleranceWithoutUnit", "run.mgf", 1, "positive", "5", "", "0", 3, 3,
                 "The tolerance \"5\" cannot be used: the unit is missing (ppm, Da or mDa)."},
        Settings{"NoElement", "run.mgf", 1, "positive", "5ppm", "C8Xy", "0", 3, 3,
                 "The formula \"C8Xy\" cannot be read at character 3: \"Xy\" is not an element."},
        Settings{"MassBelowZero", "run.mgf", 1, "positive", "5ppm", "-194", "0", 3, 3, "\"-194\" is not a mass above 0"},
        Settings{"IntensityAboveAll", "run.mgf", 1, "positive", "5ppm", "", "150%", 3, 3,
                 "\"150%\" is not a percentage from 0 to 100"},
        Settings{"TheOtherPolarity", "run.mgf", 3, "positive", "5ppm", "", "0", 3, 3,
                 "a negative-mode spectrum, not positive"},
        Settings{"ProductIonSpectrumByItsFragments", "caffeine_massbank.txt", 1, "positive", "5ppm", "", "0", 3, 3, ""},
        Settings{"ProductIonSpectrumOfAKnownFormula", "caffeine_massbank.txt", 1, "positive", "10ppm", "C8H10N4O2", "0",
                 3, 3, ""},
        Settings{"ProductIonScanWithoutPrecursor", "run.mzML", 1, "positive", "5ppm", "", "0", 3, 3,
                 "an MS2 spectrum without a precursor m/z (give --precursor)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
