#include "win32_command_line.h"

#include "win32_api.h"

#include <shellapi.h>

namespace platform::win32 {

bool Win32CommandLineSplitter::Split(const std::u16string& commandLine, std::vector<std::u16string>& arguments) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(Wide(commandLine), &count);
  if (!argv) return false;
  arguments.clear();
  for (int i = 0; i < count; ++i) arguments.push_back(FromWide(argv[i]));
  LocalFree(argv);
  return true;
}

}  // namespace platform::win32
