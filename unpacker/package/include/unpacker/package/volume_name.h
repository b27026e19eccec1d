// The volume-1 name of the text area: the file name of the first volume in the temporary folder.
#pragma once

#include <string_view>

namespace unpacker {

// The other volumes' names replace the name's last five characters, "1.cab", by their number
// and ".cab", so a usable name ends in "1.cab" (case-sensitive). It must also be a bare file
// name, since the elevated unpacker writes it under the temporary folder: no folder separator
// (so no "..\" and no network path), no colon (drive or stream), and none of the characters
// Windows refuses in names, the double quote that would split extrac32's command line among them.
bool IsVolume1Name(std::u16string_view name);

}  // namespace unpacker
