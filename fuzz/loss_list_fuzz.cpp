// libFuzzer target: lists of neutral losses.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckLossList)
