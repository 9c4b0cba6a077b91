#include "answer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::viewer {
namespace {

struct ExportNameCase {
  const char* name;
  const char* file;
  int index;
  const char* title;
  const char* expected;
};
void PrintTo(const ExportNameCase& c, std::ostream* out) { *out << c.name; }

class ExportBaseNameTest : public testing::TestWithParam<ExportNameCase> {};

TEST_P(ExportBaseNameTest, FileNameWithoutFoldersThenTheSpectrum) {
  const ExportNameCase& c = GetParam();
  spectra::Spectrum spectrum;
  spectrum.index = c.index;
  spectrum.title = QString::fromUtf8(c.title);
  EXPECT_EQ(ExportBaseName(QString::fromUtf8(c.file), spectrum), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportBaseNameTest,
    testing::Values(ExportNameCase{"RecordWithoutTitle", "/home/chemist/records/KNA00001.txt", 1, "", "KNA00001_1"},
                    ExportNameCase{"GzippedRunWithTitle", "/data/2026/run.mzML.gz", 17, "scan=17", "run_scan=17"},
                    ExportNameCase{"TitleWithSlashesAndBlanks", "lib.mgf", 3, "caffeine 10/20 eV",
                                   "lib_caffeine_10_20_eV"},
                    ExportNameCase{"ClipboardText", "", 1, "", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::viewer
