/*
 * Builds the images that are not BIOS images. A battery image is a sequence of ZBFW records, and
 * an eSPI EC or USB-PD image is one record. An LPC or base EC image is code followed by erased
 * flash, with the $AMIEC marker record written at a chosen offset. Each record starts as 16 header
 * bytes plus code-like filler, and its fields are then written over it in place. Every record and
 * every EC image takes one seed from the context, so the build order fixes the filler.
 */
#include "device_images.h"

#include <algorithm>
#include <array>

#include "base/byte_reader.h"
#include "build_failure.h"
#include "text_values.h"

namespace fwimage::detail {
namespace {

constexpr size_t kMinRecordLength = 272;
constexpr size_t kMinUsbPdRecordLength = 288;
constexpr size_t kMaxRecordLength = 0x100000;
constexpr size_t kMinEcImage = 0x8000;
constexpr size_t kMaxEcImage = 0x200000;
constexpr size_t kBaseEcImageSize = 0x30800;
constexpr size_t kBaseEcFlagOffset = 4092;
constexpr uint8_t kBaseEcFlag = 0x02;
constexpr std::string_view kEcMarker = "$AMIEC";
constexpr size_t kEcMarkerRecordSize = 12;  // marker, id, 4 version bytes, M number

// Callers keep offset plus text length within the vector.
void PutBytes(std::vector<uint8_t>& out, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), out.begin() + static_cast<ptrdiff_t>(offset));
}

// Writes the least significant byte first: value 0x0110 with width 4 gives 10 01 00 00.
void PutLe(std::vector<uint8_t>& out, size_t offset, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

VersionBytes ReadEcVersion(Fields& fields) {
  const auto version = ParseVersionText(fields.Text("version"), MajorDigits::kHexadecimal);
  if (!version) fields.Fail("version", "expected an EC version such as \"V1.50L18\" or \"V1.50L18 M10\"");
  return *version;
}

void PutEcVersion(std::vector<uint8_t>& out, size_t offset, const VersionBytes& v) {
  // Five bytes, with the M number at offset + 4, which is [21] for an eSPI record and [X+11] for
  // an EC marker.
  const std::array<uint8_t, 5> bytes = {v.major, v.minor, v.level, v.suffix, v.m};
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<ptrdiff_t>(offset));
}

// A record of `length` bytes: 16 header bytes, the rest code-like filler that the fields overwrite.
std::vector<uint8_t> StartRecord(std::string_view magic, uint32_t tag, size_t length, BuildContext& context) {
  // length is at least 272 here, because ReadRecordLength enforces that minimum, so length - 16
  // does not wrap.
  std::vector<uint8_t> record(16, 0);
  AppendPattern(record, Pattern::kCode, length - 16, context.seeds.Next());
  PutBytes(record, 0, magic);
  PutLe(record, 4, tag, 4);
  // Bytes [8] to [11] keep the zeros from the start.
  PutLe(record, 12, length, 4);
  return record;
}

size_t ReadRecordLength(Fields& fields, size_t minimum) {
  // A missing "length" gives the minimum record length.
  const size_t length = static_cast<size_t>(fields.NumberOr("length", minimum, kMaxRecordLength));
  if (length < minimum) fields.Fail("length", "a record holds at least " + std::to_string(minimum) + " bytes");
  return length;
}

// "0001.0002.0003.0004": four words in hexadecimal, as the battery version is shown.
std::array<uint16_t, 4> ReadBatteryVersion(Fields& fields) {
  const std::string text = fields.Text("version");
  std::array<uint16_t, 4> words{};
  // Only the exact 19-character form with dots at 4, 9 and 14 is joined into 16 hex digits. Any
  // other text becomes "x" so that parsing fails.
  const auto bytes = ParseHexBytes(text.size() == 19 && text[4] == '.' && text[9] == '.' && text[14] == '.'
                                       ? text.substr(0, 4) + text.substr(5, 4) + text.substr(10, 4) + text.substr(15, 4)
                                       : std::string("x"));
  if (!bytes || bytes->size() != 8) fields.Fail("version", "expected four words such as \"0001.0002.0003.0004\"");
  // The text is read big-endian and PutLe stores it little-endian: word "1234" is written as 34
  // 12.
  for (size_t i = 0; i < 4; ++i) words[i] = static_cast<uint16_t>((*bytes)[2 * i] << 8 | (*bytes)[2 * i + 1]);
  return words;
}

