// Whether the new BIOS hashes its passwords as the current one does: bits 11..10 of the extended
// BIOS attribute (misc table header word 80), read from the driver for the current BIOS and from
// the new image's misc table header. A different encoding would lock the user out.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "misccommon/misc_common.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

// 0, kErrorPasswordEncodingDiffers, or kErrorUnexpected when the current attribute cannot be read.
uint32_t CheckPasswordEncoding(std::span<const uint8_t> image, MiscCommon::CMiscCommon& channel,
                               CPolicySettings& settings, CLog& log);

// "SHA1", "SHA256", "SHA512" or "11b" for bits 11..10 of an extended BIOS attribute.
std::u16string_view PasswordEncodingName(uint16_t extendedAttribute);

}  // namespace romwright
