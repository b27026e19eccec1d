#include "ecc_p521_blob.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace platform::host {
namespace {

std::vector<uint8_t> BuildBlob(uint32_t magic, std::span<const P521Value* const> values) {
  std::vector<uint8_t> blob;
  base::ByteWriter writer(blob);
  writer.U32(magic);
  writer.U32(kP521ValueBytes);
  for (const P521Value* value : values) writer.Bytes(*value);
  return blob;
}

bool ParseBlob(std::span<const uint8_t> blob, uint32_t magic, std::span<P521Value* const> values) {
  base::ByteReader reader(blob);
  if (reader.U32() != magic || reader.U32() != kP521ValueBytes) return false;
  for (P521Value* value : values) {
    const std::span<const uint8_t> bytes = reader.Bytes(kP521ValueBytes);
    if (!reader.ok()) return false;
    std::copy(bytes.begin(), bytes.end(), value->begin());
  }
  return reader.ok() && reader.remaining() == 0;
}

}  // namespace

std::vector<uint8_t> BuildEccPublicBlob(const EccP521Key& key) {
  const P521Value* values[] = {&key.x, &key.y};
  return BuildBlob(kEcdhPublicP521Magic, values);
}

std::vector<uint8_t> BuildEccPrivateBlob(const EccP521Key& key) {
  const P521Value* values[] = {&key.x, &key.y, &key.d};
  return BuildBlob(kEcdhPrivateP521Magic, values);
}

bool ParseEccPublicBlob(std::span<const uint8_t> blob, EccP521Key& key) {
  P521Value* values[] = {&key.x, &key.y};
  return ParseBlob(blob, kEcdhPublicP521Magic, values);
}

bool ParseEccPrivateBlob(std::span<const uint8_t> blob, EccP521Key& key) {
  P521Value* values[] = {&key.x, &key.y, &key.d};
  return ParseBlob(blob, kEcdhPrivateP521Magic, values);
}

}  // namespace platform::host
