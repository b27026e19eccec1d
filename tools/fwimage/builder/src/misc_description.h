// The description of the misc table (see tools/fwimage/README.md, "misc_table").
#pragma once

#include <cstddef>
#include <string>

#include "json_fields.h"
#include "misc_table_writer.h"

namespace fwimage::detail {

struct MiscTablePlacement {
  size_t offset = 0;  // in the ROM
  MiscTableLayout layout;
};

MiscTablePlacement ReadMiscTable(const Json& node, const std::string& path);

}  // namespace fwimage::detail
