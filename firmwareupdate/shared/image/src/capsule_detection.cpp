/*
 * Classifies an update image by testing its leading bytes in a fixed order. The tests are an eSPI
 * EC record, a USB PD record, an AMI EC image by size and signature, a chain of battery records,
 * and finally a BIOS. The first test that matches decides, so an image that fits several formats
 * takes the earliest. batteryMask is cleared on entry and set only by the battery step. The BIOS
 * step parses the image and compares the capsule header plus ROM length with the image size to
 * tell a plain BIOS from one with more bytes behind it.
 */
#include "firmware/image/capsule_detection.h"

#include <algorithm>
#include <array>
#include <functional>

#include "base/byte_reader.h"
#include "base/format.h"
#include "firmware/image/bios_guard.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/misc_table.h"
#include "image_bytes.h"

namespace firmware {

namespace {

constexpr size_t kRecordKindOffset = 4;
constexpr size_t kRecordLengthOffset = 12;
constexpr size_t kMinimumEcRecordLength = 272;
constexpr size_t kMinimumUsbPdRecordLength = 288;
constexpr size_t kMinimumBatteryRecordLength = 272;
constexpr uint32_t kEspiEcKind = 3;
constexpr uint32_t kUsbPd0Kind = 4;
constexpr uint32_t kUsbPd1Kind = 5;

constexpr size_t kMinimumAmiEcLength = 0x8000;
constexpr size_t kMaximumAmiEcLength = 0x200000;
constexpr size_t kAmiEcSearchMargin = 32;
constexpr size_t kBaseEcLength = 0x30800;
constexpr size_t kBaseEcFlagOffset = 4092;
constexpr uint8_t kBaseEcFlag = 0x02;

constexpr size_t kMaximumMeTrailer = 48;  // bytes behind the ROM that still make a plain BIOS capsule

// A record of our own formats: `magic` at 0 and a record length at 12 that the image holds.
bool IsRecord(std::span<const uint8_t> image, std::string_view magic, size_t minimumLength) {
  if (image.size() < minimumLength || !detail::MatchesAt(image, 0, magic)) return false;
  const auto length = base::ReadU32At(image, kRecordLengthOffset);
  // The length field must be readable and must not exceed the bytes the image holds.
  return length && *length <= image.size();
}

// "$AMIEC" starting at an offset below length - 32 (the caller guarantees length > 32).
bool ContainsAmiEc(std::span<const uint8_t> image) {
  static constexpr std::array<uint8_t, 6> kSignature = {'$', 'A', 'M', 'I', 'E', 'C'};
  // The searched range stops 5 bytes past size - 32, so a match must start below size - 32. For a
  // 0x8000-byte image, the last start tested is 0x7FDF.
  const auto searched = image.first(image.size() - kAmiEcSearchMargin + kSignature.size() - 1);
  return std::search(searched.begin(), searched.end(),
                     std::boyer_moore_horspool_searcher(kSignature.begin(), kSignature.end())) != searched.end();
}

CapsuleType DetectBios(std::span<const uint8_t> image, ImageLog* log) {
  // BIOS Guard images count as a BIOS without being parsed.
  if (IsBiosGuardImage(image)) return CapsuleType::Bios;
  const ParsedBiosImage parsed = ParseBiosImage(image, log);
  if (parsed.capsuleHeaderLength != 0 && parsed.romLength != 0) {
    // For example, header 0x200 with ROM 0x800000 in a 0x800200-byte image gives Bios. A trailer
    // of 1 to 48 bytes, or used beyond the size, falls through to the updatable check.
    const uint64_t used = uint64_t{parsed.capsuleHeaderLength} + parsed.romLength;
    if (used == image.size()) return CapsuleType::Bios;
    if (used < image.size() && image.size() - used > kMaximumMeTrailer) return CapsuleType::BiosWithMe;
  }
  return IsUpdatableBios(parsed) ? CapsuleType::Bios : CapsuleType::Unknown;
}

// A chain of "ZBFW" records from the start of the image; bit t of the result for target t.
uint32_t BatteryTargets(std::span<const uint8_t> image, ImageLog* log) {
  uint32_t mask = 0;
  size_t offset = 0;
  while (offset < image.size()) {
    const auto record = image.subspan(offset);
    const auto length = base::ReadU32At(record, kRecordLengthOffset);
    const auto target = base::ReadU32At(record, kRecordKindOffset);
    if (record.size() < kMinimumBatteryRecordLength || !detail::MatchesAt(record, 0, "ZBFW") || !length ||
        *length < kMinimumBatteryRecordLength || *length > record.size() || !target || *target > 1) {
      break;
    }
    const uint32_t bit = 1u << *target;
    if (mask & bit) {
      if (log) log->Line(base::Format(u"Same Target is found in a single image: Target=%X\n", *target));
      // A repeated target ends the chain, and the targets seen so far are still returned.
      break;
    }
    mask |= bit;
    // Records follow one another by their own lengths. For example, target 0 of length 0x1000 and
    // then target 1 at 0x1000 give mask 3.
    offset += *length;
  }
  return mask;
}

}  // namespace

CapsuleType DetectCapsuleType(std::span<const uint8_t> image, uint32_t& batteryMask, ImageLog* log) {
  batteryMask = 0;
  // IsRecord has ensured at least 272 bytes, so the kind word at 4 is readable.
  if (IsRecord(image, "ZECF", kMinimumEcRecordLength) && base::ReadU32At(image, kRecordKindOffset) == kEspiEcKind) {
    return CapsuleType::EspiEc;
  }
  if (IsRecord(image, "ZPDF", kMinimumUsbPdRecordLength)) {
    const auto kind = base::ReadU32At(image, kRecordKindOffset);
    if (kind == kUsbPd0Kind) return CapsuleType::UsbPd0;
    if (kind == kUsbPd1Kind) return CapsuleType::UsbPd1;
  }
  if (image.size() >= kMinimumAmiEcLength && image.size() <= kMaximumAmiEcLength && ContainsAmiEc(image)) {
    // A base EC image is exactly 0x30800 bytes with bit 0x02 set at offset 4092. Any other AMI EC
    // image is LPC.
    const bool baseEc = image.size() == kBaseEcLength && (image[kBaseEcFlagOffset] & kBaseEcFlag) != 0;
    return baseEc ? CapsuleType::BaseEc : CapsuleType::LpcEc;
  }
  if (image.size() >= kMinimumBatteryRecordLength) {
    // The battery mask is only filled in here, and only nonzero masks classify the image.
    batteryMask = BatteryTargets(image, log);
    if (batteryMask != 0) return CapsuleType::Battery;
  }
  return DetectBios(image, log);
}

}  // namespace firmware
