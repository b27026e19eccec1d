// The browser's and the document's event sinks of the license dialog.
#pragma once

#include "../win32_api.h"

#include <exdisp.h>

#include "com_ptr.h"
#include "dispatch_sink.h"

namespace platform::win32 {

// HTMLDocumentEvents: records the window that has the focus at the first focus-in (1048).
class CDocSink final : public DispatchSink {
 public:
  CDocSink();
  HWND FocusWindow() const { return focusWindow_; }

 private:
  void OnEvent(DISPID id, const DISPPARAMS& parameters) override;

  HWND focusWindow_ = nullptr;
};

// DWebBrowserEvents2 of one hosted browser: follows its top-level document with a CDocSink and
// keeps its text size at least at the middle step.
class CIESink final : public DispatchSink {
 public:
  explicit CIESink(IUnknown* browserControl);

  HRESULT Subscribe();
  // Cancels the document's and the browser's subscriptions; the sink then lets go of both.
  void Unsubscribe();
  // The current document's sink, or null.
  const CDocSink* DocSink() const { return docSink_.Get(); }

 private:
  void OnEvent(DISPID id, const DISPPARAMS& parameters) override;
  void OnBeforeNavigate2();
  void OnDocumentComplete(const DISPPARAMS& parameters);
  void OnQuit();
  bool IsTopLevel(const VARIANT& sender) const;
  void FollowDocument(IWebBrowser2& browser);
  void ForgetDocument();
  static void RaiseTextSize(IWebBrowser2& browser);

  ComPtr<IUnknown> browserControl_;
  ComPtr<IUnknown> document_;
  EventSubscription browserEvents_;
  EventSubscription documentEvents_;
  ComPtr<CDocSink> docSink_;
};

}  // namespace platform::win32
