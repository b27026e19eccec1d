#include "memory_file_system.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace fakes {

using platform::Win32Error;

struct MemoryFileSystem::Node {
  struct OpenRecord {
    uint32_t access = 0;
    uint32_t share = 0;
  };
  bool folder = false;
  std::vector<uint8_t> data;
  std::map<uint64_t, OpenRecord> handles;  // by handle id
  uint64_t nextHandle = 1;
};

namespace {

std::u16string NormalizePath(const std::u16string& path) {
  std::u16string key;
  key.reserve(path.size());
  for (char16_t c : path) key.push_back(c == u'/' ? u'\\' : base::ToUpper(c));
  while (key.size() > 1 && key.back() == u'\\') key.pop_back();
  return key;
}

std::u16string ParentOf(const std::u16string& key) {
  const size_t slash = key.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : key.substr(0, slash);
}

bool IsDrive(const std::u16string& key) { return key.size() == 2 && key[1] == u':'; }

// Whether a new opener and an existing handle tolerate each other (CreateFileW's rule).
bool Compatible(uint32_t access, uint32_t share, const MemoryFileSystem::Node& node) {
  using platform::kAccessRead;
  using platform::kAccessWrite;
  using platform::kShareRead;
  using platform::kShareWrite;
  return std::all_of(node.handles.begin(), node.handles.end(), [&](const auto& entry) {
    const auto& other = entry.second;
    if ((access & kAccessRead) && !(other.share & kShareRead)) return false;
    if ((access & kAccessWrite) && !(other.share & kShareWrite)) return false;
    if ((other.access & kAccessRead) && !(share & kShareRead)) return false;
    if ((other.access & kAccessWrite) && !(share & kShareWrite)) return false;
    return true;
  });
}

class MemoryFile final : public platform::File {
 public:
  MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, uint64_t id, uint32_t access)
      : node_(std::move(node)), id_(id), access_(access) {}
  ~MemoryFile() override { Close(); }

