#include "platform/host/host_os_version.h"

namespace platform::host {
namespace {

// PROCESSOR_ARCHITECTURE_INTEL and PROCESSOR_ARCHITECTURE_AMD64.
constexpr uint16_t kArchitectureX86 = 0;
constexpr uint16_t kArchitectureX64 = 9;

}  // namespace

bool HostOsVersion::NativeProcessorArchitecture(uint16_t& architecture) {
  architecture = facts_.processor == simulator::machine::Processor::X86 ? kArchitectureX86 : kArchitectureX64;
  return true;
}

bool HostOsVersion::VersionEx(bool extended, OsVersionRecord& record) {
  record = OsVersionRecord{facts_.major, facts_.minor, facts_.build, kVerPlatformWin32Nt,
                           extended ? static_cast<uint16_t>(facts_.servicePackMajor) : uint16_t{0}};
  return true;
}

Win32Error HostOsVersion::SystemFolder(std::u16string& path) {
  path = systemFolder_;
  return kErrorSuccess;
}

}  // namespace platform::host
