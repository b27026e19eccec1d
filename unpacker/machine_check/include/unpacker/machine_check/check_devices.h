// The device half of the machine check.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/present_devices.h"

namespace unpacker {

// Buffer for one device instance identifier, in code units with the terminating zero; a device
// whose identifier does not fit is skipped.
inline constexpr uint32_t kInstanceIdBufferChars = 1023;
// The most lines a pattern list holds, its closing line included.
inline constexpr size_t kMaxPatternLines = 101;

inline constexpr std::u16string_view kDeviceListCloser = u"##";

// Passes when the device pattern list is empty (its first line is "##") or when one of its lines
// matches a prefix of the instance identifier of a present device of any setup class. An empty
// pattern line matches every device. Fails when the present devices cannot be listed.
// `devicePatterns` holds the list as stored, its "##" line included.
bool CheckDevices(platform::PresentDevices& devices, std::span<const std::u16string> devicePatterns);

}  // namespace unpacker
