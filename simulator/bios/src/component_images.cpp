/*
 * Pulls version fields out of component firmware images. AMI EC images are found by searching for
 * a "$AMIEC" marker, while eSPI EC, battery and USB-PD images must start with tagged records whose
 * stored length is checked against the bytes at hand. Each reader returns nothing, or an empty
 * list, when the shape does not match, so callers test the result.
 */
#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"
#include "simulator/bios/capsule_images.h"

namespace simulator::bios {
namespace {

// "$AMIEC" image: [X] "$AMIEC", [X+6] EC id, [X+7] 4 version bytes, [X+11] M number.
constexpr std::string_view kAmiEcMagic = "$AMIEC";
// Accepted AMI EC image sizes run from 0x8000 to 0x200000 bytes inclusive.
constexpr size_t kAmiEcMinimum = 0x8000;
constexpr size_t kAmiEcMaximum = 0x200000;
constexpr size_t kBaseEcLength = 0x30800;
// A base EC image is exactly 0x30800 bytes and has bit 0x02 set in byte 4092.
constexpr size_t kBaseEcMarkByte = 4092;
constexpr uint8_t kBaseEcMarkBit = 0x02;

// Records "ZBFW", "ZECF", "ZPDF": [0] magic, [4] uint32 kind or target, [12] uint32 record
// length, [16] their content.
constexpr size_t kRecordKindOffset = 4;
constexpr size_t kRecordLengthOffset = 12;
constexpr size_t kRecordContent = 16;
constexpr size_t kBatteryRecordMinimum = 272;
constexpr size_t kEspiRecordMinimum = 272;
constexpr size_t kUsbPdRecordMinimum = 288;
constexpr uint32_t kEspiKind = 3;
constexpr uint32_t kUsbPdController0Kind = 4;
constexpr uint32_t kUsbPdController1Kind = 5;

bool HasMagic(std::span<const uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The record's length when `bytes` begins with a record of that magic, at least `minimum` long
// and no longer than `bytes`.
std::optional<size_t> RecordLength(std::span<const uint8_t> bytes, std::string_view magic, size_t minimum) {
  const std::optional<uint32_t> length = base::ReadU32At(bytes, kRecordLengthOffset);
  // The size test comes first, and every minimum exceeds 16, so the length field at offset 12 lies
  // inside the bytes. Example: with minimum 272 and a 300-byte span, a stored length of 280 gives
  // 280, while 400 or 200 gives nothing.
  if (bytes.size() < minimum || !HasMagic(bytes, magic) || !length || *length < minimum || *length > bytes.size()) {
    return std::nullopt;
  }
  return *length;
}

// Reads the EC id byte, then one byte per version slot, in file order.
EcImage ReadEcFields(base::ByteReader& reader) {
  EcImage image;
  image.id = reader.U8();
  for (uint8_t& byte : image.version) byte = reader.U8();
  return image;
}

}  // namespace

std::optional<EcImage> ReadAmiEcImage(std::span<const uint8_t> image) {
  if (image.size() < kAmiEcMinimum || image.size() > kAmiEcMaximum) return std::nullopt;
  // Only the first marker counts; one too close to the end leaves too few bytes for the fields,
  // and the ok() check below rejects it.
  const auto found = std::search(image.begin(), image.end(), kAmiEcMagic.begin(), kAmiEcMagic.end());
  if (found == image.end()) return std::nullopt;
  base::ByteReader reader(image);
  reader.Seek(static_cast<size_t>(found - image.begin()) + kAmiEcMagic.size());
  const EcImage ec = ReadEcFields(reader);
  if (!reader.ok()) return std::nullopt;
  return ec;
}

bool IsBaseEcShape(std::span<const uint8_t> image) {
  return image.size() == kBaseEcLength && (image[kBaseEcMarkByte] & kBaseEcMarkBit) != 0;
}

std::optional<EcImage> ReadEspiEcImage(std::span<const uint8_t> image) {
  // The record must be "ZECF", at least 272 bytes, and carry kind 3.
  if (!RecordLength(image, "ZECF", kEspiRecordMinimum) || base::ReadU32At(image, kRecordKindOffset) != kEspiKind) {
    return std::nullopt;
  }
  base::ByteReader reader(image);
  reader.Seek(kRecordContent);
  return ReadEcFields(reader);
}

std::vector<BatteryImageRecord> ReadBatteryImage(std::span<const uint8_t> image) {
  std::vector<BatteryImageRecord> records;
  size_t offset = 0;
  // Records lie back to back, each advanced by its own length, which is at least 272, so the loop
  // always moves on. Parsing stops quietly at the first record that fails, names a target other
  // than 0 or 1, or repeats a target, and keeps what was read so far, so at most two records come
  // back.
  while (offset < image.size()) {
    const std::span<const uint8_t> rest = image.subspan(offset);
    const std::optional<size_t> length = RecordLength(rest, "ZBFW", kBatteryRecordMinimum);
    const std::optional<uint32_t> target = base::ReadU32At(rest, kRecordKindOffset);
    if (!length || !target || *target > 1) break;
    const bool seen = std::any_of(records.begin(), records.end(),
                                  [&](const BatteryImageRecord& record) { return record.target == *target; });
    if (seen) break;
    BatteryImageRecord record;
    record.target = *target;
    base::ByteReader reader(rest);
    reader.Seek(kRecordContent);
    for (uint16_t& word : record.version) word = reader.U16();
    records.push_back(record);
    offset += *length;
  }
  return records;
}

std::optional<UsbPdImage> ReadUsbPdImage(std::span<const uint8_t> image) {
  // A missing kind compares unequal to both values and is rejected. Kind 4 maps to controller 0
  // and kind 5 to controller 1, and the value is the 64-bit word at offset 16.
  const std::optional<uint32_t> kind = base::ReadU32At(image, kRecordKindOffset);
  if (!RecordLength(image, "ZPDF", kUsbPdRecordMinimum) ||
      (kind != kUsbPdController0Kind && kind != kUsbPdController1Kind)) {
    return std::nullopt;
  }
  UsbPdImage pd;
  pd.controller = *kind == kUsbPdController0Kind ? 0 : 1;
  pd.value = base::ReadU64At(image, kRecordContent).value_or(0);
  return pd;
}

}  // namespace simulator::bios
