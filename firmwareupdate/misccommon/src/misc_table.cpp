// The misc table: its 128-byte header ("VOR_") read directly from the device and cached, and
// entries read through the capsule (kind 1) or MF0116 (kind 2).
#include <algorithm>

#include "misccommon/misc_common.h"

namespace MiscCommon {
namespace {

constexpr std::u16string_view kHeaderIoFailed = u"MiscCommon::CMiscCommon::GetModelNumber: DeviceIoControl failed.";
constexpr std::u16string_view kInvalidMiscTable = u"MiscCommon::CMiscCommon::GetModelNumber: Invalid Misc Table.";
constexpr std::u16string_view kEntryIoFailed =
    u"MiscCommon::CMiscCommon::GetBiosExtensionTable2: DeviceIoControl failed.";
constexpr std::u16string_view kHeaderHeapAllocFailed = u"MiscCommon::CMiscCommon::GetModelNumber: HeapAlloc failed.";
constexpr std::u16string_view kEntryHeapAllocFailed = u"MiscCommon::CMiscCommon::GetMiscTableData: HeapAlloc failed.";
constexpr std::u16string_view kEntryTooLarge =
    u"MiscCommon::CMiscCommon::GetMiscTableData: too large size parameter.";

constexpr std::array<uint8_t, 4> kHeaderMagic = {'V', 'O', 'R', '_'};
constexpr size_t kModelOffset = 40;
constexpr size_t kModelSize = 12;
constexpr size_t kModelBaseWithExtension = 11;
constexpr size_t kExtendedLengthOffset = 95;
constexpr size_t kExtensionOffset = 96;
constexpr size_t kExtendedCallerMinimum = 20;
constexpr uint32_t kVersionType = 3;  // copied through a work buffer of its own

// Header offset and length of each GetModelNumber type (1 has its own rule).
struct HeaderField {
  size_t offset, length;
};
constexpr HeaderField kHeaderFields[] = {{4, 16}, {kModelOffset, kModelSize}, {32, 8}, {27, 5},
                                         {80, 2}, {91, 1},                    {92, 1}, {0, 128}};

bool HasMagic(const std::array<uint8_t, 128>& header) {
  return std::equal(kHeaderMagic.begin(), kHeaderMagic.end(), header.begin());
}

}  // namespace

uint32_t CMiscCommon::ReadMiscTableHeader() {
  if (HasMagic(miscTableHeader_)) return MISC_SUCCESS;
  uint32_t returned = 0;
  if (const platform::Win32Error error = device_->Control(kIoctlMiscTableHeader, {}, miscTableHeader_, returned);
      error != 0) {
    SetLastError(error);
    return Fail(kHeaderIoFailed, MISC_ERROR_DEVICE_IO);
  }
  if (!HasMagic(miscTableHeader_)) return Fail(kInvalidMiscTable, MISC_ERROR_DEVICE_IO);
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::GetModelNumber(uint32_t type, std::span<uint8_t> buffer, uint32_t* length) {
  if (!CallsAllowed()) return MISC_ERROR_UNSUPPORTED;
  if (!device_) return MISC_ERROR_NOT_OPENED;
  if (length == nullptr || (buffer.data() == nullptr && *length != 0) || *length > buffer.size()) {
    return MISC_ERROR_INVALID_PARAMETER;
  }
  if (const uint32_t result = ReadMiscTableHeader(); result != MISC_SUCCESS) return result;
  if (type >= std::size(kHeaderFields)) return MISC_ERROR_INVALID_PARAMETER;

  std::span<const uint8_t> selected;
  const std::span<const uint8_t> header(miscTableHeader_);
  std::array<uint8_t, kExtendedCallerMinimum> joined{};  // base bytes and extension of type 1
  if (type == 1 && header[kExtendedLengthOffset] != 0) {
    const size_t extended = header[kExtendedLengthOffset];
    if (extended < kModelSize || extended >= kExtendedCallerMinimum) return MISC_ERROR_DEVICE_IO;
    if (*length >= kExtendedCallerMinimum) {
      std::ranges::copy(header.subspan(kModelOffset, kModelBaseWithExtension), joined.begin());
      std::ranges::copy(header.subspan(kExtensionOffset, extended - kModelBaseWithExtension),
                        joined.begin() + kModelBaseWithExtension);
      selected = std::span<const uint8_t>(joined).first(extended);
    }
  }
  HeapBuffer versionBytes;
  if (selected.empty()) {
    const HeaderField field = kHeaderFields[type];
    selected = header.subspan(field.offset, field.length);
  }
  if (type == kVersionType) {
    versionBytes = HeapBuffer(memory_, selected.size());
    if (!versionBytes.allocated()) {
      *length = 0;
      return Fail(kHeaderHeapAllocFailed, MISC_ERROR_NO_MEMORY);
    }
    std::ranges::copy(selected, versionBytes.begin());
    selected = versionBytes;
  }

  const uint32_t needed = static_cast<uint32_t>(selected.size());
  if (*length < needed) {
    *length = needed;
    return MISC_ERROR_NO_MEMORY;
  }
  std::ranges::copy(selected, buffer.begin());
  *length = needed;
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::GetMiscTableData(uint16_t entryId, std::span<uint8_t> buffer, uint32_t* length) {
  if (!version_.AtLeast(1, 0, 800)) return MISC_ERROR_UNSUPPORTED;
  if (!device_) return MISC_ERROR_NOT_OPENED;
  if (length == nullptr || buffer.data() == nullptr || *length > buffer.size()) return MISC_ERROR_INVALID_PARAMETER;
  const std::span<uint8_t> wanted = buffer.first(*length);

  if (kind_ == DriverKind::Session) {
    const std::array<uint8_t, 2> id = {static_cast<uint8_t>(entryId), static_cast<uint8_t>(entryId >> 8)};
    uint32_t returned = 0;
    const std::span<uint8_t> output = wanted.empty() ? std::span<uint8_t>() : wanted;
    if (!EncapsuledDeviceIoControl(kIoctlMiscTableData, id, output, &returned)) {
      const platform::Win32Error error = system_.LastError();
      SetLastError(error);
      return Fail(kEntryIoFailed, MISC_ERROR_DEVICE_IO);
    }
    return MISC_SUCCESS;
  }
  if (kind_ != DriverKind::Capsule) return MISC_ERROR_DEVICE_IO;

  if (wanted.size() > 0xFFFF - 20) return Fail(kEntryTooLarge, MISC_ERROR_DEVICE_IO);
  uint8_t status = 0xFF;
  uint32_t returnedLength = 0;
  const uint32_t result = MF0116(entryId, wanted, status, returnedLength);
  if (result == MISC_ERROR_NO_MEMORY) return Fail(kEntryHeapAllocFailed, MISC_ERROR_DEVICE_IO);
  if (result != MISC_SUCCESS || status != 0 || returnedLength == 0) {
    const platform::Win32Error error = system_.LastError();
    SetLastError(error);
    return Fail(kEntryIoFailed, MISC_ERROR_DEVICE_IO);
  }
  *length = std::min<uint32_t>(returnedLength, *length);
  return MISC_SUCCESS;
}

}  // namespace MiscCommon
