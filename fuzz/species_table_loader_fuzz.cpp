// libFuzzer target: the species table loader, its file and its two texts.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckSpeciesTableLoader)