std::vector<uint8_t> BuildBattery(Fields& fields, BuildContext& context) {
  const std::string recordsPath = fields.PathOf("records");
  const Json& records = RequireArray(fields.Required("records"), recordsPath);
  // An empty records array is rejected.
  if (records.empty()) throw BuildFailure(recordsPath + ": a battery image holds at least one record");
  std::vector<uint8_t> image;
  for (size_t i = 0; i < records.size(); ++i) {
    Fields record(records[i], ElementPath(recordsPath, i));
    const uint32_t target = static_cast<uint32_t>(record.Number("target", UINT32_MAX));
    const std::array<uint16_t, 4> version = ReadBatteryVersion(record);
    std::vector<uint8_t> bytes = StartRecord("ZBFW", target, ReadRecordLength(record, kMinRecordLength), context);
    for (size_t w = 0; w < version.size(); ++w) PutLe(bytes, 16 + 2 * w, version[w], 2);
    record.Finish();
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  return image;
}

std::vector<uint8_t> BuildEspiEc(Fields& fields, BuildContext& context) {
  const uint8_t ecId = static_cast<uint8_t>(fields.Number("ec_id", 0xFF));
  const VersionBytes version = ReadEcVersion(fields);
  std::vector<uint8_t> image = StartRecord("ZECF", 3, ReadRecordLength(fields, kMinRecordLength), context);
  image[16] = ecId;
  PutEcVersion(image, 17, version);
  return image;
}

std::vector<uint8_t> BuildUsbPd(Fields& fields, BuildContext& context) {
  // The controller is at most 1, so the tag 4 + controller is 4 or 5.
  const uint64_t controller = fields.Number("controller", 1);
  const uint64_t value = fields.Number("value", UINT64_MAX);
  std::vector<uint8_t> image =
      StartRecord("ZPDF", static_cast<uint32_t>(4 + controller), ReadRecordLength(fields, kMinUsbPdRecordLength), context);
  // The 8-byte value occupies bytes [16] to [23].
  PutLe(image, 16, value, 8);
  return image;
}

std::vector<uint8_t> BuildEc(Fields& fields, bool baseEc, BuildContext& context) {
  // A base EC image always has 0x30800 bytes, and "size" is not read for it.
  const size_t size = baseEc ? kBaseEcImageSize : static_cast<size_t>(fields.Number("size", kMaxEcImage));
  if (size < kMinEcImage) fields.Fail("size", Hex(size) + " is below the EC image minimum of 0x8000 bytes");
  const size_t markerOffset = static_cast<size_t>(fields.NumberOr("marker_offset", 0x100, kMaxEcImage));
  // The readers search for the marker below length - 32.
  if (markerOffset + 32 > size) fields.Fail("marker_offset", Hex(markerOffset) + " leaves no room for the marker");
  // Rejects any marker whose 12 bytes would cover byte 4092, that is offsets 4081 to 4092.
  if (baseEc && markerOffset <= kBaseEcFlagOffset && kBaseEcFlagOffset < markerOffset + kEcMarkerRecordSize) {
    fields.Fail("marker_offset", Hex(markerOffset) + " would overlap the base EC flag at byte 4092");
  }
  const uint8_t ecId = static_cast<uint8_t>(fields.Number("ec_id", 0xFF));
  const VersionBytes version = ReadEcVersion(fields);

  // Code first, erased flash behind it, as an EC flash image looks.
  std::vector<uint8_t> image;
  image.reserve(size);
  AppendPattern(image, Pattern::kCode, size / 2, context.seeds.Next());
  // Erased fill uses no random bytes, so it takes seed 0 instead of one from the context.
  AppendPattern(image, Pattern::kErased, size - image.size(), 0);
  PutBytes(image, markerOffset, kEcMarker);
  image[markerOffset + 6] = ecId;
  PutEcVersion(image, markerOffset + 7, version);
  // The flag is touched only at the base EC size. It is set for a base EC image and cleared for an
  // LPC EC image of that size, which tells the two apart. Byte 4092 lies in the code half, so at
  // other sizes it keeps its random value.
  if (size == kBaseEcImageSize) {
    image[kBaseEcFlagOffset] = static_cast<uint8_t>(baseEc ? image[kBaseEcFlagOffset] | kBaseEcFlag
                                                           : image[kBaseEcFlagOffset] & ~kBaseEcFlag);
  }
  return image;
}

}  // namespace

bool IsDeviceImageKind(std::string_view kind) {
  return kind == "battery" || kind == "espi_ec" || kind == "usbpd" || kind == "lpc_ec" || kind == "base_ec";
}

std::vector<uint8_t> BuildDeviceImage(std::string_view kind, Fields& fields, BuildContext& context) {
  if (kind == "battery") return BuildBattery(fields, context);
  if (kind == "espi_ec") return BuildEspiEc(fields, context);
  if (kind == "usbpd") return BuildUsbPd(fields, context);
  // Any other kind lands here, so callers first check IsDeviceImageKind; only "lpc_ec" and
  // "base_ec" should arrive here.
  return BuildEc(fields, kind == "base_ec", context);
}

}  // namespace fwimage::detail
