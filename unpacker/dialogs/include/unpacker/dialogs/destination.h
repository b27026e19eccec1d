// The destination step of the unpacker: the destination dialog, shown until the user gives a
// usable folder or cancels.
#pragma once

#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/user_interface.h"

namespace unpacker {

// "The folder name is invalid."
inline constexpr uint32_t kInvalidFolderMessage = 13;
// "%s already exists.\nDo you want to replace it?"
inline constexpr uint32_t kAlreadyExistsMessage = 15;

// An entry is usable when it begins with a drive root ("D:\"), which leaves out bare names
// ("fwpkg"), drive-relative entries ("D:fw"), rooted entries without a drive ("\fw") and
// network paths ("\\server\share"), and holds none of the characters |><?*/".
bool IsValidDestination(std::u16string_view entry);

// Shows the destination dialog with `folder` as preset until the entry is accepted (true, with
// `folder` the entry as typed) or the dialog is cancelled (false, `folder` unchanged). An
// invalid entry shows message 13 and the dialog again; an entry that names an existing file or
// folder asks with message 15 whether to replace it, and No shows the dialog again with the
// same entry.
bool RunDestinationLoop(platform::Dialogs& dialogs, platform::FileSystem& files, platform::Resources& resources,
                        platform::UserInterface& ui, const std::u16string& title, std::u16string& folder);

}  // namespace unpacker
