// Driver discovery: the capsule driver's interface class first, then the session driver's.
#include "misccommon/misc_common.h"

#include <algorithm>

namespace MiscCommon {
namespace {

constexpr std::u16string_view kSetupDiGetClassDevsFailed =
    u"MiscCommon::CMiscCommon::OpenDriver: SetupDiGetClassDevs failed.";
constexpr std::u16string_view kSetupDiEnumDeviceInterfacesFailed =
    u"MiscCommon::CMiscCommon::OpenDriver: SetupDiEnumDeviceInterfaces failed.";
constexpr std::u16string_view kDetailFirstFailed =
    u"MiscCommon::CMiscCommon::OpenDriver: SetupDiGetDeviceInterfaceDetail (First time) failed.";
constexpr std::u16string_view kDetailSecondFailed =
    u"MiscCommon::CMiscCommon::OpenDriver: SetupDiGetDeviceInterfaceDetail (Second time) failed.";
constexpr std::u16string_view kOpenDevRegKeyFailed = u"MiscCommon::CMiscCommon::OpenDriver: SetupDiOpenDevRegKey failed.";
constexpr std::u16string_view kRegQueryValueExFailed = u"MiscCommon::CMiscCommon::OpenDriver: RegQueryValueEx failed.";
constexpr std::u16string_view kCreateFileFailed = u"MiscCommon::CMiscCommon::OpenDriver: CreateFile failed.";

struct InterfaceClass {
  const base::Guid* guid;
  DriverKind kind;
};
constexpr InterfaceClass kInterfaceClasses[] = {{&kCapsuleDriverInterface, DriverKind::Capsule},
                                                {&kSessionDriverInterface, DriverKind::Session}};

// One "%d" of swscanf: blanks, an optional sign, digits. False when no digit follows.
bool ScanInt(std::u16string_view text, size_t& at, int32_t& value) {
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  if (at >= text.size() || text[at] < u'0' || text[at] > u'9') return false;
  uint32_t magnitude = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') magnitude = magnitude * 10u + (text[at++] - u'0');
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

}  // namespace

bool DriverVersion::AtLeast(int32_t wantMajor, int32_t wantMinor, int32_t wantBuild, int32_t wantRevision) const {
  if (major != wantMajor) return major > wantMajor;
  if (minor != wantMinor) return minor > wantMinor;
  if (build != wantBuild) return build > wantBuild;
  return revision >= wantRevision;
}

DriverVersion ParseDriverVersion(std::u16string_view text) {
  DriverVersion version;
  int32_t* fields[] = {&version.major, &version.minor, &version.build, &version.revision};
  size_t at = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != u'.') break;
      ++at;
    }
    if (!ScanInt(text, at, *fields[i])) break;
  }
  return version;
}

uint32_t CMiscCommon::FindInterface(std::unique_ptr<platform::DeviceInterfaceSet>& set) {
  for (const InterfaceClass& candidate : kInterfaceClasses) {
    set.reset();
    if (const platform::Win32Error error = devices_.GetClassDevices(*candidate.guid, set); error != 0 || !set) {
      SetLastError(error);
      SetMessage(kSetupDiGetClassDevsFailed);
      continue;
    }
    if (const platform::Win32Error error = set->EnumInterface(0); error != 0) {
      set.reset();  // before the error is kept: destroying the list resets the thread's last error
      SetLastError(error);
      SetMessage(kSetupDiEnumDeviceInterfacesFailed);
      continue;
    }
    kind_ = candidate.kind;
    return MISC_SUCCESS;
  }
  return MISC_ERROR_UNAVAILABLE;
}

uint32_t CMiscCommon::ReadDriverVersion(platform::DeviceInterfaceSet& set) {
  // The 256-character array takes a byte count of 256, as the registry read is sized.
  versionText_ = std::make_unique<std::array<char16_t, kVersionCapacity>>();
  versionText_->fill(0);
  std::u16string value;
  bool openFailed = false;
  if (const platform::Win32Error error = set.ReadDriverKeyString(u"DriverVersion", kVersionCapacity, value, openFailed);
      error != 0) {
    versionText_.reset();
    SetLastError(error);
    return Fail(openFailed ? kOpenDevRegKeyFailed : kRegQueryValueExFailed, MISC_ERROR_DEVICE_IO);
  }
  const size_t units = std::min(value.size(), static_cast<size_t>(kVersionCapacity - 1));
  std::copy_n(value.begin(), units, versionText_->begin());
  version_ = ParseDriverVersion(std::u16string_view(versionText_->data(), units));
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::LocateDevice(platform::DeviceInterfaceSet& set, std::u16string& devicePath) {
  uint32_t requiredBytes = 0;
  if (const platform::Win32Error error = set.QueryInterfaceDetailSize(requiredBytes);
      error != platform::kErrorInsufficientBuffer) {
    SetLastError(error);
    return Fail(kDetailFirstFailed, MISC_ERROR_DEVICE_IO);
  }
  if (const platform::Win32Error error = set.InterfaceDetail(requiredBytes, devicePath); error != 0) {
    SetLastError(error);
    return Fail(kDetailSecondFailed, MISC_ERROR_DEVICE_IO);
  }
  if (!versionText_) return ReadDriverVersion(set);
  return MISC_SUCCESS;
}

uint32_t CMiscCommon::OpenDriver() {
  std::unique_ptr<platform::DeviceInterfaceSet> set;
  if (FindInterface(set) != MISC_SUCCESS) return MISC_ERROR_UNAVAILABLE;
  std::u16string devicePath;
  const uint32_t located = LocateDevice(*set, devicePath);
  // Destroying the interface list resets the thread's last error (SetupDiDestroyDeviceInfoList
  // does on success), so a failure's error is kept across it for the caller.
  const platform::Win32Error keptError = system_.LastError();
  set.reset();
  if (located != MISC_SUCCESS) {
    SetLastError(keptError);
    return located;
  }

  std::unique_ptr<platform::Device> device;
  if (const platform::Win32Error error = devices_.OpenDevice(devicePath, device); error != 0 || !device) {
    SetLastError(error);
    return Fail(kCreateFileFailed, MISC_ERROR_OPEN_FAILED);
  }
  device_ = std::move(device);
  ClearMessage();
  return MISC_SUCCESS;
}

}  // namespace MiscCommon
