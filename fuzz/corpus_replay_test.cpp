// Replays every kept fuzz input (the seeds and each input that once showed a
// fault) through its property check, so the ordinary test build, with or
// without the sanitizers, guards what the fuzzers found.
#include "fuzz_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

namespace velmora::fuzz {
namespace {

struct Reader {
  const char* name;  // also the folder under corpus/
  Fault (*check)(const std::uint8_t*, std::size_t);
};

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }

class CorpusReplayTest : public ::testing::TestWithParam<Reader> {};

TEST_P(CorpusReplayTest, EveryKeptInputKeepsTheProperty) {
  const std::filesystem::path folder = std::filesystem::path(VELMORA_FUZZ_CORPUS) / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto fault = GetParam().check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_FALSE(fault.has_value()) << entry.path().filename() << ": " << fault.value_or("");
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no input kept in " << folder;
}

const Reader kReaders[] = {
    {"conversions", &CheckConversions},
    {"species_table_loader", &CheckSpeciesTableLoader},
    {"paste_text_reader", &CheckPasteTextReader},
    {"composition_search", &CheckCompositionSearch},
    {"formula_decomposition", &CheckFormulaDecomposition},
    {"mgf_reader", &CheckMgfReader},
    {"mgf_parallel_reader", &CheckMgfParallelReader},
    {"msp_reader", &CheckMspReader},
    {"massbank_reader", &CheckMassbankReader},
    {"peak_list_reader", &CheckPeakListReader},
    {"ion_list", &CheckIonList},
    {"compound_library", &CheckCompoundLibrary},
    {"loss_list", &CheckLossList},
    {"masses_file", &CheckMassesFile},
    {"run_reader", &CheckRunReader},
    {"trace_builder", &CheckTraceBuilder},
};

INSTANTIATE_TEST_SUITE_P(Readers, CorpusReplayTest, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::fuzz
