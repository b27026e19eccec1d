/*
 * Turns the raw identity records into display text, with one formatter per kind of field; each
 * FirmwareIdentity text method passes one of its fields to the matching formatter. Version bytes
 * print in hex, so a stored 0x15 shows as 15. Several formatters give empty or dashed text for the
 * zero or all-ones value that marks a field as unset.
 */
#include "romwright/model/firmware_identity.h"

#include <span>

#include "base/format.h"

namespace romwright {
namespace {

// ASCII bytes up to the first NUL.
std::u16string AsciiText(std::span<const uint8_t> bytes) {
  std::u16string text;
  // With no NUL in the span every byte is taken, so a full 16-byte BIOS id yields 16 characters.
  for (uint8_t byte : bytes) {
    if (byte == 0) break;
    text.push_back(static_cast<char16_t>(byte));
  }
  return text;
}

}  // namespace

std::u16string FormatBiosVersion(const BiosVersionRecord& version) {
  std::u16string text = base::Format(u"V%u.%02XL%02X", version.major, version.minor, version.level);
  if (version.suffix != 0) text.push_back(static_cast<char16_t>(version.suffix));
  // The M part and the build appear only for M numbers of 0x10 and above; 0x09, for instance,
  // prints no M part at all, and the build never prints without it.
  if (version.mNumber >= 0x10) text += base::Format(u" M%02X-%04X", version.mNumber, version.build);
  return text;
}

std::u16string FormatEcVersion(const EcVersionRecord& version) {
  std::u16string text = base::Format(u"V%X.%02XL%02X", version.major, version.minor, version.level);
  // A blank suffix is treated as none, the same as 0.
  if (version.suffix != 0 && version.suffix != ' ') text.push_back(static_cast<char16_t>(version.suffix));
  if (version.mNumber >= 0x10) text += base::Format(u" M%02X", version.mNumber);
  return text;
}

std::u16string FormatSver(uint16_t sver) { return sver == 0 ? u"----" : base::Format(u"%04X", sver); }

std::u16string FormatEcId(uint8_t id) { return id == 0 ? u"" : base::Format(u"0x%02X", id); }

std::u16string FormatMeVersion(const MeVersionRecord& version) {
  // All zero means no ME version was filled in. The build prints in decimal, padded to four
  // digits.
  if (version.major == 0 && version.minor == 0 && version.hotfix == 0 && version.build == 0) return {};
  return base::Format(u"%u.%u.%u.%04u", version.major, version.minor, version.hotfix, version.build);
}

std::u16string FormatMeSku(uint16_t sku) {
  switch (sku) {
    case 0: return u"Unknown SKU";
    case 1: return u"Full SKU";
    case 2: return u"Mini SKU";
    // The unknown marker gives empty text, unlike 0, which reads "Unknown SKU".
    case kUnknownMeSku: return {};
    default: return base::Format(u"Unknown SKU(0x%X)", sku);
  }
}

std::u16string FormatBatteryVersion(const BatteryVersion& version) {
  if (version == kAbsentBattery) return u"----.----.----.----";
  return base::Format(u"%04X.%04X.%04X.%04X", version[0], version[1], version[2], version[3]);
}

std::u16string FormatSerialNumber(const SerialNumber& serial) {
  // Bytes 5 to 7 form a little-endian 24-bit number; bytes 0x39, 0x30, 0x00 give 12345, which is
  // printed after the five characters.
  const uint32_t number = serial[5] | (serial[6] << 8) | (serial[7] << 16);
  // A first byte of 0xFF or a number wider than five decimal digits gives empty text.
  if (serial[0] == 0xFF || number > 99999) return {};
  return base::Format(u"%c%c%c%c%c%05u", char16_t{serial[0]}, char16_t{serial[1]}, char16_t{serial[2]},
                      char16_t{serial[3]}, char16_t{serial[4]}, number);
}

std::u16string FormatModelNumber(const ModelNumber& model) {
  std::u16string text = AsciiText(model);
  // The dash goes after the second character, so "AB1234" becomes "AB-1234" and a two-character
  // "AB" becomes "AB-". A single character stays as it is.
  if (text.size() > 1) text.insert(2, u"-");
  return text;
}

std::u16string FormatBiosId(const BiosId& id) { return AsciiText(id); }

std::u16string FormatUsbPdVersion(uint64_t value) {
  if (value == 0) return {};
  // The fields are taken out of order: byte 1, byte 0, the top 24 bits, then byte 4. So
  // 0x1234567800009ABC prints as 9A.BC.123456.78, and bits 16 to 31 are left to FormatUsbPdModel.
  return base::Format(u"%02X.%02X.%06X.%02X", static_cast<uint32_t>((value >> 8) & 0xFF),
                      static_cast<uint32_t>(value & 0xFF), static_cast<uint32_t>(value >> 40),
                      static_cast<uint32_t>((value >> 32) & 0xFF));
}

std::u16string FormatUsbPdModel(uint64_t value) {
  return value == 0 ? u"" : base::Format(u"%04X", static_cast<uint32_t>((value >> 16) & 0xFFFF));
}

std::u16string FormatUsbPdModelId(uint64_t value) {
  // This takes the low 32 bits, so it overlaps the bytes that the version and model texts read.
  return value == 0 ? u"" : base::Format(u"%08X", static_cast<uint32_t>(value & 0xFFFFFFFF));
}

std::u16string FirmwareIdentity::CurrentBiosVersionText() const { return FormatBiosVersion(currentBios); }
std::u16string FirmwareIdentity::ImageBiosVersionText() const { return FormatBiosVersion(imageBios); }
std::u16string FirmwareIdentity::CurrentBiosIdText() const { return FormatBiosId(currentBiosId); }
std::u16string FirmwareIdentity::ImageBiosIdText() const { return FormatBiosId(imageBiosId); }
std::u16string FirmwareIdentity::CurrentSverText() const { return FormatSver(currentSver); }
std::u16string FirmwareIdentity::ImageSverText() const { return FormatSver(imageSver); }
std::u16string FirmwareIdentity::CurrentMeVersionText() const { return FormatMeVersion(currentMe); }
std::u16string FirmwareIdentity::ImageMeVersionText() const { return FormatMeVersion(imageMe); }
std::u16string FirmwareIdentity::CurrentMeSkuText() const { return FormatMeSku(currentMeSku); }
std::u16string FirmwareIdentity::ImageMeSkuText() const { return FormatMeSku(imageMeSku); }
std::u16string FirmwareIdentity::LpcEcVersionText() const { return FormatEcVersion(lpcEc); }
std::u16string FirmwareIdentity::LpcEcIdText() const { return FormatEcId(lpcEcId); }
std::u16string FirmwareIdentity::EspiEcVersionText() const { return FormatEcVersion(espiEc); }
std::u16string FirmwareIdentity::EspiEcIdText() const { return FormatEcId(espiEcId); }
std::u16string FirmwareIdentity::ModelNumberText() const { return FormatModelNumber(model); }
std::u16string FirmwareIdentity::SerialNumberText() const { return FormatSerialNumber(serial); }

}  // namespace romwright
