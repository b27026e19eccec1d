// A ROM file of any content through the whole run: the update program on the default machine,
// with UseExternalRom=1 and the input as its ROM file, ends with a known exit code whatever the
// bytes are: no crash, no exception, no endless loop, and no update requested for a file the
// program refused.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/command_line_rules.h"
#include "platform/host/machine_ports.h"
#include "romwright/app/romwright_run.h"
#include "romwright/core/error_codes.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder for the process: the settings file and the machine's sandbox.
const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("romwright-rom-file-fuzz-" + std::to_string(getpid()));
    fs::create_directories(made);
    std::ofstream(made / "settings.ini", std::ios::binary)
        << "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\nUseExternalRom=1\r\n";
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scratch(), ignored);
    });
    return made;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path sandbox = Scratch() / "sandbox";
  std::error_code ignored;
  fs::remove_all(sandbox, ignored);
  const std::string profileText = R"({"sandbox": ")" + sandbox.string() +
                                  R"(", "localTime": "2024-03-05T07:08:09", "payloads": {"3000": ")" +
                                  (Scratch() / "settings.ini").string() + R"("}})";
  std::unique_ptr<simulator::SimulatedMachine> machine;
  std::string error;
  if (!simulator::SimulatedMachine::FromProfileText(profileText, Scratch(), machine, error)) {
    std::fprintf(stderr, "rom_file_run: the machine cannot be built: %s\n", error.c_str());
    std::abort();  // the machine itself does not depend on the input
  }
  const fs::path romFile = sandbox / "C" / "Korvelant" / "Romwright" / "image.rom";
  fs::create_directories(romFile.parent_path());
  std::ofstream(romFile, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  const std::u16string commandLine = platform::common::JoinCommandLine(
      {machine->profile().folders.program, u"SetExitCode=1", u"UiMode=2", u"NoShutdownInTool=1", u"image.rom"});
  platform::host::MachinePorts host(*machine, commandLine, false);
  uint32_t exitCode = 0;
  {
    romwright::CRomwrightRun run(romwright::RomwrightPortsOf(host.platform()), {[](uint32_t) {}, nullptr});
    exitCode = run.Run();
  }
  if (exitCode != 0 && romwright::FindErrorCode(exitCode) == nullptr) std::abort();
  const bool requested = fs::exists(sandbox / ".firmware" / "pending.json");
  if (exitCode != 0 && requested) std::abort();
  return 0;
}
