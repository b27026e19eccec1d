#include "unpacker/app/dialog_step.h"

#include "unpacker/dialogs/destination.h"
#include "unpacker/dialogs/license.h"

namespace unpacker {

DialogOutcome RunDialogs(platform::Dialogs& dialogs, platform::FileSystem& files, platform::Resources& resources,
                         platform::UserInterface& ui, UnpackerState& state, std::u16string& destination) {
  state.licenseAccepted = RunLicenseDialog(dialogs, resources, ui, state.title, state.licenseTexts);
  if (!state.licenseAccepted) return DialogOutcome::LicenseDeclined;
  if (!RunDestinationLoop(dialogs, files, resources, ui, state.title, destination)) {
    return DialogOutcome::DestinationCancelled;
  }
  return DialogOutcome::Accepted;
}

}  // namespace unpacker
