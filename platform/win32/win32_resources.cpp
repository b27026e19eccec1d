#include "win32_resources.h"

#include "win32_api.h"

namespace platform::win32 {
namespace {

class Win32ResourceModule final : public ResourceModule {
 public:
  // `owned`: loaded as a data file by us, so freed with the object.
  Win32ResourceModule(HMODULE module, bool owned) : module_(module), owned_(owned) {}
  ~Win32ResourceModule() override {
    if (owned_) FreeLibrary(module_);
  }
  Win32ResourceModule(const Win32ResourceModule&) = delete;
  Win32ResourceModule& operator=(const Win32ResourceModule&) = delete;

  Win32Error FindRcData(uint16_t id, std::span<const uint8_t>& data, ResourceStep& failedStep) override {
    const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return Failed(ResourceStep::Find, failedStep);
    const HGLOBAL loaded = LoadResource(module_, found);
    if (!loaded) return Failed(ResourceStep::Load, failedStep);
    const void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(module_, found);
    if (!bytes || size == 0) return Failed(ResourceStep::Lock, failedStep);
    data = std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size);
    return kErrorSuccess;
  }

 private:
  // An empty resource fails without the system setting an error; the caller still needs a code
  // that is not success, so it gets the one Windows uses for resource data that is not there.
  static Win32Error Failed(ResourceStep step, ResourceStep& failedStep) {
    const Win32Error error = GetLastError();
    failedStep = step;
    return error != kErrorSuccess ? error : kErrorResourceDataNotFound;
  }

  HMODULE module_;
  bool owned_;
};

}  // namespace

Win32Error Win32Resources::OpenModule(const std::u16string& file, std::unique_ptr<ResourceModule>& module) {
  const bool ownFile = file.empty();
  const HMODULE handle =
      ownFile ? GetModuleHandleW(nullptr) : LoadLibraryExW(Wide(file), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!handle) return GetLastError();
  module = std::make_unique<Win32ResourceModule>(handle, !ownFile);
  return kErrorSuccess;
}

std::u16string Win32Resources::LoadString(uint32_t id) {
  // With a buffer size of 0 LoadStringW hands out a pointer into the resource itself, so no text
  // is ever cut to a buffer.
  const wchar_t* text = nullptr;
  const int length =
      LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || !text) return std::u16string();
  return FromWide(text, static_cast<size_t>(length));
}

}  // namespace platform::win32
