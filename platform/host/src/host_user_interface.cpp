#include "platform/host/host_user_interface.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"

namespace platform::host {
namespace {

using simulator::machine::MessageBoxAnswer;

constexpr uint32_t kButtonsMask = 0xF;
constexpr int kIdRetry = 4;

// The buttons of a box type, first button first (MB_OK ... MB_RETRYCANCEL).
std::vector<int> Buttons(uint32_t type) {
  switch (type & kButtonsMask) {
    case 1: return {kIdOk, kIdCancel};
    case 3: return {kIdYes, kIdNo, kIdCancel};
    case 4: return {kIdYes, kIdNo};
    case 5: return {kIdRetry, kIdCancel};
    default: return {kIdOk};
  }
}

bool Has(const std::vector<int>& buttons, int button) {
  for (int candidate : buttons) {
    if (candidate == button) return true;
  }
  return false;
}

int ButtonOf(MessageBoxAnswer answer) {
  switch (answer) {
    case MessageBoxAnswer::Ok: return kIdOk;
    case MessageBoxAnswer::Cancel: return kIdCancel;
    case MessageBoxAnswer::Yes: return kIdYes;
    case MessageBoxAnswer::No: return kIdNo;
  }
  return kIdOk;
}

const char* ButtonName(int button) {
  switch (button) {
    case kIdOk: return "ok";
    case kIdCancel: return "cancel";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    case kIdRetry: return "retry";
    default: return "?";
  }
}

}  // namespace

int ButtonForAnswer(MessageBoxAnswer answer, uint32_t type) {
  const std::vector<int> buttons = Buttons(type);
  const int wanted = ButtonOf(answer);
  if (Has(buttons, wanted)) return wanted;
  if (answer == MessageBoxAnswer::Ok || answer == MessageBoxAnswer::Yes) return buttons.front();
  if (Has(buttons, kIdCancel)) return kIdCancel;
  if (Has(buttons, kIdNo)) return kIdNo;
  return buttons.front();
}

HostUserInterface::HostUserInterface(simulator::machine::MessageBoxScript script, bool interactive)
    : script_(std::move(script)), interactive_(interactive) {}

int HostUserInterface::MessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                                  uint32_t type) {
  (void)owner;
  std::fprintf(stderr, "[MessageBox] %s: %s\n", base::ToUtf8(caption).c_str(), base::ToUtf8(text).c_str());
  for (const simulator::machine::ScriptedAnswer& scripted : script_.answers) {
    if (text.find(scripted.contains) != std::u16string::npos) return ButtonForAnswer(scripted.answer, type);
  }
  if (script_.defaultAnswer) return ButtonForAnswer(*script_.defaultAnswer, type);
  if (interactive_) return AskOnTerminal(type);
  return Buttons(type).front();
}

int HostUserInterface::AskOnTerminal(uint32_t type) {
  const std::vector<int> buttons = Buttons(type);
  std::string choices;
  for (int button : buttons) choices += std::string(choices.empty() ? "" : "/") + ButtonName(button);
  for (;;) {
    std::fprintf(stderr, "[MessageBox] answer (%s): ", choices.c_str());
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line)) return buttons.front();
    for (int button : buttons) {
      if (line == ButtonName(button)) return button;
    }
  }
}

}  // namespace platform::host
