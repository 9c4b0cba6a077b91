#pragma once

// The libFuzzer entry point around one property check: a broken property is
// reported and aborts, so the fuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>

#define VELMORA_FUZZ_TARGET(check)                                                  \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    if (const auto fault = check(data, size)) {                                     \
      std::fprintf(stderr, "property broken: %s\n", fault->c_str());                \
      std::abort();                                                                 \
    }                                                                               \
    return 0;                                                                       \
  }
