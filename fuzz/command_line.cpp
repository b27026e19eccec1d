// The command-line splitting rules on any UTF-16 line, and their inverse: a line joined from
// arguments splits back into them. The arguments come from the input: its first code unit is the
// separator of the rest. A command line ends at its first NUL (it is a C string to the system),
// so arguments with a NUL cannot round-trip and are left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_text.h"
#include "platform/common/command_line_rules.h"

namespace {

using platform::common::JoinCommandLine;
using platform::common::SplitCommandLineLikeWindows;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::u16string> SplitAt(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  for (size_t end = text.find(separator); end != std::u16string_view::npos; end = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// JoinCommandLine's documented limit: a program name that must be quoted cannot hold a quote.
bool ProgramNameRepresentable(std::u16string_view name) {
  const bool needsQuotes =
      name.empty() || name.front() == u'"' || name.find_first_of(u" \t") != std::u16string_view::npos;
  return !needsQuotes || name.find(u'"') == std::u16string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = fuzz::Utf16FromBytes(data, size);

  const std::vector<std::u16string> split = SplitCommandLineLikeWindows(text, u"C:\\program.exe");
  Require(!split.empty());
  if (text.empty()) Require(split == std::vector<std::u16string>{u"C:\\program.exe"});

  if (text.empty()) return 0;
  std::vector<std::u16string> arguments = SplitAt(std::u16string_view(text).substr(1), text[0]);
  std::erase_if(arguments, [](const std::u16string& argument) { return argument.find(u'\0') != std::u16string::npos; });
  if (arguments.empty()) return 0;
  if (!ProgramNameRepresentable(arguments.front())) return 0;
  Require(SplitCommandLineLikeWindows(JoinCommandLine(arguments), u"C:\\program.exe") == arguments);
  return 0;
}
