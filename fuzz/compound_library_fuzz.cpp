// libFuzzer target: libraries of known compounds, tables and spectral libraries.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckCompoundLibrary)
