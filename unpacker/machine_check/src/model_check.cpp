#include "unpacker/machine_check/model_check.h"

#include <string_view>
#include <vector>

#include "base/text.h"
#include "unpacker/machine_check/match_pattern.h"

namespace unpacker {
namespace {

constexpr std::string_view kMakerName = "Korvelant";
constexpr std::string_view kFormerMakerName = "Draemholst";
constexpr char16_t kModelListCloser = u'#';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// WideCharToMultiByte to the ANSI code page, which the system takes as Latin-1: a character
// outside it becomes the default character "?" (one for a surrogate pair, as Windows gives).
std::string ToAnsi(std::u16string_view text, size_t maxChars) {
  std::string narrow;
  for (size_t i = 0; i < text.size() && narrow.size() < maxChars; ++i) {
    const char16_t c = text[i];
    if (c <= 0xFF) {
      narrow.push_back(static_cast<char>(c));
      continue;
    }
    narrow.push_back('?');
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
  return narrow;
}

}  // namespace

CModelCheck::CModelCheck(platform::Wmi& wmi, bool setUpCom) : wmi_(wmi), ownsCom_(setUpCom), usable_(true) {
  if (!setUpCom) return;
  // Security is set even when the apartment call failed: both are tried, either spoils the object.
  const platform::HResult apartment = wmi_.InitializeComApartment();
  const platform::HResult security = wmi_.InitializeComSecurity();
  usable_ = apartment == platform::kSOk && security == platform::kSOk;
}

CModelCheck::~CModelCheck() {
  if (ownsCom_) wmi_.UninitializeCom();
}

bool CModelCheck::QueryProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                const std::u16string& propertyName, std::string& value) {
  value.clear();
  if (!usable_) return false;
  std::vector<platform::WmiInstanceProperty> instances;
  if (wmi_.QueryInstanceProperty(wmiNamespace, className, propertyName, instances) != platform::kSOk) return false;
  bool found = false;
  // The last instance decides, whatever the earlier ones gave.
  for (const platform::WmiInstanceProperty& instance : instances) {
    found = instance.result == platform::kSOk && instance.isText;
    value = found ? ToAnsi(instance.text, kMaxPropertyChars) : std::string();
  }
  return found;
}

bool CheckManufacturer(CModelCheck& modelCheck) {
  std::string manufacturer;
  if (!modelCheck.QueryProperty(std::u16string(kCimNamespace), u"Win32_ComputerSystem", u"Manufacturer",
                                manufacturer)) {
    return false;
  }
  const std::string_view name(manufacturer);
  return name.starts_with(kMakerName) || name.starts_with(kFormerMakerName);
}

bool CheckModel(CModelCheck& modelCheck, std::span<const std::u16string> modelPatterns) {
  std::string sku;
  if (!modelCheck.QueryProperty(std::u16string(kWmiNamespace), u"MS_SystemInformation", u"SystemSKU", sku)) {
    return false;
  }
  const std::u16string subject = base::FromLatin1(sku).substr(0, kMaxPropertyChars);
  // An empty line ends the usable patterns, the first line included.
  for (const std::u16string& line : modelPatterns) {
    if (line.empty() || line.front() == kModelListCloser) return false;
    if (MatchPattern(subject, line)) return true;
  }
  return false;
}

}  // namespace unpacker
