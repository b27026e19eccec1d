// Dialogs 800, 801 and 802 of the update program's resources shown for real (under Wine with a
// display) and driven by timers: the caption, every control by id with its text, and the events
// the password procedure receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/win32_update_dialogs.h"
#include "win32_api.h"

namespace platform::win32 {
namespace {

UINT HoldMilliseconds() {
  const char* hold = std::getenv("ROMWRIGHT_DIALOG_HOLD_MS");
  return hold ? static_cast<UINT>(std::strtoul(hold, nullptr, 10)) : 200;
}

// What to do with the newest dialog of the thread (owned by `owner` when set) once it is up.
struct PendingAction {
  HWND owner = nullptr;
  std::function<void(HWND)> action;
};
std::vector<PendingAction> pending;

struct Search {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  if (search->owner && GetWindow(window, GW_OWNER) != search->owner) return TRUE;
  search->found = window;
  return FALSE;
}

void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  if (pending.empty()) return (void)KillTimer(nullptr, timer);
  Search search{pending.front().owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return;  // not up yet
  KillTimer(nullptr, timer);
  PendingAction next = std::move(pending.front());
  pending.erase(pending.begin());
  next.action(search.found);
}

void WhenDialogIsUp(std::function<void(HWND)> action, HWND owner = nullptr) {
  pending.push_back({owner, std::move(action)});
  SetTimer(nullptr, 0, HoldMilliseconds(), ActOnDialog);
}

// With ROMWRIGHT_SCREENSHOT_DIR set, the window's place on the screen is written there as
// <name>.rect ("x y width height") and the window stays up, painted, for the screenshot script to
// take the picture (tests/windows/screenshots); it deletes the file when done.
void SaveScreenshot(HWND window, const char* name) {
  const char* folder = std::getenv("ROMWRIGHT_SCREENSHOT_DIR");
  if (!folder) return;
  RECT rect{};
  GetWindowRect(window, &rect);
  const std::string path = std::string(folder) + "\\" + name + ".rect";
  {
    std::ofstream out(path);
    out << rect.left << ' ' << rect.top << ' ' << rect.right - rect.left << ' ' << rect.bottom - rect.top << '\n';
  }
  // Painting goes on meanwhile; the test's own timers wait.
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_TIMER) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    Sleep(50);
  }
}

void Press(HWND dialog, int command) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }

std::u16string WindowText(HWND window) {
  wchar_t text[512] = {};
  const int length = GetWindowTextW(window, text, 512);
  return FromWide(text, static_cast<size_t>(length));
}

std::u16string ControlText(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  return control ? WindowText(control) : u"<missing>";
}

// The texts of the dialog's static controls without an id.
std::vector<std::u16string> Labels(HWND dialog) {
  std::vector<std::u16string> labels;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetDlgCtrlID(child) & 0xFFFF) == 0xFFFF) labels.push_back(WindowText(child));
  }
  return labels;
}

// A message box's text: its static control with text (the id differs between Windows and Wine).
std::u16string BoxText(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (_wcsicmp(className, L"Static") == 0 && !WindowText(child).empty()) return WindowText(child);
  }
  return u"";
}

