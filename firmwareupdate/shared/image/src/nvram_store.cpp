/*
 * Finds UEFI variables in an NVRAM store. A walk steps from offset 0 by each record's size and
 * offers every sound, valid, non-data-only record as a variable start. A start matched by name and
 * GUID is resolved through its next-version links to the last version's data. NvramStore only
 * walks when the record at offset 0 is sound. The setup size lookup finds the store file in a ROM,
 * then the StdDefaults variable, whose data is itself a store, and reads Setup and AMITSESetup
 * from it.
 */
#include "firmware/image/nvram_store.h"

#include "base/byte_reader.h"
#include "firmware/image/bios_guard.h"
#include "firmware/image/firmware_file.h"
#include "nvram_record.h"

namespace firmware {

namespace {

using nvram::Record;

constexpr size_t kDataOnlyHeaderLength = 10;
constexpr uint32_t kEfiVariableAuthenticatedWriteAccess = 0x08;
constexpr uint8_t kExtendedAttributeBits = 0x30;
constexpr uint32_t kSetupVariableAttributes =
    kEfiVariableNonVolatile | kEfiVariableBootServiceAccess | kEfiVariableRuntimeAccess;

// A sound, valid record that is not data only: where a variable begins.
std::optional<Record> ReadCandidate(std::span<const uint8_t> store, size_t offset) {
  auto record = nvram::ReadSoundRecord(store, offset);
  if (!record || !record->IsValid() || record->IsDataOnly()) return std::nullopt;
  return record;
}

// Calls `visit(record)` for each candidate until it returns true; stops where the walk must.
template <typename Visit>
void WalkCandidates(std::span<const uint8_t> store, Visit visit) {
  size_t offset = 0;
  // A record that is not a candidate is still stepped over by its size. The walk ends only at the
  // first frame whose size fails.
  while (const auto frame = nvram::ReadRecordFrame(store, offset)) {
    if (const auto candidate = ReadCandidate(store, offset)) {
      if (visit(*candidate)) return;
    }
    offset += frame->size;
  }
}

bool NameEquals(std::span<const uint8_t> store, const nvram::RecordName& name, std::u16string_view wanted) {
  if (name.characters != wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (name.At(store, i) != wanted[i]) return false;
  }
  return true;
}

uint32_t UefiAttributes(std::span<const uint8_t> store, const Record& first) {
  // Every variable is non-volatile with boot-service access. Record bit 0x01 adds runtime access,
  // and bit 0x20 adds authenticated write 0x08.
  uint32_t attributes = kEfiVariableNonVolatile | kEfiVariableBootServiceAccess;
  if (first.attributes & nvram::kAttributeRuntime) attributes |= kEfiVariableRuntimeAccess;
  if (first.attributes & nvram::kAttributeAuthenticatedWrite) attributes |= kEfiVariableAuthenticatedWriteAccess;
  if ((first.attributes & nvram::kAttributeTimeBasedAuthenticatedWrite) && first.HasExtendedHeader()) {
    // A sound valid record with an extended header has a size that fits.
    if (const auto size = nvram::ExtendedHeaderSize(store, first)) {
      // Only bits 0x30 of the first record's extended-header flags byte are copied.
      attributes |= store[first.offset + first.size - *size] & kExtendedAttributeBits;
    }
  }
  return attributes;
}

// The variable that begins at `first`: its last version's data, sized as the store format says
// (the last record's size, less the first record's extended header size when the last has one,
// less the last record's data offset). nullopt when the chain or the sizes do not hold.
std::optional<NvramVariable> ResolveVariable(std::span<const uint8_t> store, const Record& first,
                                             const nvram::RecordName& name, const base::Guid& vendor) {
  Record last = first;
  while (last.next != nvram::kNoNextVersion) {
    // Each link is taken from the current record's offset, and a version that is not sound makes
    // the whole variable fail.
    const auto next = nvram::ReadSoundRecord(store, last.offset + last.next);
    if (!next) return std::nullopt;
    last = *next;
  }
  size_t dataOffset = kDataOnlyHeaderLength;
  if (!last.IsDataOnly()) {
    // The first record's name is reused when no later version exists.
    const auto lastName = last.offset == first.offset ? std::optional(name) : nvram::ReadRecordName(store, last);
    if (!lastName) return std::nullopt;
    // Data begins right after the name's terminator. For example, a 6-byte ASCII name at offset 11
    // gives a data offset of 17.
    dataOffset = lastName->offset - last.offset + lastName->bytes;
  }
  size_t extendedSize = 0;
  if (last.HasExtendedHeader()) {
    // The extended size is read from the first record's last two bytes, even though the last
    // record's flag decides whether to read it.
    const auto size = base::ReadU16At(store, first.offset + first.size - 2u);
    if (!size) return std::nullopt;
    extendedSize = *size;
  }
  // Comparing before subtracting keeps the sizes from wrapping. For example, last size 0x40, data
  // offset 17 and extended size 5 leave 42 data bytes.
  if (dataOffset > last.size || extendedSize > last.size - dataOffset) return std::nullopt;

  NvramVariable variable;
  variable.name.reserve(name.characters);
  for (size_t i = 0; i < name.characters; ++i) variable.name += name.At(store, i);
  variable.vendor = vendor;
  variable.dataSize = last.size - dataOffset - extendedSize;
  variable.data = store.subspan(last.offset + dataOffset, variable.dataSize);
  variable.attributes = UefiAttributes(store, first);
  variable.recordOffset = first.offset;
  variable.recordAttributes = first.attributes;
  return variable;
}

}  // namespace

NvramStore::NvramStore(std::span<const uint8_t> store) : store_(store) {
  // Without a sound record at offset 0, Find and List return nothing.
  if (nvram::ReadSoundRecord(store_, 0)) first_ = 0;
}

std::optional<NvramVariable> NvramStore::Find(std::u16string_view name, const base::Guid& vendor) const {
  if (!first_) return std::nullopt;
  std::optional<NvramVariable> found;
  WalkCandidates(store_, [&](const Record& record) {
    const auto recordName = nvram::ReadRecordName(store_, record);
    if (!recordName || !NameEquals(store_, *recordName, name)) return false;
    const auto recordGuid = nvram::ReadRecordGuid(store_, record);
    // A record without a readable GUID gives nullopt, which never equals the vendor, so it is
    // passed over.
    if (recordGuid != vendor) return false;
    found = ResolveVariable(store_, record, *recordName, vendor);
    // The walk stops at the first name and GUID match even when resolving fails, and Find then
    // returns nullopt.
    return true;
  });
  return found;
}

std::vector<NvramVariable> NvramStore::List() const {
  std::vector<NvramVariable> variables;
  if (!first_) return variables;
  WalkCandidates(store_, [&](const Record& record) {
    const auto recordName = nvram::ReadRecordName(store_, record);
    const auto recordGuid = nvram::ReadRecordGuid(store_, record);
    if (recordName && recordGuid) {
      if (auto variable = ResolveVariable(store_, record, *recordName, *recordGuid)) {
        variables.push_back(std::move(*variable));
      }
    }
    // Returning false keeps the walk going, so every resolvable variable is listed in store order.
    return false;
  });
  return variables;
}

std::optional<std::span<const uint8_t>> FindNvramStore(std::span<const uint8_t> rom) {
  const auto file = FindFirmwareFile(rom, 0, rom.size(), kNvramStoreFileGuid);
  if (!file) return std::nullopt;
  return rom.subspan(file->dataOffset, file->dataSize);
}

namespace {

std::optional<SetupVariableSizes> LookUpSetupVariableSizesInRom(std::span<const uint8_t> rom) {
  const auto storeBytes = FindNvramStore(rom);
  if (!storeBytes) return std::nullopt;
  const auto defaults = NvramStore(*storeBytes).Find(u"StdDefaults", kStdDefaultsGuid);
  if (!defaults) return std::nullopt;
  // The StdDefaults data is read as a nested store.
  const NvramStore inner(defaults->data);
  const auto setup = inner.Find(u"Setup", kSetupGuid);
  const auto amiTseSetup = inner.Find(u"AMITSESetup", kAmiTseSetupGuid);
  // Both variables must carry exactly non-volatile, boot-service and runtime access.
  if (!setup || setup->attributes != kSetupVariableAttributes || !amiTseSetup ||
      amiTseSetup->attributes != kSetupVariableAttributes) {
    return std::nullopt;
  }
  return SetupVariableSizes{static_cast<uint32_t>(setup->dataSize), static_cast<uint32_t>(amiTseSetup->dataSize)};
}

}  // namespace

std::optional<SetupVariableSizes> LookUpSetupVariableSizes(const ParsedBiosImage& image) {
  return LookUpSetupVariableSizesInRom(image.rom);
}

std::optional<SetupVariableSizes> LookUpSetupVariableSizes(std::span<const uint8_t> image, ImageLog* log) {
  const auto decoded = BiosGuard::DecodeImage(image, /*trim=*/true, log);
  // The decoded bytes live in this local until the lookup returns, and the raw image is used when
  // decoding yields nothing.
  return LookUpSetupVariableSizesInRom(decoded.empty() ? image : std::span<const uint8_t>(decoded));
}

}  // namespace firmware
