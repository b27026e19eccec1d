// Cabinet volumes made with gcab. Each volume is a complete, independent cabinet: gcab writes no
// links between cabinets, so a set made here is not a spanned cabinet set (see the README).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkpackage {

// Splits `files` in order into `volumeCount` groups of nearly equal count, packs each with
// "gcab -c" (-z when `compress`; names without folders) inside `workFolder`, and returns the
// cabinets' bytes. On failure `error` says why.
bool MakeCabinets(const std::vector<std::filesystem::path>& files, int volumeCount, bool compress,
                  const std::filesystem::path& workFolder, std::vector<std::vector<uint8_t>>& volumes,
                  std::string& error);

// The groups MakeCabinets packs: `count` files into `volumeCount` runs, the earlier ones larger.
std::vector<size_t> GroupSizes(size_t count, int volumeCount);

}  // namespace mkpackage