bool CentredOnWorkArea(HWND dialog) {
  RECT work{};
  RECT window{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(dialog, &window);
  return std::abs((window.left + window.right) - (work.left + work.right)) <= 2 &&
         std::abs((window.top + window.bottom) - (work.top + work.bottom)) <= 2;
}

// A procedure like the program's, small: it sets the dialog up, doubles every typed character
// through its filter, ends with 0 on "xx", warns otherwise, and records what reached it.
class RecordingProcedure : public PasswordDialogProcedure {
 public:
  std::vector<std::string> okTexts;
  std::vector<bool> toggles;
  std::vector<std::u16string> boxTexts;
  int boxAnswer = 0;
  bool detachInputMethod = true;

  void OnInitDialog(PasswordDialogWindow& window) override {
    window.SetEditText(u"");
    window.SetCaption(u"BIOS Update for Korvelant PC");
    window.FilterEditField(detachInputMethod);
    window.LimitEditText(7);
    window.FocusEditField();
    window.CenterOnWorkArea();
  }
  void OnShowPasswordClicked(PasswordDialogWindow& window, bool checked) override {
    toggles.push_back(checked);
    window.SetPasswordChar(checked ? 0 : u'*');
  }
  void OnOk(PasswordDialogWindow& window, std::string_view text) override {
    okTexts.emplace_back(text);
    if (text == "xx") return window.EndDialog(0);
    boxAnswer = window.MessageBox(u"Password incorrect.", u"BIOS Update for Korvelant PC", 0x31);
    if (boxAnswer == IDCANCEL) window.EndDialog(313);
  }
  void OnCancel(PasswordDialogWindow& window) override { window.EndDialog(313); }
  FilterResult FilterEditMessage(const EditMessage& message, const KeyState&) override {
    if (message.message == kWmChar && message.wParam == 'x') return {FilterAction::PassChanged, 'X', message.lParam};
    if (message.message == kWmChar && message.wParam == 'q') return {FilterAction::SwallowWithBeep, 0, 0};
    if (message.message == kWmKeyDown && message.wParam == 'P') {
      return {FilterAction::PostCharacter, 'x', message.lParam & ~LPARAM{0xFFFF}};
    }
    return {FilterAction::PassUnchanged, message.wParam, message.lParam};
  }
};

class Win32UpdateDialogsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) {
      // The Xvfb run asks for a display and must not pass without one.
      if (std::getenv("ROMWRIGHT_REQUIRE_DISPLAY")) FAIL() << "no display";
      GTEST_SKIP() << "no display to show dialogs on";
    }
    DestroyWindow(probe);
  }
  void TearDown() override { pending.clear(); }

  Win32UpdateDialogs dialogs;
};

TEST_F(Win32UpdateDialogsCheck, ConfirmationShowsTheVersionsQuestionAndIcon) {
  const ConfirmationContent content{u"BIOS Update for Korvelant PC", u"V1.00L10 M00-0000", u"V1.00L11",
                                    u"This program updates BIOS.\n\nStart update now?"};
  for (int button : {IDOK, IDCANCEL}) {
    std::u16string caption, current, updated, question, ok, cancel;
    std::vector<std::u16string> labels;
    bool icon = false, centred = false, sunken = false;
    WhenDialogIsUp([&](HWND dialog) {
      caption = WindowText(dialog);
      current = ControlText(dialog, kCurrentVersionControl);
      updated = ControlText(dialog, kUpdatedVersionControl);
      question = ControlText(dialog, kQuestionControl);
      ok = ControlText(dialog, IDOK);
      cancel = ControlText(dialog, IDCANCEL);
      labels = Labels(dialog);
      icon = SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
      centred = CentredOnWorkArea(dialog);
      sunken = (GetWindowLongW(GetDlgItem(dialog, kCurrentVersionControl), GWL_STYLE) & SS_SUNKEN) != 0;
      if (button == IDOK) SaveScreenshot(dialog, "dialog-800-confirmation");
      Press(dialog, button);
    });
    EXPECT_EQ(dialogs.ShowConfirmation(0, content), button);
    EXPECT_EQ(caption, content.caption);
    EXPECT_EQ(current, content.currentVersion);
    EXPECT_EQ(updated, content.updatedVersion);
    EXPECT_EQ(question, content.question);
    EXPECT_EQ(ok, u"OK");
    EXPECT_EQ(cancel, u"Cancel");
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"Current BIOS Version: ", u"New BIOS Version: "}));
    EXPECT_TRUE(icon);
    EXPECT_TRUE(centred);
    EXPECT_TRUE(sunken);
  }
}

