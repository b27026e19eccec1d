/*
 * Prints the record fields of battery, EC, eSPI EC and USB-PD images, reading each field through
 * bounds-checked helpers or after its length has been checked. Battery images are walked as a
 * chain of records. The EC reports locate an id byte and five version bytes and format them
 * through identity_text. Fixed fields that do not fit print as 0.
 */
#include "device_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/byte_reader.h"
#include "identity_text.h"

namespace fwimage {
namespace {

constexpr size_t kMinBatteryRecord = 272;
constexpr std::string_view kBatteryMagic = "ZBFW";

// Version bytes (major, minor, level, suffix, M number) at `offset`, when they fit.
std::optional<std::array<uint8_t, 5>> VersionAt(std::span<const uint8_t> image, size_t offset) {
  // Testing offset first keeps size - offset from wrapping below zero.
  if (offset > image.size() || image.size() - offset < 5) return std::nullopt;
  std::array<uint8_t, 5> version{};
  std::copy_n(image.begin() + static_cast<ptrdiff_t>(offset), 5, version.begin());
  return version;
}

void ReportEcFields(std::span<const uint8_t> image, size_t idOffset, std::ostream& out) {
  // The version bytes follow the id byte, so when they fit, image[idOffset] is in range too;
  // otherwise nothing is printed.
  const auto version = VersionAt(image, idOffset + 1);
  if (!version) return;
  out << "EC id: " << HexValue(image[idOffset], 2) << "\n";
  out << "EC version: " << FormatEcVersion(*version) << "\n";
}

}  // namespace

void ReportBatteryImage(std::span<const uint8_t> image, std::ostream& out) {
  size_t offset = 0;
  for (size_t index = 0; offset < image.size(); ++index) {
    const auto record = image.subspan(offset);
    const auto target = base::ReadU32At(record, 4);
    const auto length = base::ReadU32At(record, 12);
    // Stops at the first record that is under 272 bytes, lacks "ZBFW" at its start, or has a
    // length below 272 or past the image end. The 272-byte floor makes each step advance and keeps
    // the version words at 16..23 readable, so the dereferences below hold.
    if (record.size() < kMinBatteryRecord || !std::equal(kBatteryMagic.begin(), kBatteryMagic.end(), record.begin()) ||
        !target || !length || *length < kMinBatteryRecord || *length > record.size()) {
      break;
    }
    std::array<uint16_t, 4> words{};
    for (size_t w = 0; w < words.size(); ++w) words[w] = *base::ReadU16At(record, 16 + 2 * w);
    out << "battery record " << index << ": offset " << HexValue(offset) << ", target " << *target << ", length "
        << *length << ", version " << FormatBatteryVersion(words) << "\n";
    // Records follow each other directly: one at 0 with length 0x200 puts the next at 0x200.
    offset += *length;
  }
}

void ReportAmiEcImage(std::span<const uint8_t> image, std::ostream& out) {
  constexpr std::string_view kMarker = "$AMIEC";
  const auto found = std::search(image.begin(), image.end(), kMarker.begin(), kMarker.end(),
                                 [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
  if (found == image.end()) return;
  const size_t offset = static_cast<size_t>(found - image.begin());
  out << "\"$AMIEC\" at: " << HexValue(offset) << "\n";
  // The EC id byte comes right after the six marker bytes, and the version bytes after it.
  ReportEcFields(image, offset + kMarker.size(), out);
}

void ReportEspiEcImage(std::span<const uint8_t> image, std::ostream& out) {
  out << "record length: " << base::ReadU32At(image, 12).value_or(0) << "\n";
  // Here the id sits at fixed offset 16, just after the 32-bit record length at 12.
  ReportEcFields(image, 16, out);
}

void ReportUsbPdImage(std::span<const uint8_t> image, std::ostream& out) {
  // Both values print as 0 when the image is too short to hold them.
  const uint64_t value = base::ReadU64At(image, 16).value_or(0);
  out << "record length: " << base::ReadU32At(image, 12).value_or(0) << "\n";
  out << "USB-PD value: " << HexValue(value, 16) << "\n";
  out << "USB-PD version: " << FormatUsbPdVersion(value) << "\n";
}

}  // namespace fwimage
