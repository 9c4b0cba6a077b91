// libFuzzer target: any file through the spectrum reading, mzML and mzXML runs
// through the field library.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckRunReader)
