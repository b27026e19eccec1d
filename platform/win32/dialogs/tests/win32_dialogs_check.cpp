#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "dialogs/win32_dialogs.h"
#include "win32_api.h"

#include <ole2.h>

namespace platform::win32 {
namespace {

constexpr int kBrowserPlaceholder = 1000;
constexpr int kDestinationEdit = 1001;

UINT HoldMilliseconds() {
  const char* hold = std::getenv("ROMWRIGHT_DIALOG_HOLD_MS");
  return hold ? static_cast<UINT>(std::strtoul(hold, nullptr, 10)) : 200;
}

// What to do with the dialog once it is up; run once from a thread timer inside its modal loop.
std::function<void(HWND)> pendingAction;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;  // not up yet
  KillTimer(nullptr, timer);
  auto action = std::move(pendingAction);
  pendingAction = nullptr;
  if (action) action(dialog);
}

void WhenDialogIsUp(std::function<void(HWND)> action) {
  pendingAction = std::move(action);
  SetTimer(nullptr, 0, HoldMilliseconds(), ActOnDialog);
}

void Press(HWND dialog, int command) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }

std::u16string WindowText(HWND window) {
  wchar_t text[512] = {};
  const int length = GetWindowTextW(window, text, 512);
  return FromWide(text, static_cast<size_t>(length));
}

class Win32DialogsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine without a display cannot make windows: nothing to check then.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) GTEST_SKIP() << "no display to show dialogs on";
    DestroyWindow(probe);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    oleReady_ = true;
    ASSERT_TRUE(dialogs.RegisterBrowserHost());
  }
  void TearDown() override {
    pendingAction = nullptr;
    if (oleReady_) OleUninitialize();
  }

  Win32Dialogs dialogs;
  const std::u16string title = u"BIOS Update Package";

 private:
  bool oleReady_ = false;
};

TEST_F(Win32DialogsCheck, DestinationOkShowsThePresetWholeSelectedAndLimitsTyping) {
  const std::u16string preset = u"C:\\" + std::u16string(197, u'a');  // longer than the typing limit
  std::u16string caption, shown;
  bool editHasFocus = false;
  DWORD selectionEnd = 0;
  LRESULT limit = 0;
  WhenDialogIsUp([&](HWND dialog) {
    const HWND edit = GetDlgItem(dialog, kDestinationEdit);
    caption = WindowText(dialog);
    shown = WindowText(edit);
    editHasFocus = GetFocus() == edit;
    DWORD start = 1;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&selectionEnd));
    if (start != 0) selectionEnd = 0;
    limit = SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
    Press(dialog, IDOK);
  });
  std::u16string folder = preset;
  EXPECT_EQ(dialogs.ShowDestinationDialog(title, folder), IDOK);
  EXPECT_EQ(caption, title);
  EXPECT_EQ(shown, preset);
  EXPECT_TRUE(editHasFocus);
  EXPECT_EQ(selectionEnd, preset.size());
  EXPECT_EQ(limit, 128);
  EXPECT_EQ(folder, preset);
}

TEST_F(Win32DialogsCheck, DestinationOkTakesAtMost259Units) {
  WhenDialogIsUp([](HWND dialog) {
    SetDlgItemTextW(dialog, kDestinationEdit, std::wstring(300, L'x').c_str());
    Press(dialog, IDOK);
  });
  std::u16string folder = u"C:\\fw";
  EXPECT_EQ(dialogs.ShowDestinationDialog(title, folder), IDOK);
  EXPECT_EQ(folder, std::u16string(259, u'x'));
}

TEST_F(Win32DialogsCheck, DestinationCancelEndsWith2AndKeepsTheFolder) {
  WhenDialogIsUp([](HWND dialog) {
    SetDlgItemTextW(dialog, kDestinationEdit, L"D:\\other");
    Press(dialog, IDCANCEL);
  });
  std::u16string folder = u"C:\\fw";
  EXPECT_EQ(dialogs.ShowDestinationDialog(title, folder), IDCANCEL);
  EXPECT_EQ(folder, u"C:\\fw");
}

TEST_F(Win32DialogsCheck, LicenseAnswersFollowTheButtons) {
  const std::u16string html = u"<html><body><h1>License</h1><p>Terms \u00e9\u4f7f\u7528.</p></body></html>";
  struct Case {
    const char* name;
    UINT message;
    int command;
    LicenseAnswer expected;
  };
  const Case cases[] = {
      {"Yes", WM_COMMAND, IDYES, LicenseAnswer::Accepted},
      {"No", WM_COMMAND, IDNO, LicenseAnswer::Declined},
      {"Escape", WM_COMMAND, IDCANCEL, LicenseAnswer::Declined},
      {"close box", WM_CLOSE, 0, LicenseAnswer::Declined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string caption;
    bool hostShown = false;
    WhenDialogIsUp([&](HWND dialog) {
      caption = WindowText(dialog);
      // The host window sits over the placeholder, last in the z-order.
      const HWND host = GetWindow(GetDlgItem(dialog, kBrowserPlaceholder), GW_HWNDLAST);
      wchar_t className[32] = {};
      GetClassNameW(host, className, 32);
      hostShown = std::wstring(className) == L"AtlAxWin140" && IsWindowVisible(host);
      if (c.message == WM_CLOSE) {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
      } else {
        Press(dialog, c.command);
      }
    });
    const LicenseAnswer answer = dialogs.ShowLicenseDialog(title, html);
    if (answer == LicenseAnswer::HostFailed) GTEST_SKIP() << "no web browser control on this system";
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(caption, title);
    EXPECT_TRUE(hostShown);
  }
}

TEST_F(Win32DialogsCheck, LicenseEndsAtOnceWithoutTheHostClass) {
  ASSERT_TRUE(UnregisterClassW(L"AtlAxWin140", GetModuleHandleW(nullptr)));
  // Should the dialog stay up, the timer answers No and the check fails.
  WhenDialogIsUp([](HWND dialog) { Press(dialog, IDNO); });
  EXPECT_EQ(dialogs.ShowLicenseDialog(title, u"<p>terms</p>"), LicenseAnswer::HostFailed);
  pendingAction = nullptr;
  EXPECT_TRUE(dialogs.RegisterBrowserHost());
}

}  // namespace
}  // namespace platform::win32
