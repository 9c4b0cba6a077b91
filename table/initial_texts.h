#pragma once

// The texts the input boxes of the table-driven window hold when it opens;
// the command line takes the same texts as its defaults.

namespace velmora {

inline constexpr const char* kInitialMaxMText = "2";     // txtMaxM
inline constexpr const char* kInitialMaxTypeText = "3";  // txtMaxType
inline constexpr const char* kInitialMriText = "1";      // txtMRI
inline constexpr const char* kInitialMriiText = "30";    // txtMRII

}  // namespace velmora