  Win32Error Size(uint64_t& size) override {
    if (!node_) return platform::kErrorInvalidHandle;
    size = node_->data.size();
    return platform::kErrorSuccess;
  }
  Win32Error SeekToEnd() override {
    if (!node_) return platform::kErrorInvalidHandle;
    position_ = node_->data.size();
    return platform::kErrorSuccess;
  }
  Win32Error SeekTo(uint64_t offset) override {
    if (!node_) return platform::kErrorInvalidHandle;
    position_ = offset;
    return platform::kErrorSuccess;
  }
  Win32Error Read(std::span<uint8_t> data, uint32_t& done) override {
    done = 0;
    if (!node_) return platform::kErrorInvalidHandle;
    if (!(access_ & platform::kAccessRead)) return platform::kErrorAccessDenied;
    const auto& bytes = node_->data;
    if (position_ >= bytes.size()) return platform::kErrorSuccess;
    const size_t count = std::min<size_t>({data.size(), bytes.size() - position_, UINT32_MAX});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position_), count, data.begin());
    position_ += count;
    done = static_cast<uint32_t>(count);
    return platform::kErrorSuccess;
  }
  Win32Error Write(std::span<const uint8_t> data, uint32_t& done) override {
    done = 0;
    if (!node_) return platform::kErrorInvalidHandle;
    if (!(access_ & platform::kAccessWrite)) return platform::kErrorAccessDenied;
    const size_t count = std::min<size_t>(data.size(), UINT32_MAX);
    auto& bytes = node_->data;
    if (bytes.size() < position_ + count) bytes.resize(static_cast<size_t>(position_) + count);
    std::copy_n(data.begin(), count, bytes.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += count;
    done = static_cast<uint32_t>(count);
    return platform::kErrorSuccess;
  }
  Win32Error Close() override {
    if (!node_) return platform::kErrorInvalidHandle;
    node_->handles.erase(id_);
    node_.reset();
    return platform::kErrorSuccess;
  }

 private:
  std::shared_ptr<MemoryFileSystem::Node> node_;
  uint64_t id_;
  uint32_t access_;
  uint64_t position_ = 0;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() = default;
MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::AddFolders(const std::u16string& key) {
  for (std::u16string folder = key; !folder.empty() && !IsDrive(folder); folder = ParentOf(folder)) {
    auto& node = nodes_[folder];
    if (!node) node = std::make_shared<Node>();
    node->folder = true;
  }
}

void MemoryFileSystem::SetFile(const std::u16string& path, std::vector<uint8_t> bytes) {
  const std::u16string key = NormalizePath(path);
  AddFolders(ParentOf(key));
  auto node = std::make_shared<Node>();
  node->data = std::move(bytes);
  nodes_[key] = std::move(node);
}

void MemoryFileSystem::SetFile(const std::u16string& path, std::string_view bytes) {
  SetFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void MemoryFileSystem::AddFolder(const std::u16string& path) { AddFolders(NormalizePath(path)); }

std::optional<std::vector<uint8_t>> MemoryFileSystem::FileBytes(const std::u16string& path) const {
  const auto node = Find(NormalizePath(path));
  if (!node || node->folder) return std::nullopt;
  return node->data;
}

void MemoryFileSystem::FailNextOpens(const std::u16string& path, Win32Error error, int count) {
  injections_[NormalizePath(path)] = Injection{error, count};
}

size_t MemoryFileSystem::OpenHandles(const std::u16string& path) const {
  const auto node = Find(NormalizePath(path));
  return node ? node->handles.size() : 0;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const std::u16string& key) const {
  const auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : it->second;
}

bool MemoryFileSystem::ParentExists(const std::u16string& key) const {
  const std::u16string parent = ParentOf(key);
  if (parent.empty() || IsDrive(parent)) return true;
  const auto node = Find(parent);
  return node && node->folder;
}

Win32Error MemoryFileSystem::Open(const std::u16string& path, const platform::OpenOptions& options,
                                  std::unique_ptr<platform::File>& file) {
  using platform::Disposition;
  file.reset();
  const std::u16string key = NormalizePath(path);
  if (auto it = injections_.find(key); it != injections_.end() && it->second.remaining > 0) {
    --it->second.remaining;
    return it->second.error;
  }
  if (key.empty()) return platform::kErrorPathNotFound;
  if (!ParentExists(key)) return platform::kErrorPathNotFound;
  auto node = Find(key);
  if (node && node->folder) return platform::kErrorAccessDenied;
  const Disposition disposition = options.disposition;
  if (!node && (disposition == Disposition::OpenExisting || disposition == Disposition::TruncateExisting)) {
    return platform::kErrorFileNotFound;
  }
  if (node && disposition == Disposition::CreateNew) return platform::kErrorFileExists;
  if (disposition == Disposition::TruncateExisting && !(options.access & platform::kAccessWrite)) {
    return platform::kErrorInvalidParameter;
  }
  if (node && !Compatible(options.access, options.share, *node)) return platform::kErrorSharingViolation;
  if (!node) {
    node = std::make_shared<Node>();
    nodes_[key] = node;
  } else if (disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting) {
    node->data.clear();
  }
  const uint64_t id = node->nextHandle++;
  node->handles[id] = Node::OpenRecord{options.access, options.share};
  file = std::make_unique<MemoryFile>(node, id, options.access);
  return platform::kErrorSuccess;
}

Win32Error MemoryFileSystem::Delete(const std::u16string& path) {
  const std::u16string key = NormalizePath(path);
  if (!ParentExists(key)) return platform::kErrorPathNotFound;
  const auto node = Find(key);
  if (!node) return platform::kErrorFileNotFound;
  if (node->folder) return platform::kErrorAccessDenied;
  const bool shared = std::all_of(node->handles.begin(), node->handles.end(),
                                  [](const auto& entry) { return entry.second.share & platform::kShareDelete; });
  if (!shared) return platform::kErrorSharingViolation;
  nodes_.erase(key);  // open handles keep their data
  return platform::kErrorSuccess;
}

Win32Error MemoryFileSystem::CreateFolder(const std::u16string& path) {
  const std::u16string key = NormalizePath(path);
  if (IsDrive(key) || Find(key)) return platform::kErrorAlreadyExists;
  if (!ParentExists(key)) return platform::kErrorPathNotFound;
  auto node = std::make_shared<Node>();
  node->folder = true;
  nodes_[key] = std::move(node);
  return platform::kErrorSuccess;
}

bool MemoryFileSystem::Exists(const std::u16string& path) {
  const std::u16string key = NormalizePath(path);
  return IsDrive(key) || Find(key) != nullptr;
}

bool MemoryFileSystem::IsFolder(const std::u16string& path) {
  const std::u16string key = NormalizePath(path);
  const auto node = Find(key);
  return IsDrive(key) || (node && node->folder);
}

Win32Error MemoryFileSystem::GrantEveryoneFullAccess(const std::u16string& path) {
  return Exists(path) ? platform::kErrorSuccess : platform::kErrorFileNotFound;
}

}  // namespace fakes
