#include "program_arguments.h"

#include "unpacker/app/options.h"

namespace unpacker {

std::string ProgramArgumentText(platform::Platform& platform) {
  return NarrowArgumentText(platform.system->CommandLine());
}

}  // namespace unpacker
