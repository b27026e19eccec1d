#include "openssl_ecdh_p521.h"

#include <openssl/core_names.h>
#include <openssl/err.h>

#include <algorithm>

#include "openssl_handles.h"

namespace platform::host {
namespace {

bool ReadValue(EVP_PKEY* pkey, const char* name, P521Value& value) {
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(pkey, name, &raw) != 1) return false;
  const BigNum number(raw);
  return BN_bn2binpad(number.get(), value.data(), static_cast<int>(value.size())) == static_cast<int>(value.size());
}

// An EC key on P-521 from blob values: the public point always, d when `withPrivate`.
EvpPkey KeyFromValues(const EccP521Key& key, bool withPrivate) {
  std::array<uint8_t, 1 + 2 * kP521ValueBytes> point{};
  point[0] = 0x04;  // uncompressed point: X then Y
  std::copy(key.x.begin(), key.x.end(), point.begin() + 1);
  std::copy(key.y.begin(), key.y.end(), point.begin() + 1 + kP521ValueBytes);

  const ParamBuilder builder(OSSL_PARAM_BLD_new());
  const BigNum d(withPrivate ? BN_bin2bn(key.d.data(), static_cast<int>(key.d.size()), nullptr) : nullptr);
  if (!builder || (withPrivate && !d)) return nullptr;
  if (OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "P-521", 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1 ||
      (withPrivate && OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()) != 1)) {
    return nullptr;
  }
  const Params params(OSSL_PARAM_BLD_to_param(builder.get()));
  const EvpPkeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1) return nullptr;
  EVP_PKEY* raw = nullptr;
  const int selection = withPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY;
  if (EVP_PKEY_fromdata(context.get(), &raw, selection, params.get()) != 1) return nullptr;
  return EvpPkey(raw);
}

// CNG validates an imported key by default: a pair must be consistent, a point on the curve.
bool IsValidKey(EVP_PKEY* pkey, bool pair) {
  const EvpPkeyCtx context(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
  if (!context) return false;
  return (pair ? EVP_PKEY_check(context.get()) : EVP_PKEY_public_check(context.get())) == 1;
}

EvpPkey ImportValidKey(const EccP521Key& key, bool withPrivate) {
  EvpPkey pkey = KeyFromValues(key, withPrivate);
  if (!pkey || !IsValidKey(pkey.get(), withPrivate)) return nullptr;
  return pkey;
}

bool Derive(EVP_PKEY* own, EVP_PKEY* peer, std::vector<uint8_t>& secret) {
  const EvpPkeyCtx context(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
  size_t length = 0;
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer_ex(context.get(), peer, 1) != 1 ||
      EVP_PKEY_derive(context.get(), nullptr, &length) != 1 || length != kP521ValueBytes) {
    return false;
  }
  secret.assign(length, 0);
  return EVP_PKEY_derive(context.get(), secret.data(), &length) == 1 && length == kP521ValueBytes;
}

}  // namespace

bool GenerateP521Key(EccP521Key& key) {
  const EvpPkey pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-521"));
  const bool ok = pkey && ReadValue(pkey.get(), OSSL_PKEY_PARAM_EC_PUB_X, key.x) &&
                  ReadValue(pkey.get(), OSSL_PKEY_PARAM_EC_PUB_Y, key.y) &&
                  ReadValue(pkey.get(), OSSL_PKEY_PARAM_PRIV_KEY, key.d);
  if (!ok) ERR_clear_error();
  return ok;
}

bool AgreeP521Secret(const EccP521Key& own, const EccP521Key& peer, std::vector<uint8_t>& secret) {
  const EvpPkey ownKey = ImportValidKey(own, true);
  const EvpPkey peerKey = ownKey ? ImportValidKey(peer, false) : nullptr;
  const bool ok = peerKey && Derive(ownKey.get(), peerKey.get(), secret);
  if (!ok) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
    ERR_clear_error();
  }
  return ok;
}

}  // namespace platform::host
