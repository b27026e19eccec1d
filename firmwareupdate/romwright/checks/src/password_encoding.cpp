/*
 * Refuses the update when the password encoding of the current BIOS differs from that of the new
 * image, unless CheckPasswordEncoding is 0. The encoding is bits 10 and 11 of a 16-bit extended
 * attribute. That attribute is read from the current BIOS through GetModelNumber and from the
 * parsed image.
 */
#include "romwright/checks/password_encoding.h"

#include <array>

#include "firmware/image/bios_image.h"
#include "firmware/image/misc_table.h"
#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

constexpr uint32_t kEncodingShift = 10;
constexpr uint16_t kEncodingMask = 0x3;
constexpr std::array<std::u16string_view, 4> kEncodingNames = {u"SHA1", u"SHA256", u"SHA512", u"11b"};

// For example, 0x0400 gives (0x0400 >> 10) & 3 = 1, SHA256. The mask keeps the index within the
// four names.
uint16_t Encoding(uint16_t extendedAttribute) { return (extendedAttribute >> kEncodingShift) & kEncodingMask; }

}  // namespace

std::u16string_view PasswordEncodingName(uint16_t extendedAttribute) {
  return kEncodingNames[Encoding(extendedAttribute)];
}

uint32_t CheckPasswordEncoding(std::span<const uint8_t> image, MiscCommon::CMiscCommon& channel,
                               CPolicySettings& settings, CLog& log) {
  if (settings.GetInt(PolicyKey::CheckPasswordEncoding) == 0) {
    log.LogDetail(u"Password Encoding check is skipped.");
    return 0;
  }
  std::array<uint8_t, 2> bytes{};
  uint32_t length = bytes.size();
  const uint32_t result = channel.GetModelNumber(MiscCommon::kModelNumberExtendedAttribute, bytes, &length);
  if (result != MiscCommon::MISC_SUCCESS) {
    log.LogDetail(u"Failed to retrieve extended BIOS attribute of current BIOS, code = %u", result);
    return kErrorUnexpected;
  }
  // The first byte is the low byte, so {0x00, 0x08} gives 0x0800, encoding 2.
  const uint16_t current = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  // An image without the attribute reads as 0, which is encoding 0, SHA1.
  const uint16_t updated = firmware::ExtendedAttribute(firmware::ParseBiosImage(image, nullptr)).value_or(0);

  log.LogDetail(u"Password Encoding current = %s, new = %s", PasswordEncodingName(current),
                PasswordEncodingName(updated));
  if (Encoding(current) != Encoding(updated)) {
    log.LogDetail(u"Password Encoding is different.");
    return kErrorPasswordEncodingDiffers;
  }
  return 0;
}

}  // namespace romwright
