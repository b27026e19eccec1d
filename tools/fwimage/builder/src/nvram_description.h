// The description of an NVRAM variable store:
//   {"variables": [{"name": "Setup", "guid": "EC87D643-...", "attributes": "NV|BS|RT",
//                   "data": <content>, "updates": [<content>, ...], "name_encoding": "utf16",
//                   "guid_in_record": true, "valid": false,
//                   "extended_header": {"checksum": true, "flags": 0, "extra": <content>}}],
//    "guid_slots": ["..."], "size": "0x1000", "free_space": 16}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content.h"
#include "json_fields.h"

namespace fwimage::detail {

std::vector<uint8_t> ReadNvramStore(const Json& node, const std::string& path, BuildContext& context);

}  // namespace fwimage::detail
