// Files that the build makes for these tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform::host::testing {

inline std::vector<uint8_t> ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tiny program built with MinGW for these tests; empty when the build had no MinGW tools.
inline std::vector<uint8_t> ReadTinyPe([[maybe_unused]] const std::string& name) {
#ifdef TEST_PE_DIR
  return ReadTestFile(std::string(TEST_PE_DIR) + "/" + name + ".exe");
#else
  return {};
#endif
}

}  // namespace platform::host::testing
