#include "mkpackage/mkpackage_command.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "mkpackage/cabinet_maker.h"
#include "mkpackage/manifest.h"
#include "mkpackage/package_writer.h"

namespace mkpackage {

namespace {

namespace fs = std::filesystem;

bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// License files are UTF-8 text (a byte-order mark is dropped); line ends are kept as written.
bool ReadLicense(const fs::path& path, std::u16string& text) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(path, bytes)) return false;
  std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  text = base::FromUtf8(utf8);
  return true;
}

std::vector<std::u16string> Utf16Lines(const std::vector<std::string>& lines) {
  std::vector<std::u16string> out;
  for (const std::string& line : lines) out.push_back(base::FromUtf8(line));
  return out;
}

// A work folder for gcab's output, removed when the run ends.
class WorkFolder {
 public:
  WorkFolder() : path_(fs::temp_directory_path() / ("mkpackage-" + std::to_string(getpid()))) {}
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool LoadVolumes(const Manifest& manifest, std::vector<std::vector<uint8_t>>& volumes, std::string& error) {
  if (!manifest.files.empty()) {
    WorkFolder work;
    return MakeCabinets(manifest.files, manifest.volumeCount, manifest.compress, work.path(), volumes, error);
  }
  for (const fs::path& cabinet : manifest.cabinets) {
    volumes.emplace_back();
    if (!ReadBytes(cabinet, volumes.back())) {
      error = "cannot read " + cabinet.string();
      return false;
    }
  }
  return true;
}

bool LoadContents(const fs::path& manifestPath, PackageContents& contents, std::string& error) {
  std::vector<uint8_t> text;
  if (!ReadBytes(manifestPath, text)) {
    error = "cannot read " + manifestPath.string();
    return false;
  }
  Manifest manifest;
  if (!ParseManifest(std::string(text.begin(), text.end()), manifestPath.parent_path(), manifest, error)) {
    return false;
  }
  contents.volume1Name = base::FromUtf8(manifest.volume1Name);
  contents.destination = base::FromUtf8(manifest.destination);
  contents.title = base::FromUtf8(manifest.title);
  contents.modelPatterns = Utf16Lines(manifest.modelPatterns);
  contents.devicePatterns = Utf16Lines(manifest.devicePatterns);
  for (size_t i = 0; i < contents.licenses.size(); ++i) {
    if (!ReadLicense(manifest.licenseFiles[i], contents.licenses[i])) {
      error = "cannot read " + manifest.licenseFiles[i].string();
      return false;
    }
  }
  if (!LoadVolumes(manifest, contents.volumes, error)) return false;
  error = CheckContents(contents);
  return error.empty();
}

}  // namespace

int RunMkPackage(std::span<const std::string> args, std::ostream& err) {
  if (args.size() != 3) {
    err << "usage: mkpackage <manifest.json> <unpacker program> <output>\n";
    return kExitUsage;
  }
  PackageContents contents;
  std::string error;
  if (!LoadContents(args[0], contents, error)) {
    err << "mkpackage: " << error << "\n";
    return kExitFailure;
  }
  std::vector<uint8_t> program;
  if (!ReadBytes(args[1], program)) {
    err << "mkpackage: cannot read " << args[1] << "\n";
    return kExitFailure;
  }
  AppendPackage(program, BuildPackage(contents));
  if (!WriteBytes(args[2], program)) {
    err << "mkpackage: cannot write " << args[2] << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace mkpackage
