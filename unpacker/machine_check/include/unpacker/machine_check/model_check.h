// The WMI half of the machine check: the process's COM set-up and the property queries behind
// the manufacturer and model steps.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/wmi.h"

namespace unpacker {

// The longest property value a query yields, in narrow characters; longer values are cut.
inline constexpr size_t kMaxPropertyChars = 99;

inline constexpr std::u16string_view kCimNamespace = u"\\\\.\\root\\cimv2";
inline constexpr std::u16string_view kWmiNamespace = u"\\\\.\\root\\wmi";

// The WMI query object. The program has one, constructed before anything else runs and
// destroyed at exit, so that COM lives exactly as long as the process.
class CModelCheck {
 public:
  // `setUpCom`: set up COM for the process (a single-threaded apartment on this thread, then
  // process-wide security) and uninitialise it on destruction. Unless both calls report plain
  // success (S_FALSE, already initialised, is not), the object is not usable and every query
  // fails. Without `setUpCom`, COM is the caller's and the object is usable.
  CModelCheck(platform::Wmi& wmi, bool setUpCom);
  virtual ~CModelCheck();
  CModelCheck(const CModelCheck&) = delete;
  CModelCheck& operator=(const CModelCheck&) = delete;

  bool usable() const { return usable_; }

  // The value of `propertyName` (an exact, case-sensitive name) of the last instance of
  // `className`, narrowed to the ANSI code page (Latin-1 here; other characters become "?") and
  // cut to kMaxPropertyChars. Any failure, including a last instance without that property or
  // with a value that is not text, fails the query.
  bool QueryProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                     const std::u16string& propertyName, std::string& value);

 private:
  platform::Wmi& wmi_;
  bool ownsCom_;
  bool usable_;
};

// Passes when the computer's manufacturer begins with the maker's present name "Korvelant" or its
// former name "Draemholst" (byte-wise, case-sensitive).
bool CheckManufacturer(CModelCheck& modelCheck);

// Passes when a line of the model pattern list matches the machine's SystemSKU. The lines are
// tried from the first up to the list's "#" line or its first empty line; an empty first line
// fails. `modelPatterns` holds the list as stored, its closing line included.
bool CheckModel(CModelCheck& modelCheck, std::span<const std::u16string> modelPatterns);

}  // namespace unpacker
