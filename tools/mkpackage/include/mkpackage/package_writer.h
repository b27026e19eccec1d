// Writes the package that the unpacker reads (layout in unpacker/package/package_header.h and
// package_reader.h) and appends it to a copy of the unpacker program.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mkpackage {

struct PackageContents {
  std::u16string volume1Name;  // ends in "1.cab"; volume k is named by VolumeName
  std::u16string destination;
  std::u16string title;
  std::vector<std::u16string> modelPatterns;   // without the closing "#"
  std::vector<std::u16string> devicePatterns;  // without the closing "##"
  std::array<std::u16string, 3> licenses;      // English (and every other language), Japanese, French
  std::vector<std::vector<uint8_t>> volumes;   // complete cabinet files, in order
};

// Empty when the unpacker would read `contents` back unchanged; otherwise what prevents it.
std::string CheckContents(const PackageContents& contents);

// The package bytes, from the leading to the trailing magic. Call CheckContents first.
std::vector<uint8_t> BuildPackage(const PackageContents& contents);

// Pads `program` with zeros to the package alignment and appends `package`; returns its offset.
uint64_t AppendPackage(std::vector<uint8_t>& program, std::span<const uint8_t> package);

// The unpacker's name for volume k (from 1): the volume-1 name less its "1.cab", k, ".cab"
// ("Romwright_1.cab" gives "Romwright_2.cab", ...).
std::u16string VolumeName(std::u16string_view volume1Name, int k);

}  // namespace mkpackage
