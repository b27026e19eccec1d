// A BIOS image: {"kind": "bios", "rom": {...}} with at most one wrapper,
//   "capsule": {"header_length": "0x200", "me": <content>}   capsule header, ROM, ME bytes
//   "bios_guard": {"header_text": "...", "spsb": <content>, "piece_size": "0x10000",
//                  "script_size": 64, "platform_id": "...", "end_record": true, "size": "..."}
#pragma once

#include <cstdint>
#include <vector>

#include "content.h"
#include "json_fields.h"

namespace fwimage::detail {

// `fields` is the description's top level; its "kind" has been read.
std::vector<uint8_t> BuildBiosImage(Fields& fields, BuildContext& context);

}  // namespace fwimage::detail
