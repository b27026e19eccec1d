#include "ie_sink.h"

#include <exdispid.h>

namespace platform::win32 {
namespace {

// HTMLDocumentEvents (mshtml), which MinGW's import libraries do not define.
constexpr IID kHtmlDocumentEvents = {0x3050F260, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
constexpr DISPID kDocumentFocusIn = 1048;
// The five text sizes run from 0 (smallest) to 4; 2 is the middle.
constexpr LONG kMiddleTextSize = 2;

}  // namespace

CDocSink::CDocSink() : DispatchSink(kHtmlDocumentEvents) {}

void CDocSink::OnEvent(DISPID id, const DISPPARAMS&) {
  if (id == kDocumentFocusIn && !focusWindow_) focusWindow_ = GetFocus();
}

CIESink::CIESink(IUnknown* browserControl) : DispatchSink(DIID_DWebBrowserEvents2) {
  browserControl_.Share(browserControl);
}

HRESULT CIESink::Subscribe() {
  return browserEvents_.Subscribe(browserControl_.Get(), DIID_DWebBrowserEvents2, static_cast<IDispatch*>(this));
}

void CIESink::Unsubscribe() {
  ForgetDocument();
  browserEvents_.Cancel();
  browserControl_.Reset();
}

void CIESink::OnEvent(DISPID id, const DISPPARAMS& parameters) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2:
      OnBeforeNavigate2();
      break;
    case DISPID_DOCUMENTCOMPLETE:
      OnDocumentComplete(parameters);
      break;
    case DISPID_ONQUIT:
      OnQuit();
      break;
    default:
      break;
  }
}

void CIESink::OnBeforeNavigate2() {
  if (documentEvents_.Active()) ForgetDocument();
}

void CIESink::OnDocumentComplete(const DISPPARAMS& parameters) {
  // DocumentComplete(pDisp, URL): arguments arrive last first.
  if (parameters.cArgs < 2 || !IsTopLevel(parameters.rgvarg[1])) return;
  ComPtr<IWebBrowser2> browser;
  if (FAILED(browserControl_.As(IID_IWebBrowser2, browser))) return;
  FollowDocument(*browser.Get());
  RaiseTextSize(*browser.Get());
}

void CIESink::OnQuit() { browserEvents_.Cancel(); }

bool CIESink::IsTopLevel(const VARIANT& sender) const {
  IDispatch* dispatch = nullptr;
  if (sender.vt == VT_DISPATCH) {
    dispatch = sender.pdispVal;
  } else if (sender.vt == (VT_DISPATCH | VT_BYREF) && sender.ppdispVal) {
    dispatch = *sender.ppdispVal;
  }
  if (!dispatch || !browserControl_) return false;
  ComPtr<IUnknown> identity;
  if (FAILED(dispatch->QueryInterface(IID_IUnknown, identity.PutVoid()))) return false;
  return identity.Get() == browserControl_.Get();
}

void CIESink::FollowDocument(IWebBrowser2& browser) {
  ForgetDocument();
  ComPtr<CDocSink> sink(new CDocSink());
  ComPtr<IDispatch> document;
  if (FAILED(browser.get_Document(document.Put())) || !document) return;
  if (FAILED(document.As(IID_IUnknown, document_))) return;
  documentEvents_.Subscribe(document_.Get(), kHtmlDocumentEvents, static_cast<IDispatch*>(sink.Get()));
  docSink_ = std::move(sink);
}

void CIESink::ForgetDocument() {
  documentEvents_.Cancel();
  document_.Reset();
  docSink_.Reset();
}

void CIESink::RaiseTextSize(IWebBrowser2& browser) {
  VARIANT size;
  VariantInit(&size);
  if (FAILED(browser.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &size))) return;
  VARIANT asLong;
  VariantInit(&asLong);
  const bool known = SUCCEEDED(VariantChangeType(&asLong, &size, 0, VT_I4));
  VariantClear(&size);
  if (!known || asLong.lVal >= kMiddleTextSize) return;
  VARIANT middle;
  VariantInit(&middle);
  middle.vt = VT_I4;
  middle.lVal = kMiddleTextSize;
  browser.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &middle, nullptr);
}

}  // namespace platform::win32
