/*
 * Builds and resolves UTF-16 paths capped at kMaxPathUnits, and creates shared folders and files
 * that are opened to everyone; the log uses these to set up its file under the common application
 * data folder.
 */
#include "romwright/core/folders.h"

#include <memory>

namespace romwright {
namespace {

// A drive ("C:...") or a root ("\...", which includes "\\server\share") makes a path absolute.
bool IsRelativePath(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return false;
  // An empty path counts as relative.
  return path.empty() || (path[0] != u'\\' && path[0] != u'/');
}

std::u16string FolderOf(const std::u16string& file) {
  const size_t slash = file.find_last_of(u"\\/");
  // A bare file name with no separator has no folder, so the result is empty.
  return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash);
}

}  // namespace

bool AppendPathComponent(std::u16string& path, std::u16string_view name) {
  // Works on a copy, so a join that would reach kMaxPathUnits leaves path unchanged; leading
  // backslashes of name are dropped, so "C:\a" plus "\b" gives "C:\a\b".
  std::u16string joined = path;
  if (!joined.empty() && joined.back() != u'\\') joined += u'\\';
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  joined += name;
  if (joined.size() >= kMaxPathUnits) return false;
  path = std::move(joined);
  return true;
}

void ApplyAccessRule(platform::FileSystem& files, const std::u16string& path) {
  platform::OpenOptions options;
  options.access = platform::kAccessRead | platform::kAccessWrite;
  options.share = platform::kShareRead;
  options.disposition = platform::Disposition::OpenAlways;
  std::unique_ptr<platform::File> file;
  // OpenAlways creates a missing file; access is granted even when the open fails.
  if (files.Open(path, options, file) == platform::kErrorSuccess && file) file->Close();
  files.GrantEveryoneFullAccess(path);
}

bool AppendSharedFolder(platform::FileSystem& files, std::u16string& path, std::u16string_view name) {
  if (!AppendPathComponent(path, name)) return false;
  files.CreateFolder(path);  // already there is fine; a real failure shows at the next open
  ApplyAccessRule(files, path);
  return true;
}

std::u16string ResolveProgramRelativePath(platform::System& system, const std::u16string& path) {
  std::u16string expanded;
  if (system.ExpandEnvironment(path, expanded) != platform::kErrorSuccess) expanded = path;
  if (expanded.size() >= kMaxPathUnits) expanded.resize(kMaxPathUnits - 1);
  if (!IsRelativePath(expanded)) return expanded;

  std::u16string programPath;
  if (system.ProgramPath(programPath) != platform::kErrorSuccess) return expanded;
  std::u16string resolved = FolderOf(programPath);
  // Relative paths join the program's folder: "log.txt" with program "C:\p\tool.exe" becomes
  // "C:\p\log.txt". A join that runs too long falls back to the unresolved text.
  if (!AppendPathComponent(resolved, expanded)) return expanded;
  return resolved;
}

}  // namespace romwright
