#include "unpacker/app/options.h"

namespace unpacker {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

size_t EndOfProgramName(std::u16string_view line) {
  if (!line.empty() && line.front() == u'"') {
    const size_t closing = line.find(u'"', 1);
    return closing == std::u16string_view::npos ? line.size() : closing + 1;
  }
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return end;
}

// Reads the quoted value that starts at `text[open]` (the opening quote); false when no closing
// quote follows within the characters the buffer can take.
bool ReadQuotedValue(std::string_view text, size_t open, std::u16string& value) {
  const std::string_view rest = text.substr(open + 1, kMaxOverrideChars + 1);
  const size_t closing = rest.find('"');
  if (closing == std::string_view::npos) return false;
  value.clear();
  for (char c : rest.substr(0, closing)) value += static_cast<char16_t>(static_cast<unsigned char>(c));
  if (!value.empty() && value.back() == u'\\') value.pop_back();
  return true;
}

}  // namespace

std::string NarrowArgumentText(std::u16string_view commandLine) {
  size_t start = EndOfProgramName(commandLine);
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  std::string narrow;
  for (char16_t c : commandLine.substr(start)) narrow += c <= 0xFF ? static_cast<char>(c) : '?';
  return narrow;
}

void ApplyOptions(std::string_view argumentText, UnpackerState& state) {
  if (argumentText.find("-a KVLD_NOCHECK") != std::string_view::npos) state.machineCheckEnabled = false;
  if (argumentText.find("-silent") != std::string_view::npos) {
    state.silent = true;
    state.machineCheckEnabled = false;
  }
  if (argumentText.find("-batch") != std::string_view::npos) {
    state.silent = true;
    state.batch = true;
  }
  const size_t option = argumentText.find("-f:\"");
  if (option != std::string_view::npos) {
    std::u16string value;
    if (ReadQuotedValue(argumentText, option + 3, value)) state.folderOverride = value;
  }
}

std::u16string DestinationWithOverride(const std::u16string& folderOverride, const std::u16string& defaultFolder) {
  if (folderOverride.empty()) return defaultFolder;
  std::u16string destination = folderOverride;
  const size_t lastBackslash = defaultFolder.rfind(u'\\');
  if (lastBackslash != std::u16string::npos) {
    const std::u16string_view leaf = std::u16string_view(defaultFolder).substr(lastBackslash);
    if (leaf.size() + destination.size() < kMaxOverrideChars) destination += leaf;
  }
  return destination;
}

}  // namespace unpacker
