// libFuzzer target: the observed-mass splitting and the composition search,
// against a plain enumeration on small tables.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckCompositionSearch)
