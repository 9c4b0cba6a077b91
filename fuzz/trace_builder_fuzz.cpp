// libFuzzer target: the mass traces, elution peaks and isotopes of a run's centroids.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckTraceBuilder)
