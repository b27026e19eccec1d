#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "cng_known_answers.h"
#include "win32_api.h"
#include "win32_cng.h"
#include "win32_devices.h"

#include <setupapi.h>

namespace platform::win32 {
namespace {

using cng_test::Hex;

TEST(Win32Cng, RandomFillsEachRequestWithFreshBytes) {
  Win32Cng cng;
  std::vector<uint8_t> first(32), second(32);
  ASSERT_EQ(cng.GenerateRandom(first), kStatusSuccess);
  ASSERT_EQ(cng.GenerateRandom(second), kStatusSuccess);
  EXPECT_NE(first, second);
  EXPECT_NE(first, std::vector<uint8_t>(32));
}

// The host backend's known answers: CNG and OpenSSL give the same bytes.
TEST(Win32Cng, AesMatchesTheKnownAnswersInEitherChainingMode) {
  Win32Cng cng;
  for (const AesChaining chaining : {AesChaining::ProviderDefault, AesChaining::Cbc}) {
    for (const auto& c : cng_test::kAesCbcCases) {
      SCOPED_TRACE(c.name);
      const std::vector<uint8_t> key = Hex(c.key), iv = Hex(c.iv), plain = Hex(c.plain), cipher = Hex(c.cipher);
      std::vector<uint8_t> sized, encrypted, decrypted;
      ASSERT_EQ(cng.AesEncrypt(chaining, key, iv, c.padding, plain, sized, true), kStatusSuccess);
      EXPECT_EQ(sized.size(), cipher.size());
      ASSERT_EQ(cng.AesEncrypt(chaining, key, iv, c.padding, plain, encrypted), kStatusSuccess);
      EXPECT_EQ(encrypted, cipher);
      ASSERT_EQ(cng.AesDecrypt(chaining, key, iv, c.padding, cipher, decrypted), kStatusSuccess);
      EXPECT_EQ(decrypted, plain);
    }
  }
}

TEST(Win32Cng, UnpaddedPartialBlockFailsWithInvalidBufferSize) {
  Win32Cng cng;
  const std::vector<uint8_t> key(32), iv(16), partial(20);
  std::vector<uint8_t> output;
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, false, partial, output), kStatusInvalidBufferSize);
  EXPECT_EQ(cng.AesEncrypt(AesChaining::Cbc, key, iv, false, partial, output, true), kStatusInvalidBufferSize);
  EXPECT_EQ(cng.AesDecrypt(AesChaining::Cbc, key, iv, false, partial, output), kStatusInvalidBufferSize);
}

TEST(Win32Cng, AesPropertiesAreThoseOfThePrimitiveProvider) {
  Win32Cng cng;
  for (const AesChaining chaining : {AesChaining::ProviderDefault, AesChaining::Cbc}) {
    uint32_t blockLength = 0, maxKeyBits = 0;
    ASSERT_EQ(cng.AesProperties(chaining, blockLength, maxKeyBits), kStatusSuccess);
    EXPECT_EQ(blockLength, 16u);
    EXPECT_EQ(maxKeyBits, 256u);
  }
}

// Wine may lack ECDH on P-521: then both operations must fail with a status and leave the
// outputs alone. Where it works, the blobs have CNG's layout and the known answer holds.
TEST(Win32Cng, EcdhP521FailsCleanlyOrAgreesWithTheKnownAnswer) {
  Win32Cng cng;
  std::vector<uint8_t> publicA, privateA;
  const NtStatus generated = cng.GenerateEcdhP521KeyPair(publicA, privateA);
  std::vector<uint8_t> known;
  const NtStatus derived = cng.DeriveSharedSecretSha512(cng_test::PrivateBlobA(), cng_test::PublicBlobB(), known);
  std::printf("ECDH P-521 here: generate 0x%08X, derive 0x%08X\n", static_cast<unsigned>(generated),
              static_cast<unsigned>(derived));

  if (generated < 0) {
    EXPECT_TRUE(publicA.empty());
    EXPECT_TRUE(privateA.empty());
  } else {
    ASSERT_EQ(publicA.size(), 8u + 2 * 66);
    ASSERT_EQ(privateA.size(), 8u + 3 * 66);
    EXPECT_EQ(std::vector<uint8_t>(publicA.begin(), publicA.begin() + 8), Hex("45434b3542000000"));
    std::vector<uint8_t> publicB, privateB, fromA, fromB;
    ASSERT_EQ(cng.GenerateEcdhP521KeyPair(publicB, privateB), kStatusSuccess);
    ASSERT_EQ(cng.DeriveSharedSecretSha512(privateA, publicB, fromA), kStatusSuccess);
    ASSERT_EQ(cng.DeriveSharedSecretSha512(privateB, publicA, fromB), kStatusSuccess);
    EXPECT_EQ(fromA.size(), 64u);
    EXPECT_EQ(fromA, fromB);
  }
  if (derived < 0) {
    EXPECT_TRUE(known.empty());
  } else {
    EXPECT_EQ(known, Hex(cng_test::kAgreedSecretSha512));
  }
}

// A root-enumerated device with an interface of a test-only class and a "DriverVersion" in its
// driver key, removed again at the end. Wine counts an interface as present (DIGCF_PRESENT) when
// its "Control" key has Linked = 1, which a driver's IoSetDeviceInterfaceState would set.
class RegisteredTestInterface {
 public:
  static constexpr GUID kSetupClass = {0x1d6a9c2e, 0x4b1f, 0x4c3a, {0x9e, 0x21, 0x5a, 0x7b, 0x0c, 0x33, 0x44, 0x51}};
  static constexpr GUID kInterfaceClass = {0x1d6a9c2f, 0x4b1f, 0x4c3a, {0x9e, 0x21, 0x5a, 0x7b, 0x0c, 0x33, 0x44, 0x52}};
  static constexpr base::Guid kInterfaceClassBytes =
      base::MakeGuid(0x1d6a9c2f, 0x4b1f, 0x4c3a, {0x9e, 0x21, 0x5a, 0x7b, 0x0c, 0x33, 0x44, 0x52});

