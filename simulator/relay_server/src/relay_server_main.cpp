// relay_server: the simulated firmware-service driver and BIOS of a machine profile (merged over
// the default machine, as the host programs load it), served to
// the stand-in driver's relay under Wine over TCP on the loopback interface.
//
//   relay_server --profile <machine.json> --port-file <file> [--sandbox <folder>] [--lifetime <s>]
//       listens on 127.0.0.1 at a port the system chooses, writes it (decimal, one line) to the
//       port file once it accepts connections, and serves until it is killed or the lifetime
//       (default 600 s) ends, so that a harness that died cannot leave it behind.
//   relay_server --describe --profile <machine.json>
//       prints the discovery facts the installer needs (see discovery_facts.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "discovery_facts.h"
#include "relay_service.h"
#include "served_machine.h"
#include "tcp_server.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  bool describe = false;
  fs::path profile;
  fs::path portFile;
  fs::path sandbox;
  unsigned lifetimeSeconds = 600;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--describe") {
      options.describe = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (option == "--profile") {
      options.profile = value;
    } else if (option == "--port-file") {
      options.portFile = value;
    } else if (option == "--sandbox") {
      options.sandbox = value;
    } else if (option == "--lifetime") {
      char* end = nullptr;
      const unsigned long seconds = std::strtoul(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || seconds == 0 || seconds > 86400) return false;
      options.lifetimeSeconds = static_cast<unsigned>(seconds);
    } else {
      return false;
    }
  }
  return !options.profile.empty() && (options.describe || !options.portFile.empty());
}

// Written beside and renamed, so that a reader never sees half a number.
bool WritePortFile(const fs::path& file, uint16_t port) {
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream stream(partial, std::ios::trunc);
    stream << port << '\n';
    if (!stream.flush()) return false;
  }
  std::error_code error;
  fs::rename(partial, file, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: relay_server --profile <machine.json> --port-file <file> [--sandbox <folder>] "
                 "[--lifetime <seconds>]\n"
                 "       relay_server --describe --profile <machine.json>\n");
    return 2;
  }
  // The BIOS answers the misc functions; a test's scripted misc function replaces its handler.
  const fs::path sandbox = options.sandbox.empty() ? options.portFile.parent_path() : options.sandbox;
  std::unique_ptr<simulator::SimulatedMachine> machine;
  std::string error;
  if (!simulator::relay::LoadServedMachine(options.profile, sandbox, machine, error)) {
    std::fprintf(stderr, "relay_server: %s\n", error.c_str());
    return 1;
  }
  if (options.describe) {
    std::fputs(simulator::relay::DescribeDiscovery(machine->driver().description()).c_str(), stdout);
    return 0;
  }

  simulator::relay::RelayService service(machine->driver());
  simulator::relay::TcpServer server;
  if (!server.Listen(error)) {
    std::fprintf(stderr, "relay_server: %s\n", error.c_str());
    return 1;
  }
  if (!WritePortFile(options.portFile, server.port())) {
    std::fprintf(stderr, "relay_server: cannot write %s\n", options.portFile.string().c_str());
    return 1;
  }
  // SIGALRM's default action ends the process, wherever it stands.
  alarm(options.lifetimeSeconds);
  server.Serve([&service](std::span<const uint8_t> request) { return service.Answer(request); });
  return 0;
}
