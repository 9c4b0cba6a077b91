// libFuzzer target: the MGF read by several workers against the plain reading.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckMgfParallelReader)
