// libFuzzer target: the reader of spectra pasted as text.
#include "fuzz_checks.h"
#include "fuzz_main.h"

VELMORA_FUZZ_TARGET(velmora::fuzz::CheckPasteTextReader)
