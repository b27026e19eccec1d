#include "win32_wmi.h"

#include "win32_api.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <cwchar>

namespace platform::win32 {
namespace {

// Each enumeration step waits this long for the next instance.
constexpr LONG kNextInstanceTimeoutMs = 2000;

// Owns one reference to a COM interface.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  T** Receive() {
    Reset();
    return &pointer_;
  }
  void Reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  T* pointer_ = nullptr;
};

class Bstr {
 public:
  explicit Bstr(const std::u16string& text) : value_(SysAllocString(Wide(text))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return value_; }

 private:
  BSTR value_;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }
  bool IsText() const { return V_VT(&value_) == VT_BSTR && V_BSTR(&value_) != nullptr; }
  std::u16string Text() const { return FromWide(V_BSTR(&value_), SysStringLen(V_BSTR(&value_))); }

 private:
  VARIANT value_;
};

// Whether the non-system property names of `object` hold `name` exactly (case-sensitive; Get
// alone would ignore case).
HRESULT HasPropertyNamed(IWbemClassObject* object, const std::u16string& name, bool& found) {
  found = false;
  SAFEARRAY* names = nullptr;
  const HRESULT listed = object->GetNames(nullptr, WBEM_FLAG_NONSYSTEM_ONLY, nullptr, &names);
  if (FAILED(listed)) return listed;
  LONG lower = 0;
  LONG upper = -1;
  BSTR* items = nullptr;
  if (SUCCEEDED(SafeArrayGetLBound(names, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(names, 1, &upper)) &&
      SUCCEEDED(SafeArrayAccessData(names, reinterpret_cast<void**>(&items)))) {
    for (LONG i = 0; i <= upper - lower && !found; ++i) {
      found = items[i] != nullptr && std::wcscmp(items[i], Wide(name)) == 0;
    }
    SafeArrayUnaccessData(names);
  }
  SafeArrayDestroy(names);
  return S_OK;
}

// One instance: its relative path, the object at that path, then the exact property.
WmiInstanceProperty ReadInstance(IWbemServices* services, IWbemClassObject* instance, const std::u16string& propertyName) {
  WmiInstanceProperty reading;
  Variant relativePath;
  reading.result = instance->Get(L"__RELPATH", 0, relativePath.get(), nullptr, nullptr);
  if (FAILED(reading.result)) return reading;
  if (!relativePath.IsText()) {
    reading.result = kWbemENotFound;
    return reading;
  }
  ComRef<IWbemClassObject> object;
  reading.result = services->GetObject(V_BSTR(relativePath.get()), 0, nullptr, object.Receive(), nullptr);
  if (FAILED(reading.result)) return reading;
  bool found = false;
  reading.result = HasPropertyNamed(object.get(), propertyName, found);
  if (FAILED(reading.result)) return reading;
  if (!found) {
    reading.result = kWbemENotFound;
    return reading;
  }
  Variant value;
  reading.result = object->Get(Wide(propertyName), 0, value.get(), nullptr, nullptr);
  if (SUCCEEDED(reading.result)) {
    reading.result = S_OK;
    reading.isText = value.IsText();
    if (reading.isText) reading.text = value.Text();
  }
  return reading;
}

}  // namespace

HResult Win32Wmi::InitializeComApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(result)) ++apartments_;
  return result;
}

HResult Win32Wmi::InitializeComSecurity() {
  return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_IMP_LEVEL_IMPERSONATE,
                              nullptr, EOAC_NONE, nullptr);
}

void Win32Wmi::UninitializeCom() {
  if (apartments_ == 0) return;
  --apartments_;
  CoUninitialize();
}

HResult Win32Wmi::QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                        const std::u16string& propertyName,
                                        std::vector<WmiInstanceProperty>& instances) {
  instances.clear();
  ComRef<IWbemLocator> locator;
  HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(locator.Receive()));
  if (FAILED(result)) return result;
  const Bstr namespaceName(wmiNamespace);
  ComRef<IWbemServices> services;
  result = locator->ConnectServer(namespaceName.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                  services.Receive());
  if (FAILED(result)) return result;
  const Bstr classNameText(className);
  ComRef<IEnumWbemClassObject> enumerator;
  result = services->CreateInstanceEnum(classNameText.get(), 0, nullptr, enumerator.Receive());
  if (FAILED(result)) return result;
  for (;;) {
    ComRef<IWbemClassObject> instance;
    ULONG returned = 0;
    const HRESULT next = enumerator->Next(kNextInstanceTimeoutMs, 1, instance.Receive(), &returned);
    if (FAILED(next) || returned == 0) break;
    instances.push_back(ReadInstance(services.get(), instance.get(), propertyName));
  }
  return S_OK;
}

}  // namespace platform::win32
