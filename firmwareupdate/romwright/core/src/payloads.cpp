/*
 * Reads RCDATA resources from a module file and either copies them as they are or expands an
 * LZNT1-compressed body checked by a CRC-32. LoadPayload works in two calls: one with an empty
 * buffer to learn the length, then one with a buffer of that length. ExtractPayloadToFile makes
 * both calls and writes the result to a file. Failed platform calls are logged with the name of
 * the failing step, and their error is returned.
 */
#include "romwright/core/payloads.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"

namespace romwright {
namespace {

// Maps the step that failed inside FindRcData to the API name that is logged; an unlisted step
// logs as FindResource.
std::u16string_view StepOperation(platform::ResourceStep step) {
  switch (step) {
    case platform::ResourceStep::Find:
      return u"FindResource";
    case platform::ResourceStep::Load:
      return u"LoadResource";
    case platform::ResourceStep::Lock:
      return u"LockResource/SizeofResource";
  }
  return u"FindResource";
}

}  // namespace

// The ports hand errors back directly; the log reads the thread's last error, so keep them equal.
uint32_t CPayloads::LogFailure(uint32_t error, std::u16string_view operation) {
  ports_.system.SetLastError(error);
  ports_.log.LogApiFailure(operation);
  // Returned unchanged so that callers can return the logged error directly.
  return error;
}

uint32_t CPayloads::LoadPayload(const std::u16string& moduleFile, std::span<uint8_t> buffer, uint32_t& length,
                                uint32_t id, bool compressed) {
  // A non-empty buffer must hold at least length bytes; an empty buffer makes the call a size
  // query.
  if (!buffer.empty() && buffer.size() < length) return platform::kErrorInvalidParameter;

  std::unique_ptr<platform::ResourceModule> module;
  platform::Win32Error error = ports_.resources.OpenModule(moduleFile, module);
  if (error != platform::kErrorSuccess || !module) {
    // A failure that reports no error code is logged as module-not-found.
    return LogFailure(error != 0 ? error : platform::kErrorModNotFound, u"GetModuleHandle/LoadLibrary");
  }

  std::span<const uint8_t> resource;
  platform::ResourceStep failedStep = platform::ResourceStep::Find;
  // Only the low 16 bits of id select the resource.
  error = module->FindRcData(static_cast<uint16_t>(id & 0xFFFF), resource, failedStep);
  if (error != platform::kErrorSuccess) return LogFailure(error, StepOperation(failedStep));

  return compressed ? Expand(resource, buffer, length) : CopyRaw(resource, buffer, length);
}

uint32_t CPayloads::CopyRaw(std::span<const uint8_t> resource, std::span<uint8_t> buffer, uint32_t& length) {
  const uint32_t callerLength = length;
  // length always reports the resource size, even on a size query or a short buffer.
  length = static_cast<uint32_t>(resource.size());
  if (callerLength == 0 || buffer.empty()) return platform::kErrorSuccess;
  if (callerLength < resource.size()) {
    ports_.log.LogDetail(u"Buffer Size too small");
    return platform::kErrorInsufficientBuffer;
  }
  std::copy(resource.begin(), resource.end(), buffer.begin());
  return platform::kErrorSuccess;
}

uint32_t CPayloads::Expand(std::span<const uint8_t> resource, std::span<uint8_t> buffer, uint32_t& length) {
  if (resource.size() < kHeaderSize) {
    ports_.log.LogDetail(u"Resource Size too small");
    return platform::kErrorInvalidData;
  }
  // The header holds the expected CRC and then the expanded size, each read as a 32-bit value.
  base::ByteReader header(resource);
  const uint32_t expectedCrc = header.U32();
  const uint32_t expandedSize = header.U32();

  if (buffer.empty() || length == 0) {
    length = expandedSize;
    return platform::kErrorSuccess;
  }
  if (length < expandedSize) {
    length = expandedSize;
    ports_.log.LogDetail(u"Buffer Size too small");
    return platform::kErrorInsufficientBuffer;
  }

  // Output goes only into the first length bytes. Because finalSize must then equal length, a
  // buffer larger than the expanded size fails as invalid data.
  const std::span<uint8_t> out = buffer.first(length);
  uint32_t finalSize = 0;
  if (!ports_.decompressor.Available() ||
      ports_.decompressor.Decompress(platform::kCompressionFormatLznt1, out, resource.subspan(kHeaderSize),
                                     finalSize) < 0) {
    ports_.log.LogDetail(u"Failed to Decompress");
    return platform::kErrorInvalidData;
  }
  if (finalSize != length) {
    ports_.log.LogDetail(u"Failed to Decompress: Data size not match");
    return platform::kErrorInvalidData;
  }
  // The CRC covers the expanded bytes, not the compressed body.
  if (codec::ComputeCrc32Bzip2(out) != expectedCrc) {
    ports_.log.LogDetail(u"Bad CRC");
    return platform::kErrorInvalidData;
  }
  return platform::kErrorSuccess;
}

uint32_t CPayloads::ExtractPayloadToFile(const std::u16string& moduleFile, const std::u16string& path, uint32_t id,
                                         bool compressed) {
  uint32_t length = 0;
  // This first call only fetches the length; the module is opened again for the second call.
  uint32_t error = LoadPayload(moduleFile, {}, length, id, compressed);
  if (error != platform::kErrorSuccess) return error;

  // The size comes from the payload's header: a damaged header may ask for gigabytes, which must
  // fail as an error rather than end the process.
  const std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length]);
  if (!data) {
    ports_.log.LogDetail(u"Out of memory for the resource: %u bytes", length);
    return platform::kErrorNotEnoughMemory;
  }
  // A zero length gives an empty span, which the second call treats as a size query, so an empty
  // file is written.
  const std::span<uint8_t> buffer(data.get(), length);
  error = LoadPayload(moduleFile, buffer, length, id, compressed);
  if (error != platform::kErrorSuccess) return error;
  return WriteFile(path, buffer);
}

uint32_t CPayloads::WriteFile(const std::u16string& path, std::span<const uint8_t> data) {
  platform::OpenOptions options;
  options.access = platform::kAccessWrite;
  options.share = platform::kShareNone;
  // CreateAlways replaces any file already at path.
  options.disposition = platform::Disposition::CreateAlways;
  std::unique_ptr<platform::File> file;
  const platform::Win32Error openError = ports_.files.Open(path, options, file);
  if (openError != platform::kErrorSuccess || !file) return LogFailure(openError, u"CreateFile for the resource");

  uint32_t result = platform::kErrorSuccess;
  uint32_t written = 0;
  const platform::Win32Error writeError = file->Write(data, written);
  if (writeError != platform::kErrorSuccess) result = LogFailure(writeError, u"WriteFile for the resource");

  const platform::Win32Error closeError = file->Close();
  if (closeError != platform::kErrorSuccess) {
    LogFailure(closeError, u"CloseHandle for the resource");
    // A write error is kept over a later close error; both are logged.
    if (result == platform::kErrorSuccess) result = closeError;
  }
  return result;
}

}  // namespace romwright
