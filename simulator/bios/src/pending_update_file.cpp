/*
 * Keeps an accepted update request in the sandbox's .firmware folder as two files, JSON metadata
 * and the raw capsule bytes, and reads them back. SavePendingUpdate writes the capsule before the
 * metadata, each through a .new file and a rename. LoadPendingUpdate treats the metadata file as
 * the sign of a pending request, reads its members through a JsonReader, and rebuilds the capsule
 * content with ReadCapsule. ForgetPendingUpdate deletes both files and ignores any errors.
 */
#include "pending_update_file.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "simulator/json_reader/json_reader.h"

namespace simulator::bios {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path Folder(const fs::path& sandbox) { return sandbox / ".firmware"; }
fs::path MetadataFile(const fs::path& sandbox) { return Folder(sandbox) / "pending.json"; }
fs::path CapsuleFile(const fs::path& sandbox) { return Folder(sandbox) / "pending.bin"; }

bool WriteAll(const fs::path& file, std::span<const char> bytes, std::string& error) {
  // Data goes to a sibling .new file and is then renamed onto the target, so a failed write leaves
  // the target as it was.
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
      error = temporary.string() + ": cannot be written";
      return false;
    }
  }
  std::error_code failure;
  fs::rename(temporary, file, failure);
  // A failed rename leaves the .new file behind and reports the target's path with the system
  // message.
  if (failure) error = file.string() + ": " + failure.message();
  return !failure;
}

}  // namespace

bool SavePendingUpdate(const fs::path& sandbox, const PendingUpdate& pending, std::span<const uint8_t> capsule,
                       std::string& error) {
  json configuration = json::object();
  // JSON keys are text, so each configuration type becomes its decimal string; for example, type 7
  // becomes "7".
  for (const auto& [type, value] : pending.configuration) configuration[std::to_string(type)] = value;
  json document = {{"function", pending.function},
                   {"uploadFlag", pending.uploadFlag},
                   {"updateFlags", pending.updateFlags},
                   {"configuration", configuration}};
  // Absent migration flags are left out, so loading keeps them unset, which ApplyBios treats as
  // preserve misc data.
  if (pending.migrationFlags) document["migrationFlags"] = *pending.migrationFlags;
  std::error_code ignored;
  // A failure here is not reported itself; it surfaces as a write error below.
  fs::create_directories(Folder(sandbox), ignored);
  const std::string text = document.dump(2) + "\n";
  // The capsule first: metadata without its capsule would be a request for nothing.
  return WriteAll(CapsuleFile(sandbox), {reinterpret_cast<const char*>(capsule.data()), capsule.size()}, error) &&
         WriteAll(MetadataFile(sandbox), {text.data(), text.size()}, error);
}

bool LoadPendingUpdate(const fs::path& sandbox, std::optional<PendingUpdate>& pending, std::string& error) {
  pending.reset();
  std::error_code ignored;
  // The metadata file alone decides: without it nothing is pending, even when pending.bin exists.
  if (!fs::exists(MetadataFile(sandbox), ignored)) return true;
  std::ifstream metadataStream(MetadataFile(sandbox), std::ios::binary);
  std::ostringstream text;
  text << metadataStream.rdbuf();
  std::ifstream capsuleStream(CapsuleFile(sandbox), std::ios::binary);
  const std::vector<uint8_t> capsule((std::istreambuf_iterator<char>(capsuleStream)), std::istreambuf_iterator<char>());
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  const json document = json::parse(text.str(), nullptr, false);
  // A missing or empty capsule counts as broken even beside good metadata.
  if (!metadataStream || document.is_discarded() || capsule.empty()) {
    error = MetadataFile(sandbox).string() + ": not a pending update with its capsule";
    return false;
  }
  PendingUpdate loaded;
  std::string memberError;
  JsonReader reader(memberError);
  reader.Members(document, "", {"function", "uploadFlag", "updateFlags", "migrationFlags", "configuration"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "function") {
                     reader.Number(value, at, loaded.function);
                   } else if (name == "uploadFlag") {
                     reader.Number(value, at, loaded.uploadFlag);
                   } else if (name == "updateFlags") {
                     reader.Number(value, at, loaded.updateFlags);
                   } else if (name == "migrationFlags") {
                     uint32_t flags = 0;
                     if (reader.Number(value, at, flags)) loaded.migrationFlags = flags;
                   } else if (!value.is_object()) {
                     reader.Fail(at, "expected values by configuration type");
                   } else {
                     for (const auto& [type, number] : value.items()) {
                       uint32_t key = 0;
                       uint32_t setting = 0;
                       // The key text is passed to Number wrapped in a JSON value, with the key's
                       // own path for any failure.
                       if (reader.Number(json(type), at + "/" + type, key) &&
                           reader.Number(number, at + "/" + type, setting)) {
                         loaded.configuration[key] = setting;
                       }
                     }
                   }
                 });
  // The reader gathers member failures in memberError; they are reported once, prefixed with the
  // metadata file's path.
  if (!reader.ok()) {
    error = MetadataFile(sandbox).string() + ": " + memberError;
    return false;
  }
  // The capsule is interpreted again from its bytes under the stored upload flag.
  loaded.content = ReadCapsule(loaded.uploadFlag, capsule);
  pending = std::move(loaded);
  return true;
}

void ForgetPendingUpdate(const fs::path& sandbox) {
  std::error_code ignored;
  // Errors are ignored, so forgetting when nothing is pending does nothing.
  fs::remove(MetadataFile(sandbox), ignored);
  fs::remove(CapsuleFile(sandbox), ignored);
}

}  // namespace simulator::bios
