#include "misccommon/crypto/secure_wipe.h"

namespace MiscCommon {

void SecureWipe(void* data, size_t size) {
  // Stores through a volatile pointer are observable, so they survive dead-store elimination.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = 0;
  }
}

}  // namespace MiscCommon
