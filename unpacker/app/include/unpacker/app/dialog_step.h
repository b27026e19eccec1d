// The license and destination dialogs of a run that is not silent.
#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/user_interface.h"
#include "unpacker/app/unpacker_state.h"

namespace unpacker {

enum class DialogOutcome { Accepted, LicenseDeclined, DestinationCancelled };

// Shows the license dialog (sets state.licenseAccepted) and then the destination loop with
// `destination` as preset; on Accepted `destination` is the folder the user chose.
DialogOutcome RunDialogs(platform::Dialogs& dialogs, platform::FileSystem& files, platform::Resources& resources,
                         platform::UserInterface& ui, UnpackerState& state, std::u16string& destination);

}  // namespace unpacker
