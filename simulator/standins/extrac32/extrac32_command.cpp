/*
 * Turns extrac32 arguments into an Extrac32Command in one pass. Options start with '/', are
 * compared upper-cased and may appear anywhere. The first non-option argument is the cabinet and
 * the rest are file names.
 */
#include "extrac32_command.h"

#include <cctype>

namespace simulator::extrac32 {
namespace {

std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

bool ParseExtrac32Command(const std::vector<std::string>& arguments, Extrac32Command& command, std::string& error) {
  // Resetting first means a reused command keeps nothing from an earlier parse, even when this
  // parse fails.
  command = Extrac32Command{};
  bool haveCabinet = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with('/')) {
      if (haveCabinet) {
        command.fileNames.push_back(argument);
      } else {
        command.cabinet = argument;
        haveCabinet = true;
      }
      continue;
    }
    const std::string option = Upper(argument.substr(1));
    if (option == "Y") {
      command.overwrite = true;
    } else if (option == "A") {
      command.allCabinets = true;
    } else if (option == "E") {
      command.extractAll = true;
    } else if (option == "D") {
      command.listOnly = true;
    } else if (option == "L" && i + 1 < arguments.size()) {
      command.destination = arguments[++i];
    } else {
      error = "bad option " + argument;
      return false;
    }
  }
  // A line of options only, for example {"/y"}, ends here.
  if (!haveCabinet) error = "no cabinet named";
  return haveCabinet;
}

}  // namespace simulator::extrac32
