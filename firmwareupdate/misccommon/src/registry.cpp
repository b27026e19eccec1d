// Registry values under HKEY_LOCAL_MACHINE, read and written by the driver on the program's
// behalf through the "RgQI"/"RgQO" and "RegW" records.
#include <algorithm>

#include "base/byte_reader.h"
#include "base/format.h"
#include "fixed_writer.h"
#include "misccommon/misc_common.h"

namespace MiscCommon {
namespace {

constexpr std::u16string_view kQueryNullArgument = u"MiscCommon::CMiscCommon::QueryRegistry: lpPath or lpName is NULL";
constexpr std::u16string_view kQueryInvalidReply = u"MiscCommon::CMiscCommon::QueryRegistry: Invalid return struct.";
constexpr std::u16string_view kSetNullArgument =
    u"MiscCommon::CMiscCommon::SetRegistry: lpPath, lpName or lpData is NULL";
constexpr std::u16string_view kQueryTooLarge = u"MiscCommon::CMiscCommon::QueryRegistry: too large size parameter.";
constexpr std::u16string_view kSetTooLarge = u"MiscCommon::CMiscCommon::SetRegistry: too large size parameter.";
constexpr std::u16string_view kSetHeapAllocFailed = u"MiscCommon::CMiscCommon::SetRegistry: HeapAlloc failed.";
constexpr std::u16string_view kSetIoFailed = u"MiscCommon::CMiscCommon::SetRegistry: DeviceIoControl failed.";

constexpr uint32_t kQueryReplyHeader = 12;
constexpr uint32_t kQueryReplySlack = 15;  // reply header and 3 spare bytes
constexpr uint32_t kQueryRequestOverhead = 19;
constexpr uint32_t kWriteRequestOverhead = 27;
constexpr size_t kDwordTextLimit = 259;
// Keeps the record arithmetic inside 32 bits.
constexpr size_t kLargestText = 0x3FFF0000;
constexpr size_t kLargestData = 0x3FFF0000;

uint32_t TextBytes(std::u16string_view text) { return static_cast<uint32_t>(2 * text.size() + 2); }

}  // namespace

uint32_t CMiscCommon::QueryRegistry(uint32_t root, const char16_t* path, const char16_t* name, uint32_t* type,
                                    std::span<uint8_t> data, uint32_t* size) {
  if (!CallsAllowed() || root != kHkeyLocalMachine) return MISC_ERROR_UNSUPPORTED;
  const bool dataWanted = data.data() != nullptr;
  if (path == nullptr || name == nullptr || (dataWanted && size == nullptr)) {
    return Fail(kQueryNullArgument, MISC_ERROR_INVALID_PARAMETER);
  }
  const std::u16string_view pathText(path);
  const std::u16string_view nameText(name);
  const uint32_t callerSize = dataWanted ? std::min<uint32_t>(*size, static_cast<uint32_t>(data.size())) : 0;
  if (pathText.size() > kLargestText || nameText.size() > kLargestText || callerSize > kLargestData) {
    return Fail(kQueryTooLarge, MISC_ERROR_INVALID_PARAMETER);
  }

  // [0] "RgQI", [4] request length, [8] reply size, [12] path bytes, [16] path, name, 3 zero bytes.
  const uint32_t pathBytes = TextBytes(pathText);
  const uint32_t requestLength = pathBytes + TextBytes(nameText) + kQueryRequestOverhead;
  const uint32_t replySize = kQueryReplySlack + callerSize;
  HeapBuffer request(memory_, requestLength);
  HeapBuffer reply(memory_, replySize);
  if (!request.allocated() || !reply.allocated()) {
    return Fail(base::Format(u"MiscCommon::CMiscCommon::QueryRegistry: HeapAlloc failed. I:%d O:%d", requestLength,
                             replySize),
                MISC_ERROR_NO_MEMORY);
  }
  FixedWriter writer(request);  // the 3 zero bytes at the end stay as allocated
  writer.U32(kRegistryQueryMagic);
  writer.U32(requestLength);
  writer.U32(replySize);
  writer.U32(pathBytes);
  writer.Text(pathText);
  writer.Text(nameText);

  uint32_t returned = 0;
  const bool ok = EncapsuledDeviceIoControl(kIoctlRegistryQuery, request, reply, &returned);
  const platform::Win32Error error = system_.LastError();

  // Reply: [0] data size, [4] "RgQO", [8] value type, [12] data.
  base::ByteReader reader(reply);
  const uint32_t dataSize = reader.U32();
  const bool validReply = reader.U32() == kRegistryReplyMagic;
  const uint32_t valueType = reader.U32();
  const auto giveSizeAndType = [&] {
    if (size != nullptr) *size = dataSize;
    if (type != nullptr) *type = valueType;
  };

  if (ok) {
    if (!validReply) return Fail(kQueryInvalidReply, MISC_ERROR_DEVICE_IO);
    giveSizeAndType();
    if (dataWanted) std::copy_n(reply.begin() + kQueryReplyHeader, std::min(dataSize, callerSize), data.begin());
    return MISC_SUCCESS;
  }
  SetLastError(error);
  if (error == platform::kErrorInvalidParameter) return MISC_ERROR_INVALID_PARAMETER;
  if (error == kErrorBufferOverflow || error == platform::kErrorMoreData) {
    if (!validReply) return MISC_ERROR_DEVICE_IO;
    giveSizeAndType();
    return dataWanted ? MISC_ERROR_MORE_DATA : MISC_SUCCESS;
  }
  return MISC_ERROR_DEVICE_IO;
}

uint32_t CMiscCommon::SetRegistry(uint32_t root, const char16_t* path, const char16_t* name, uint32_t type,
                                  std::span<const uint8_t> data) {
  if (!CallsAllowed() || root != kHkeyLocalMachine) return MISC_ERROR_UNSUPPORTED;
  if (path == nullptr || name == nullptr || data.data() == nullptr) {
    return Fail(kSetNullArgument, MISC_ERROR_INVALID_PARAMETER);
  }
  const std::u16string_view pathText(path);
  const std::u16string_view nameText(name);
  if (pathText.size() > kLargestText || nameText.size() > kLargestText || data.size() > kLargestData) {
    return Fail(kSetTooLarge, MISC_ERROR_INVALID_PARAMETER);
  }

  // [0] "RegW", [4] type, [8] total, [12] P, [16] P + N, [20] data size, [24] path, name, data, 3 zero bytes.
  const uint32_t pathBytes = TextBytes(pathText);
  const uint32_t nameBytes = TextBytes(nameText);
  const uint32_t dataSize = static_cast<uint32_t>(data.size());
  const uint32_t total = pathBytes + nameBytes + dataSize + kWriteRequestOverhead;
  HeapBuffer request(memory_, total);
  if (!request.allocated()) return Fail(kSetHeapAllocFailed, MISC_ERROR_NO_MEMORY);
  FixedWriter writer(request);  // the 3 zero bytes at the end stay as allocated
  writer.U32(kRegistryWriteMagic);
  writer.U32(type);
  writer.U32(total);
  writer.U32(pathBytes);
  writer.U32(pathBytes + nameBytes);
  writer.U32(dataSize);
  writer.Text(pathText);
  writer.Text(nameText);
  writer.Bytes(data);

  uint32_t returned = 0;
  if (!EncapsuledDeviceIoControl(kIoctlRegistryWrite, request, {}, &returned)) {
    const platform::Win32Error error = system_.LastError();
    SetMessage(kSetIoFailed);
    SetLastError(error);
    return MISC_ERROR_DEVICE_IO;
  }
  return MISC_SUCCESS;
}

bool CMiscCommon::ReadRegistryDword(const std::u16string& path, const std::u16string& name, uint32_t& value) {
  if (path.size() > kDwordTextLimit || name.size() > kDwordTextLimit) return false;
  std::array<uint8_t, 4> bytes{};
  uint32_t size = static_cast<uint32_t>(bytes.size());
  uint32_t type = 0;
  if (QueryRegistry(kHkeyLocalMachine, path.c_str(), name.c_str(), &type, bytes, &size) != MISC_SUCCESS ||
      type != kRegDword) {
    return false;
  }
  value = base::ReadU32At(bytes, 0).value_or(0);
  return true;
}

bool CMiscCommon::WriteRegistryDword(const std::u16string& path, const std::u16string& name, uint32_t value) {
  if (path.size() > kDwordTextLimit || name.size() > kDwordTextLimit) return false;
  std::vector<uint8_t> bytes;
  base::ByteWriter(bytes).U32(value);
  return SetRegistry(kHkeyLocalMachine, path.c_str(), name.c_str(), kRegDword, bytes) == MISC_SUCCESS;
}

}  // namespace MiscCommon
