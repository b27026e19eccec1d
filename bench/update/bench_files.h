// The files the update benchmarks read: the embedded image the build wrote (ROMWRIGHT_BENCH_IMAGE
// overrides it) and the packed payloads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace bench {

inline std::vector<uint8_t> ReadBenchFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

inline const std::vector<uint8_t>& EmbeddedImage() {
  static const std::vector<uint8_t> image = [] {
    const char* overridden = std::getenv("ROMWRIGHT_BENCH_IMAGE");
    return ReadBenchFile(overridden != nullptr ? overridden : ROMWRIGHT_EMBEDDED_IMAGE_PATH);
  }();
  return image;
}

}  // namespace bench
