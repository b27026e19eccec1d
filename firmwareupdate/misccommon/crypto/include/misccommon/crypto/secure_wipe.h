// Zero-fills secret material (keys, cipher contexts, work buffers) before it is freed, in a way
// the compiler may not drop as a dead store.
#pragma once

#include <cstddef>
#include <type_traits>

namespace MiscCommon {

void SecureWipe(void* data, size_t size);

template <typename T>
  requires std::is_trivially_copyable_v<T>
void SecureWipe(T& object) {
  SecureWipe(&object, sizeof object);
}

}  // namespace MiscCommon
