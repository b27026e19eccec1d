// The package manifest: a small JSON file (see tools/mkpackage/README.md). File names in it are
// relative to the manifest's folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace mkpackage {

struct Manifest {
  std::string volume1Name;
  std::string destination;
  std::string title;
  std::vector<std::string> modelPatterns;
  std::vector<std::string> devicePatterns;
  std::array<std::filesystem::path, 3> licenseFiles;  // english, japanese, french
  // Either files to pack with gcab into `volumeCount` cabinets, or ready cabinet files.
  std::vector<std::filesystem::path> files;
  int volumeCount = 1;
  bool compress = true;
  std::vector<std::filesystem::path> cabinets;
};

// Parses the manifest text; `folder` anchors its relative file names. On failure `error` says why.
bool ParseManifest(const std::string& text, const std::filesystem::path& folder, Manifest& manifest,
                   std::string& error);

}  // namespace mkpackage
