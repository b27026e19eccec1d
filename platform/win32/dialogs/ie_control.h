// The web browser of the license dialog, hosted in a "AtlAxWin140" window over a placeholder.
#pragma once

#include "../win32_api.h"

#include <exdisp.h>
#include <mshtml.h>

#include <string>

#include "com_ptr.h"
#include "ie_sink.h"

namespace platform::win32 {

class IHTMLEventListener {
 public:
  virtual ~IHTMLEventListener() = default;
  virtual void OnHtmlEvent(IHTMLEventObj* event) = 0;
};

class CIEControl final : public IHTMLEventListener {
 public:
  explicit CIEControl(HWND dialog) : dialog_(dialog) {}
  CIEControl(const CIEControl&) = delete;
  CIEControl& operator=(const CIEControl&) = delete;
  // Cancels the event subscriptions, releases the browser and destroys the host window.
  ~CIEControl() override;

  // Creates the host window at `area` (dialog client coordinates) below the dialog's other
  // controls, subscribes to the browser's events and navigates to the (empty) address. False on
  // any failure.
  bool Create(const RECT& area);
  // Shows `html` (UTF-16) as the document. False when the browser has no document to load into.
  bool LoadHtml(const std::u16string& html);
  // The window the document had the focus in, or null before the document's first focus-in.
  HWND DocumentFocusWindow() const;

  void OnHtmlEvent(IHTMLEventObj* event) override;

 private:
  HRESULT Navigate(const wchar_t* address);

  char16_t address_[260] = {};
  HWND dialog_;
  HWND host_ = nullptr;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<CIESink> sink_;
};

}  // namespace platform::win32
