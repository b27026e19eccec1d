#include "platform/host/host_system.h"

#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/host/system_messages.h"

namespace platform::host {
namespace {

thread_local Win32Error tLastError = kErrorSuccess;

LocalTime HostTime(bool utc, uint16_t* dayOfWeek = nullptr) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  if (utc) {
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  if (dayOfWeek != nullptr) *dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return LocalTime{static_cast<uint16_t>(parts.tm_year + 1900), static_cast<uint16_t>(parts.tm_mon + 1),
                   static_cast<uint16_t>(parts.tm_mday),         static_cast<uint16_t>(parts.tm_hour),
                   static_cast<uint16_t>(parts.tm_min),          static_cast<uint16_t>(parts.tm_sec),
                   static_cast<uint16_t>(milliseconds)};
}

}  // namespace

HostSystem::HostSystem(const simulator::machine::MachineProfile& profile, std::u16string commandLine)
    : folders_(profile.folders),
      environment_(profile.environment),
      fixedTime_(profile.localTime),
      commandLine_(std::move(commandLine)) {}

Win32Error HostSystem::TempFolder(std::u16string& path) {
  path = folders_.temp;
  return kErrorSuccess;
}

Win32Error HostSystem::CommonAppDataFolder(std::u16string& path) {
  path = folders_.commonAppData;
  return kErrorSuccess;
}

Win32Error HostSystem::CurrentFolder(std::u16string& path) {
  path = folders_.current;
  return kErrorSuccess;
}

Win32Error HostSystem::ExpandEnvironment(const std::u16string& text, std::u16string& expanded) {
  expanded = environment_.Expand(text);
  return kErrorSuccess;
}

Win32Error HostSystem::ProgramPath(std::u16string& path) {
  path = folders_.program;
  return kErrorSuccess;
}

std::u16string HostSystem::CommandLine() { return commandLine_; }

LocalTime HostSystem::Now() { return fixedTime_ ? *fixedTime_ : HostTime(false); }

LocalTime HostSystem::NowUtc(uint16_t& dayOfWeek) { return HostTime(true, &dayOfWeek); }

Win32Error HostSystem::PerformanceCounter(uint64_t& counter) {
  counter = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return 0;
}

void HostSystem::Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::u16string HostSystem::MessageText(Win32Error code) { return SystemMessageText(code); }

Win32Error HostSystem::LastError() { return tLastError; }

void HostSystem::SetLastError(Win32Error code) { tLastError = code; }

}  // namespace platform::host
