// ECDH on NIST P-521 with OpenSSL, in the terms of CNG's key blobs.
#pragma once

#include <cstdint>
#include <vector>

#include "ecc_p521_blob.h"

namespace platform::host {

// A fresh key pair; false when OpenSSL fails.
bool GenerateP521Key(EccP521Key& key);

// The agreed secret: the x coordinate of d * peer, big-endian, 66 bytes with leading zeros kept.
// False when the own key is not a valid pair (d out of range, or X, Y not d * G) or the peer's
// point is not on the curve.
bool AgreeP521Secret(const EccP521Key& own, const EccP521Key& peer, std::vector<uint8_t>& secret);

}  // namespace platform::host
