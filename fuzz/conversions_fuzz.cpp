// libFuzzer target: the text-to-number and number-to-text rules.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckConversions)
