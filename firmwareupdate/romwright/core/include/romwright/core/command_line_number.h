// Numbers given as command-line option values, read the way wcstoul(text, nullptr, 0) reads them
// with a 32-bit unsigned long (as on Windows).
#pragma once

#include <cstdint>
#include <string_view>

namespace romwright {

// Leading blanks are skipped; an optional sign; base from the prefix ("0x"/"0X" hexadecimal when a
// hexadecimal digit follows, otherwise a leading "0" octal, else decimal); reading stops at the
// first character that is not a digit of the base. A minus negates modulo 2^32. Text without a
// number gives 0 ("0x" alone reads as the "0" before the "x"). A magnitude above 0xFFFFFFFF gives
// 0xFFFFFFFF whatever the sign, as wcstoul saturates to ULONG_MAX.
uint32_t ParseCommandLineNumber(std::u16string_view text);

}  // namespace romwright
