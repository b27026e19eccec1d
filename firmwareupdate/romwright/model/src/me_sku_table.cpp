#include "romwright/model/me_sku_table.h"

#include <array>

namespace romwright {
namespace {

struct MeSkuRow {
  std::u16string_view biosId;
  uint16_t sku;
};

// Each line comes as a full-SKU board and its mini-SKU variant, which carries one more letter.
constexpr std::array<MeSkuRow, 8> kMeSkuTable = {{
    {u"KVLU14A", 1},
    {u"KVLU14AM", 2},
    {u"KVLU15B", 1},
    {u"KVLU15BM", 2},
    {u"KVMR13C", 1},
    {u"KVMR13CM", 2},
    {u"KVST12D", 1},
    {u"KVST12DM", 2},
}};

}  // namespace

std::optional<uint16_t> LookUpMeSku(std::u16string_view biosId) {
  for (const MeSkuRow& row : kMeSkuTable) {
    if (row.biosId == biosId) return row.sku;
  }
  return std::nullopt;
}

}  // namespace romwright
