/*
 * Interprets batch text one line at a time. RunBatch splits on line feeds, trims each line so CR
 * LF endings work, drops a leading "@", comments and blank lines, then dispatches on the
 * lower-cased first word. Only echo, rem and exit are handled; echo may redirect to a file found
 * through the sandbox, and any other word sets the error level to 9009. The error level is
 * returned when the text runs out, while exit returns its own code at once and the remaining lines
 * are never read.
 */
#include "batch_interpreter.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "base/text.h"

namespace simulator::standins {
namespace {

constexpr uint32_t kNotRecognized = 9009;

// Strips whitespace at both ends, including the CR of a CR LF line. The unsigned char cast keeps
// isspace defined for bytes above 127.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The first word and what follows it.
std::pair<std::string, std::string_view> SplitCommand(std::string_view line) {
  // The word ends at whitespace or '.'. So "echo." splits into "echo" and ".", and "ECHO hi"
  // splits into "echo" and " hi".
  size_t end = 0;
  while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '.') ++end;
  return {Lower(line.substr(0, end)), line.substr(end)};
}

bool WriteToFile(std::string_view text, std::string_view target, bool append, const simulator::machine::Sandbox& sandbox) {
  simulator::machine::SandboxEntry entry;
  // The target is trimmed, which drops the blank after ">". Only the parent folder must exist in
  // the sandbox, not the file itself.
  if (sandbox.Locate(base::FromUtf8(Trim(target)), entry) != platform::kErrorSuccess || !entry.parentIsFolder) {
    return false;
  }
  std::ofstream file(entry.hostPath, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  // Each write ends with CR LF, and appending to a file that does not exist creates it.
  file << text << "\r\n";
  return static_cast<bool>(file);
}

// echo: the text after one separator, with "> file" / ">> file" redirection; cmd keeps the blank
// before ">" in the text, and so do we.
uint32_t Echo(std::string_view rest, const simulator::machine::Sandbox& sandbox, std::ostream& out) {
  // substr(1) drops the one separator after "echo". For "echo." it drops the dot and leaves an
  // empty line.
  std::string_view text = rest.empty() ? rest : rest.substr(1);
  // Switching echo on or off is accepted and ignored, since no echo state is kept.
  if (Lower(Trim(text)) == "off" || Lower(Trim(text)) == "on") return 0;
  // The first '>' splits text from target. For example, "echo b >> m.txt" gives the text "b " and,
  // after the two '>', the target " m.txt".
  const size_t redirect = text.find('>');
  if (redirect == std::string_view::npos) {
    out << text << "\n";
    return 0;
  }
  const bool append = text.substr(redirect).starts_with(">>");
  const std::string_view target = text.substr(redirect + (append ? 2 : 1));
  if (!WriteToFile(text.substr(0, redirect), target, append, sandbox)) {
    out << "The system cannot find the path specified.\n";
    return 1;
  }
  return 0;
}

uint32_t ExitCodeOf(std::string_view rest) {
  std::string_view arguments = Trim(rest);
  // An optional /b, in any case, comes before the number. strtoul gives 0 for a missing or
  // non-numeric code, so "exit /b" ends with 0.
  if (Lower(arguments.substr(0, 2)) == "/b") arguments = Trim(arguments.substr(2));
  return static_cast<uint32_t>(std::strtoul(std::string(arguments).c_str(), nullptr, 10));
}

}  // namespace

uint32_t RunBatch(std::string_view text, const simulator::machine::Sandbox& sandbox, std::ostream& out) {
  uint32_t errorLevel = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The last line needs no trailing line feed: after it, text becomes empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with('@')) line = Trim(line.substr(1));
    if (line.empty() || line.starts_with("::")) continue;
    const auto [command, rest] = SplitCommand(line);
    if (command == "rem") continue;
    // exit stops at once, so later lines never run and the current error level is discarded.
    if (command == "exit") return ExitCodeOf(rest);
    if (command == "echo") {
      // A failed redirect sets the level to 1. A successful echo keeps the previous level, so an
      // earlier 9009 survives it.
      errorLevel = Echo(rest, sandbox, out) != 0 ? 1 : errorLevel;
      continue;
    }
    out << "'" << command << "' is not recognized as an internal or external command,\n"
        << "operable program or batch file.\n";
    errorLevel = kNotRecognized;
  }
  return errorLevel;
}

}  // namespace simulator::standins
