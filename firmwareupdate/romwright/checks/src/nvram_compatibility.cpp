/*
 * When PreserveNVRAM is set, decides whether the current BIOS's NVRAM fits the new image. It
 * compares the NVRAM hash from the misc table with the one in the new image. If either side lacks
 * a hash, it compares the sizes of the Setup and AMITSESetup variables instead, and assumes
 * compatibility when those cannot be read. An incompatible result either fails the run or, in
 * fall-back mode, rewrites the settings to preserve Setup instead of NVRAM.
 */
#include "romwright/checks/nvram_compatibility.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/guid.h"
#include "firmware/image/misc_table.h"
#include "firmware/image/nvram_store.h"
#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

using NvramHash = std::array<uint8_t, 32>;

// Only the hash comparison yields Undecided, which sends the check on to the size comparison.
enum class Verdict { Compatible, Incompatible, Undecided };

constexpr uint32_t kSkip = 0;
// Values of CheckNvramCompatibility: 0 skips, 2 falls back, and any other nonzero value makes
// incompatibility an error.
constexpr uint32_t kFallBack = 2;
// The driver's copy of entry 30 is read into a buffer of this size.
constexpr uint32_t kEntryBufferSize = 0x4000;

// The new image, decoded on first need and once only.
class NewImage {
 public:
  explicit NewImage(std::span<const uint8_t> image) : image_(image) {}
  // The image is parsed only when a comparison reaches the new side. If the current BIOS has
  // neither a hash nor readable variable sizes, the image is never parsed.
  const firmware::ParsedBiosImage& parsed() {
    if (!parsed_) parsed_ = firmware::ParseBiosImage(image_, nullptr);
    return *parsed_;
  }

 private:
  std::span<const uint8_t> image_;
  std::optional<firmware::ParsedBiosImage> parsed_;
};

std::optional<NvramHash> ReadCurrentHash(MiscCommon::CMiscCommon& channel) {
  std::vector<uint8_t> entry(kEntryBufferSize);
  // Goes in as the buffer size; afterwards it is used as the number of entry bytes to decode.
  uint32_t length = kEntryBufferSize;
  if (channel.GetMiscTableData(firmware::kNvramHashEntryId, entry, &length) != MiscCommon::MISC_SUCCESS) {
    return std::nullopt;
  }
  return firmware::DecodeNvramHashEntry(std::span<const uint8_t>(entry).first(length));
}

std::u16string HashText(const NvramHash& hash) {
  std::u16string text;
  // Two lowercase hex digits per byte, so the 32-byte hash prints as 64 characters.
  for (const uint8_t byte : hash) text += base::Format(u"%02x", byte);
  return text;
}

Verdict CompareHashes(MiscCommon::CMiscCommon& channel, NewImage& image, CLog& log) {
  const std::optional<NvramHash> current = ReadCurrentHash(channel);
  if (!current) {
    log.LogDetail(u"NVRAM hash is not supported in current BIOS.");
    return Verdict::Undecided;
  }
  log.LogDetail(u"Current NVRAM Hash = %s", HashText(*current));
  const std::optional<NvramHash> updated = firmware::NvramHash(image.parsed());
  if (!updated) {
    log.LogDetail(u"NVRAM hash is not supported in new BIOS.");
    return Verdict::Undecided;
  }
  log.LogDetail(u"    New NVRAM Hash = %s", HashText(*updated));
  if (*current == *updated) {
    log.LogDetail(u"NVRAM Compatibility is verified by NVRAM Hash.");
    return Verdict::Compatible;
  }
  log.LogDetail(u"NVRAM is incompatible, checked by NVRAM Hash.");
  return Verdict::Incompatible;
}

// The size of a variable of the current BIOS: a get-variable call with an empty buffer, which the
// BIOS answers "buffer too small" (5) with the size.
std::optional<uint32_t> CurrentVariableSize(MiscCommon::CMiscCommon& channel, const std::u16string& name,
                                            const base::Guid& vendor, CLog& log) {
  uint8_t status = 0;  // stays 0 when the call itself fails
  uint32_t attributes = 0;
  uint16_t size = 0;
  // Passes an empty buffer; only a successful call with status "buffer too small" yields a size.
  // Any other status, including the 0 left by a failed call, means the size is unknown.
  const uint32_t result = channel.MF011A(name, vendor, {}, status, attributes, size);
  if (result != MiscCommon::MISC_SUCCESS || status != MiscCommon::kVariableStatusBufferTooSmall) {
    log.LogDetail(u"Size of \"%s\" can't be retrieved, code = %u, 0x%X", name, result, status);
    return std::nullopt;
  }
  return size;
}

Verdict CompareSizes(MiscCommon::CMiscCommon& channel, NewImage& image, CLog& log) {
  const std::optional<uint32_t> setup = CurrentVariableSize(channel, u"Setup", firmware::kSetupGuid, log);
  const std::optional<uint32_t> amiTseSetup =
      setup ? CurrentVariableSize(channel, u"AMITSESetup", firmware::kAmiTseSetupGuid, log) : std::nullopt;
  if (!amiTseSetup) {
    log.LogDetail(u"GetVariable function is not available, assumes OK.");
    return Verdict::Compatible;
  }
  log.LogDetail(u"Size of Setup and AMITSESetup : current = %u, %u", *setup, *amiTseSetup);

  const std::optional<firmware::SetupVariableSizes> updated = firmware::LookUpSetupVariableSizes(image.parsed());
  if (!updated) {
    log.LogDetail(u"NVRAM format in new BIOS is not supported, assumes OK.");
    return Verdict::Compatible;
  }
  log.LogDetail(u"                              : new     = %u, %u", updated->setup, updated->amiTseSetup);
  // Both sizes must match. For example, current 1024 and 64 against new 1024 and 72 is
  // incompatible.
  if (updated->setup == *setup && updated->amiTseSetup == *amiTseSetup) {
    log.LogDetail(u"NVRAM Compatibility is verified by variable size.");
    return Verdict::Compatible;
  }
  log.LogDetail(u"NVRAM is incompatible, checked by variable size.");
  return Verdict::Incompatible;
}

}  // namespace

uint32_t CheckNvramCompatibility(std::span<const uint8_t> image, MiscCommon::CMiscCommon& channel,
                                 CPolicySettings& settings, CLog& log) {
  const uint32_t mode = settings.GetInt(PolicyKey::CheckNvramCompatibility);
  if (mode == kSkip) {
    log.LogDetail(u"NVRAM Compatibility check is skipped.");
    return 0;
  }
  if (settings.GetInt(PolicyKey::PreserveNVRAM) == 0) {
    log.LogDetail(u"NVRAM Compatibility check is skipped, because NVRAM is not preserved.");
    return 0;
  }

  NewImage newImage(image);
  Verdict verdict = CompareHashes(channel, newImage, log);
  // Sizes are compared only when a hash is missing on either side; a hash mismatch is final even
  // if the sizes would match.
  if (verdict == Verdict::Undecided) verdict = CompareSizes(channel, newImage, log);
  if (verdict == Verdict::Compatible) return 0;

  if (mode == kFallBack) {
    log.LogDetail(u"Changing to PreserveNVRAM=0 and PreserveSetup=1");
    // The run goes on as if compatible, but later steps read the rewritten settings.
    settings.SetInt(PolicyKey::PreserveNVRAM, 0);
    settings.SetInt(PolicyKey::PreserveSetup, 1);
    return 0;
  }
  log.LogDetail(u"This is treated as an error.");
  return kErrorNvramIncompatible;
}

}  // namespace romwright
