#include "program_arguments.h"

#include <vector>

#include "unpacker/app/options.h"

namespace unpacker {

// The host's command line quotes each argument so that splitting it gives main's arguments back;
// a quote inside an argument (-f:"D:\fw") comes out escaped. Splitting it again and joining the
// arguments with blanks gives the text as the user typed it, which is what Windows hands over.
std::string ProgramArgumentText(platform::Platform& platform) {
  const std::u16string commandLine = platform.system->CommandLine();
  std::vector<std::u16string> arguments;
  if (!platform.commandLine->Split(commandLine, arguments) || arguments.size() < 2) {
    return NarrowArgumentText(commandLine);
  }
  std::u16string typed = u"program";
  for (size_t i = 1; i < arguments.size(); ++i) typed += u" " + arguments[i];
  return NarrowArgumentText(typed);
}

}  // namespace unpacker
