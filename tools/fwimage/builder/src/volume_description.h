// The description of firmware volumes:
//   {"offset": "0x10000", "size": "0x40000", "file_system": "ffs2",
//    "files": [{"guid": "...", "type": 1, "large": false, "data": <content>},
//              {"nvram_store": <store>}]}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "content.h"
#include "firmware_volume_writer.h"
#include "json_fields.h"

namespace fwimage::detail {

struct VolumePlacement {
  std::optional<size_t> offset;  // in the ROM; placed behind the item before it when absent
  std::vector<uint8_t> bytes;
};

VolumePlacement ReadVolume(const Json& node, const std::string& path, BuildContext& context);

// The volume that ends the ROM: an FFS2 volume of `size` bytes holding the file
// {0B4AE6BE-6DA6-4908-8A71-7E6A8A33B11C}, whose data carries {6A6D576A-8F38-45E7-97C0-8ACD9E992674}
// at its byte 4.
//   {"size": "0x1000", "offset": ...}
VolumePlacement ReadEndOfRomVolume(const Json& node, const std::string& path);

}  // namespace fwimage::detail