TEST_F(Win32UpdateDialogsCheck, PasswordByKeysFiltersTheFieldAndEndsWithTheProcedureResult) {
  RecordingProcedure procedure;
  procedure.detachInputMethod = false;
  std::u16string caption, prompt, field;
  LRESULT limit = 0;
  wchar_t passwordChar = 0;
  bool hasShowPassword = true, editFocused = false, centred = false;
  WhenDialogIsUp([&](HWND dialog) {
    const HWND edit = GetDlgItem(dialog, kPasswordEditControl);
    caption = WindowText(dialog);
    const std::vector<std::u16string> labels = Labels(dialog);
    prompt = labels.empty() ? u"" : labels.front();
    hasShowPassword = GetDlgItem(dialog, kShowPasswordControl) != nullptr;
    limit = SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
    passwordChar = static_cast<wchar_t>(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0));
    editFocused = GetFocus() == edit;
    centred = CentredOnWorkArea(dialog);
    // Typed: x (changed to X), q (refused), a key-down of P (posts x, changed to X), then a.
    SendMessageW(edit, WM_CHAR, 'x', 0x002D0001);
    SendMessageW(edit, WM_CHAR, 'q', 0x00100001);
    SendMessageW(edit, WM_KEYDOWN, 'P', 0x00190001);
    MSG message;
    while (PeekMessageW(&message, edit, WM_CHAR, WM_CHAR, PM_REMOVE)) DispatchMessageW(&message);
    SendMessageW(edit, WM_CHAR, 'a', 0x001E0001);
    field = WindowText(edit);
    SaveScreenshot(dialog, "dialog-801-password-keys");
    SetWindowTextW(edit, L"xx");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(dialogs.ShowPasswordDialog(0, kPasswordByScanCodesDialogId, procedure), 0);
  EXPECT_EQ(caption, u"BIOS Update for Korvelant PC");
  EXPECT_EQ(prompt, u"BIOS supervisor password is required for updating BIOS. \n\nEnter BIOS supervisor password.");
  EXPECT_FALSE(hasShowPassword);
  EXPECT_EQ(limit, 7);
  EXPECT_NE(passwordChar, 0);
  EXPECT_TRUE(editFocused);
  EXPECT_TRUE(centred);
  EXPECT_EQ(field, u"XXa");
  EXPECT_EQ(procedure.okTexts, std::vector<std::string>{"xx"});
}

TEST_F(Win32UpdateDialogsCheck, PasswordByCharactersShowsThePasswordAndWarnsOverTheDialog) {
  RecordingProcedure procedure;
  std::u16string showPassword, boxText;
  wchar_t shownChar = L'*';
  WhenDialogIsUp([&](HWND dialog) {
    const HWND edit = GetDlgItem(dialog, kPasswordEditControl);
    showPassword = ControlText(dialog, kShowPasswordControl);
    SetWindowTextW(edit, L"secret");
    SaveScreenshot(dialog, "dialog-802-password-characters");
    SendMessageW(GetDlgItem(dialog, kShowPasswordControl), BM_CLICK, 0, 0);
    shownChar = static_cast<wchar_t>(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0));
    SetWindowTextW(edit, L"wrong");
    // The warning box is owned by the dialog: Cancel in it ends the dialog.
    WhenDialogIsUp(
        [&](HWND box) {
          boxText = BoxText(box);
          SaveScreenshot(box, "box-wrong-password");
          Press(box, IDCANCEL);
        },
        dialog);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(dialogs.ShowPasswordDialog(0, kPasswordByCharactersDialogId, procedure), 313);
  EXPECT_EQ(showPassword, u"Show password");
  EXPECT_EQ(procedure.toggles, std::vector<bool>{true});
  EXPECT_EQ(shownChar, 0);
  EXPECT_EQ(procedure.okTexts, std::vector<std::string>{"wrong"});
  EXPECT_EQ(procedure.boxAnswer, IDCANCEL);
  EXPECT_EQ(boxText, u"Password incorrect.");
}

}  // namespace
}  // namespace platform::win32
