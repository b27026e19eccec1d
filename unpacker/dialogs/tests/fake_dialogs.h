// Dialogs answered from a script and recorded, and message boxes answered in turn.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "fake_user_interface.h"
#include "platform/dialogs.h"

namespace unpacker::testing {

class FakeDialogs : public platform::Dialogs {
 public:
  struct DestinationAnswer {
    int result;
    std::u16string entry;  // what the user leaves in the field
  };

  platform::LicenseAnswer licenseAnswer = platform::LicenseAnswer::Accepted;
  std::deque<DestinationAnswer> destinationAnswers;  // used up: Cancel

  std::vector<std::u16string> shownLicenses;
  std::vector<std::u16string> destinationPresets;  // the field's text at each showing
  std::vector<std::u16string> captions;

  bool RegisterBrowserHost() override { return true; }

  platform::LicenseAnswer ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) override {
    captions.push_back(title);
    shownLicenses.push_back(licenseHtml);
    return licenseAnswer;
  }

  int ShowDestinationDialog(const std::u16string& title, std::u16string& folder) override {
    captions.push_back(title);
    destinationPresets.push_back(folder);
    if (destinationAnswers.empty()) return 2;
    DestinationAnswer answer = std::move(destinationAnswers.front());
    destinationAnswers.pop_front();
    folder = std::move(answer.entry);
    return answer.result;
  }
};

// Answers the boxes from `answers` in order, then with `answer`.
class ScriptedUserInterface : public fakes::FakeUserInterface {
 public:
  std::deque<int> answers;

  int MessageBox(platform::WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                 uint32_t type) override {
    const int given = fakes::FakeUserInterface::MessageBox(owner, text, caption, type);
    if (answers.empty()) return given;
    const int next = answers.front();
    answers.pop_front();
    return next;
  }
};

}  // namespace unpacker::testing
