#include "unpacker/app/dialog_step.h"

namespace unpacker {

DialogOutcome RunDialogs(platform::Dialogs&, platform::FileSystem&, platform::Resources&, platform::UserInterface&,
                         UnpackerState& state, std::u16string&) {
  state.licenseAccepted = false;
  return DialogOutcome::LicenseDeclined;
}

}  // namespace unpacker
