// What the update program's dialogs need: the ports they show through, the settings that shape
// them, the log, the program title (caption of every dialog and box) and the hidden main window
// that owns them.
#pragma once

#include <string>

#include "platform/resources.h"
#include "platform/update_dialogs.h"
#include "platform/user_interface.h"
#include "platform/windowing.h"
#include "romwright/core/log.h"
#include "romwright/core/policy_settings.h"

namespace romwright {

struct DialogContext {
  platform::UpdateDialogs& dialogs;
  platform::UserInterface& ui;
  platform::Windowing& windowing;
  platform::Resources& resources;  // the string table
  CPolicySettings& settings;
  CLog& log;
  std::u16string title;
  platform::WindowHandle owner = 0;
};

}  // namespace romwright
