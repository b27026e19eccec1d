#include "platform/host/host_resources.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "platform/host/pe_image.h"

namespace platform::host {
namespace {

constexpr uint16_t kEnglishUs = 1033;
constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr uint32_t kReadChunk = 16u << 20;

class OwnModule final : public ResourceModule {
 public:
  OwnModule(std::span<const ResourceTables> tables, const std::map<uint16_t, std::vector<uint8_t>>& replaced)
      : tables_(tables), replaced_(replaced) {}

  Win32Error FindRcData(uint16_t id, std::span<const uint8_t>& data, ResourceStep& failedStep) override {
    data = {};
    failedStep = ResourceStep::Find;
    if (const auto found = replaced_.find(id); found != replaced_.end()) {
      data = found->second;
      return kErrorSuccess;
    }
    bool anyRcData = false;
    for (const ResourceTables& tables : tables_) {
      for (const ResourceData& item : tables.rcdata) {
        anyRcData = true;
        if (item.id != id) continue;
        if (item.begin == item.end) {
          failedStep = ResourceStep::Lock;
          return kErrorResourceDataNotFound;
        }
        data = std::span<const uint8_t>(item.begin, item.end);
        return kErrorSuccess;
      }
    }
    return anyRcData ? kErrorResourceNameNotFound : kErrorResourceTypeNotFound;
  }

 private:
  std::span<const ResourceTables> tables_;
  const std::map<uint16_t, std::vector<uint8_t>>& replaced_;
};

class FileModule final : public ResourceModule {
 public:
  explicit FileModule(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  Win32Error Parse() { return image_.Parse(bytes_); }

  Win32Error FindRcData(uint16_t id, std::span<const uint8_t>& data, ResourceStep& failedStep) override {
    return image_.Find(kResourceTypeRcData, id, std::nullopt, data, failedStep);
  }

 private:
  std::vector<uint8_t> bytes_;
  PeImage image_;
};

Win32Error ReadWholeFile(File& file, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  Win32Error error = file.Size(size);
  if (error != kErrorSuccess) return error;
  // A PE image is addressed with 32-bit offsets.
  if (size > std::numeric_limits<uint32_t>::max()) return kErrorBadExeFormat;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return kErrorNotEnoughMemory;
  }
  size_t total = 0;
  while (total < bytes.size()) {
    const size_t chunk = std::min<size_t>(bytes.size() - total, kReadChunk);
    uint32_t done = 0;
    error = file.Read(std::span<uint8_t>(bytes).subspan(total, chunk), done);
    if (error != kErrorSuccess) return error;
    if (done == 0) break;  // shorter than its size said: parse what is there
    total += done;
  }
  bytes.resize(total);
  return kErrorSuccess;
}

// Lower is better.
int LanguageRank(uint16_t candidate, uint16_t preferred) {
  if (candidate == preferred) return 0;
  if ((candidate & kPrimaryLanguageMask) == (preferred & kPrimaryLanguageMask)) return 1;
  if (candidate == kEnglishUs) return 2;
  return 3;
}

}  // namespace

HostResources::HostResources(FileSystem& files, uint16_t language) : files_(files), language_(language) {}

HostResources::HostResources(FileSystem& files, uint16_t language, std::vector<ResourceTables> ownTables)
    : files_(files), language_(language), ownTables_(std::move(ownTables)) {}

void HostResources::ReplaceOwnRcData(uint16_t id, std::vector<uint8_t> record) {
  replacedRcData_[id] = std::move(record);
}

std::span<const ResourceTables> HostResources::OwnTables() const {
  // Read at every call: registrations happen during static initialisation, possibly after this
  // object was made.
  return ownTables_ ? std::span<const ResourceTables>(*ownTables_) : RegisteredResources();
}

Win32Error HostResources::OpenModule(const std::u16string& file, std::unique_ptr<ResourceModule>& module) {
  module.reset();
  if (file.empty()) {
    module = std::make_unique<OwnModule>(OwnTables(), replacedRcData_);
    return kErrorSuccess;
  }
  std::unique_ptr<File> handle;
  Win32Error error = files_.Open(file, OpenOptions{}, handle);
  if (error != kErrorSuccess) return error;
  std::vector<uint8_t> bytes;
  error = ReadWholeFile(*handle, bytes);
  if (error != kErrorSuccess) return error;
  auto fileModule = std::make_unique<FileModule>(std::move(bytes));
  error = fileModule->Parse();
  if (error != kErrorSuccess) return error;
  module = std::move(fileModule);
  return kErrorSuccess;
}

std::u16string HostResources::LoadString(uint32_t id) {
  const ResourceString* best = nullptr;
  for (const ResourceTables& tables : OwnTables()) {
    for (const ResourceString& entry : tables.strings) {
      if (entry.id != id) continue;
      if (best == nullptr || std::pair(LanguageRank(entry.language, language_), entry.language) <
                                 std::pair(LanguageRank(best->language, language_), best->language)) {
        best = &entry;
      }
    }
  }
  return best ? std::u16string(best->text) : std::u16string();
}

}  // namespace platform::host