  RegisteredTestInterface() : set_(SetupDiCreateDeviceInfoList(&kSetupClass, nullptr)) {
    device_.cbSize = sizeof(device_);
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof(interfaceData);
    ready_ = set_ != INVALID_HANDLE_VALUE &&
             SetupDiCreateDeviceInfoW(set_, L"ROMWRIGHT_TEST", &kSetupClass, nullptr, nullptr, DICD_GENERATE_ID,
                                      &device_) &&
             SetupDiRegisterDeviceInfo(set_, &device_, 0, nullptr, nullptr, nullptr) &&
             SetupDiCreateDeviceInterfaceW(set_, &device_, &kInterfaceClass, nullptr, 0, &interfaceData) &&
             WriteDriverVersion() && MarkLinked(interfaceData);
  }
  ~RegisteredTestInterface() {
    if (set_ == INVALID_HANDLE_VALUE) return;
    SetupDiRemoveDevice(set_, &device_);
    SetupDiDestroyDeviceInfoList(set_);
  }
  RegisteredTestInterface(const RegisteredTestInterface&) = delete;
  RegisteredTestInterface& operator=(const RegisteredTestInterface&) = delete;

  bool ready() const { return ready_; }

 private:
  bool WriteDriverVersion() {
    const HKEY key = SetupDiCreateDevRegKeyW(set_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DRV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return false;
    const wchar_t version[] = L"1.0.800.0";
    const LSTATUS status = RegSetValueExW(key, L"DriverVersion", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(version), sizeof(version));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }

  // DeviceClasses\{class}\##?#<path after "\\?\">\#\Control, Linked = 1.
  bool MarkLinked(SP_DEVICE_INTERFACE_DATA& interfaceData) {
    wchar_t buffer[512] = {};
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
    detail->cbSize = sizeof(*detail);
    if (!SetupDiGetDeviceInterfaceDetailW(set_, &interfaceData, detail, sizeof(buffer), nullptr, nullptr)) {
      return false;
    }
    const std::wstring path = detail->DevicePath;
    const std::wstring keyPath =
        L"System\\CurrentControlSet\\Control\\DeviceClasses\\{1d6a9c2f-4b1f-4c3a-9e21-5a7b0c334452}\\##?#" +
        path.substr(4) + L"\\#\\Control";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const DWORD linked = 1;
    const LSTATUS status =
        RegSetValueExW(key, L"Linked", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&linked), sizeof(linked));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }

  HDEVINFO set_;
  SP_DEVINFO_DATA device_{};
  bool ready_ = false;
};

TEST(Win32Devices, FindsAPresentInterfaceItsPathAndItsDriverVersion) {
  RegisteredTestInterface registered;
  ASSERT_TRUE(registered.ready()) << GetLastError();
  Win32Devices devices;
  std::unique_ptr<DeviceInterfaceSet> set;
  ASSERT_EQ(devices.GetClassDevices(RegisteredTestInterface::kInterfaceClassBytes, set), kErrorSuccess);
  ASSERT_EQ(set->EnumInterface(0), kErrorSuccess);

  uint32_t required = 0;
  ASSERT_EQ(set->QueryInterfaceDetailSize(required), kErrorInsufficientBuffer);
  EXPECT_GT(required, 8u);
  std::u16string path;
  ASSERT_EQ(set->InterfaceDetail(required, path), kErrorSuccess);
  EXPECT_EQ(path.rfind(u"\\\\?\\", 0), 0u);
  EXPECT_NE(path.find(u"{1d6a9c2f-4b1f-4c3a-9e21-5a7b0c334452}"), std::u16string::npos);
  EXPECT_EQ(path.size() * 2 + 2, required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));

  std::u16string version;
  bool openFailed = true;
  EXPECT_EQ(set->ReadDriverKeyString(u"DriverVersion", 256, version, openFailed), kErrorSuccess);
  EXPECT_FALSE(openFailed);
  EXPECT_EQ(version, u"1.0.800.0");
  EXPECT_EQ(set->ReadDriverKeyString(u"DriverVersion", 8, version, openFailed), kErrorMoreData);
  EXPECT_EQ(set->ReadDriverKeyString(u"NoSuchValue", 256, version, openFailed), kErrorFileNotFound);
  EXPECT_FALSE(openFailed);
  EXPECT_EQ(set->EnumInterface(1), static_cast<Win32Error>(ERROR_NO_MORE_ITEMS));
}

TEST(Win32Devices, AbsentInterfaceClassHasNoMembers) {
  // The kind-2 driver's class.
  const base::Guid interfaceClass =
      base::MakeGuid(0x9B06DDF6, 0x53D2, 0x43A6, {0xA8, 0x8D, 0x0D, 0xCE, 0x84, 0x16, 0xD3, 0x9A});
  Win32Devices devices;
  std::unique_ptr<DeviceInterfaceSet> set;
  ASSERT_EQ(devices.GetClassDevices(interfaceClass, set), kErrorSuccess);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->EnumInterface(0), static_cast<Win32Error>(ERROR_NO_MORE_ITEMS));
}

TEST(Win32Devices, OpeningAMissingDeviceReportsCreateFileError) {
  Win32Devices devices;
  std::unique_ptr<Device> device;
  const Win32Error error = devices.OpenDevice(u"\\\\.\\RomwrightNoSuchDevice", device);
  EXPECT_NE(error, kErrorSuccess);
  EXPECT_FALSE(device);
}

}  // namespace
}  // namespace platform::win32
