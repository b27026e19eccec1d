#include "mkpackage/manifest.h"

#include <nlohmann/json.hpp>

namespace mkpackage {

namespace {

using nlohmann::json;

std::filesystem::path Anchored(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path path(name);
  return path.is_absolute() ? path : folder / path;
}

std::vector<std::filesystem::path> Paths(const json& list, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  for (const json& name : list) paths.push_back(Anchored(folder, name.get<std::string>()));
  return paths;
}

// Throws nlohmann's exceptions on missing keys and wrong types; the caller turns them into text.
void Fill(const json& doc, const std::filesystem::path& folder, Manifest& m) {
  m.volume1Name = doc.at("volume1_name").get<std::string>();
  m.destination = doc.at("destination").get<std::string>();
  m.title = doc.at("title").get<std::string>();
  m.modelPatterns = doc.value("model_patterns", std::vector<std::string>{});
  m.devicePatterns = doc.value("device_patterns", std::vector<std::string>{});
  const json& licenses = doc.at("licenses");
  m.licenseFiles = {Anchored(folder, licenses.at("english").get<std::string>()),
                    Anchored(folder, licenses.at("japanese").get<std::string>()),
                    Anchored(folder, licenses.at("french").get<std::string>())};
  m.files = Paths(doc.value("files", json::array()), folder);
  m.cabinets = Paths(doc.value("cabinets", json::array()), folder);
  m.volumeCount = doc.value("volumes", 1);
  m.compress = doc.value("compress", true);
}

}  // namespace

bool ParseManifest(const std::string& text, const std::filesystem::path& folder, Manifest& manifest,
                   std::string& error) {
  try {
    Fill(json::parse(text), folder, manifest);
  } catch (const json::exception& e) {
    error = std::string("manifest: ") + e.what();
    return false;
  }
  if (manifest.files.empty() == manifest.cabinets.empty()) {
    error = "manifest: give either \"files\" or \"cabinets\"";
    return false;
  }
  if (!manifest.files.empty() && (manifest.volumeCount < 1 || static_cast<size_t>(manifest.volumeCount) > manifest.files.size())) {
    error = "manifest: \"volumes\" must be between 1 and the number of files";
    return false;
  }
  return true;
}

}  // namespace mkpackage
