// libFuzzer target: any file through the spectrum reading, mzML and mzXML runs
// through Velmora's own pass and, for the spectra it alone reads, the field
// library.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckRunReader)
