#include "fake_system.h"

#include "base/format.h"

namespace fakes {

platform::Win32Error FakeSystem::Folder(const std::u16string& value, std::u16string& path) {
  if (folderError != 0) return folderError;
  path = value;
  return platform::kErrorSuccess;
}

platform::Win32Error FakeSystem::TempFolder(std::u16string& path) { return Folder(tempFolder, path); }
platform::Win32Error FakeSystem::CommonAppDataFolder(std::u16string& path) {
  return Folder(commonAppDataFolder, path);
}
platform::Win32Error FakeSystem::CurrentFolder(std::u16string& path) { return Folder(currentFolder, path); }
platform::Win32Error FakeSystem::ProgramPath(std::u16string& path) { return Folder(programPath, path); }

platform::Win32Error FakeSystem::ExpandEnvironment(const std::u16string& text, std::u16string& expanded) {
  expanded.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find(u'%', pos);
    const size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string::npos) break;
    const auto found = environment.find(text.substr(open + 1, close - open - 1));
    expanded += text.substr(pos, open - pos);
    if (found != environment.end()) {
      expanded += found->second;
      pos = close + 1;
    } else {
      expanded += u'%';
      pos = open + 1;
    }
  }
  expanded += text.substr(pos);
  return platform::kErrorSuccess;
}

std::u16string FakeSystem::MessageText(platform::Win32Error code) {
  const auto found = messages.find(code);
  if (found != messages.end()) return found->second;
  return base::Format(u"System error %u.\r\n", code);
}

}  // namespace fakes
