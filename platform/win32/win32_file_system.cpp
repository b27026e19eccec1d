#include "win32_file_system.h"

#include "win32_api.h"

#include <aclapi.h>

#include "win32_file.h"

namespace platform::win32 {
namespace {

DWORD DesiredAccess(uint32_t access) {
  DWORD result = 0;
  if (access & kAccessRead) result |= GENERIC_READ;
  if (access & kAccessWrite) result |= GENERIC_WRITE;
  return result;
}

DWORD ShareMode(uint32_t share) {
  DWORD result = 0;
  if (share & kShareRead) result |= FILE_SHARE_READ;
  if (share & kShareWrite) result |= FILE_SHARE_WRITE;
  if (share & kShareDelete) result |= FILE_SHARE_DELETE;
  return result;
}

DWORD FlagsAndAttributes(const OpenOptions& options) {
  DWORD result = FILE_ATTRIBUTE_NORMAL;
  if (options.writeThrough) result |= FILE_FLAG_WRITE_THROUGH;
  if (options.randomAccess) result |= FILE_FLAG_RANDOM_ACCESS;
  return result;
}

constexpr DWORD kAllFileAccess = 0x1F01FF;  // FILE_ALL_ACCESS

}  // namespace

// The Disposition values are CreateFileW's own (CREATE_NEW .. TRUNCATE_EXISTING).
static_assert(static_cast<DWORD>(Disposition::CreateNew) == CREATE_NEW);
static_assert(static_cast<DWORD>(Disposition::TruncateExisting) == TRUNCATE_EXISTING);
static_assert(kAllFileAccess == FILE_ALL_ACCESS);

Win32Error Win32FileSystem::Open(const std::u16string& path, const OpenOptions& options,
                                 std::unique_ptr<File>& file) {
  const HANDLE handle =
      CreateFileW(Wide(path), DesiredAccess(options.access), ShareMode(options.share), nullptr,
                  static_cast<DWORD>(options.disposition), FlagsAndAttributes(options), nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  file = std::make_unique<Win32File>(handle);
  return kErrorSuccess;
}

Win32Error Win32FileSystem::Delete(const std::u16string& path) {
  return DeleteFileW(Wide(path)) ? kErrorSuccess : GetLastError();
}

Win32Error Win32FileSystem::CreateFolder(const std::u16string& path) {
  return CreateDirectoryW(Wide(path), nullptr) ? kErrorSuccess : GetLastError();
}

bool Win32FileSystem::Exists(const std::u16string& path) {
  return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

Win32Error Win32FileSystem::GrantEveryoneFullAccess(const std::u16string& path) {
  SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return GetLastError();
  }
  EXPLICIT_ACCESSW entry{};
  entry.grfAccessPermissions = kAllFileAccess;
  entry.grfAccessMode = SET_ACCESS;
  entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);

  PACL acl = nullptr;
  Win32Error error = SetEntriesInAclW(1, &entry, nullptr, &acl);
  if (error == ERROR_SUCCESS) {
    std::u16string mutablePath = path;  // SetNamedSecurityInfoW takes a non-const name
    error = SetNamedSecurityInfoW(Wide(mutablePath.data()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, acl, nullptr);
    LocalFree(acl);
  }
  FreeSid(everyone);
  return error;
}

}  // namespace platform::win32
