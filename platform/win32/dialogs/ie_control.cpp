#include "ie_control.h"

#include <shlwapi.h>

#include "browser_host.h"

namespace platform::win32 {

CIEControl::~CIEControl() {
  if (sink_) sink_->Unsubscribe();
  sink_.Reset();
  browser_.Reset();
  if (host_) DestroyWindow(host_);
}

bool CIEControl::Create(const RECT& area) {
  host_ = CreateWindowExW(0, kBrowserHostClass, L"Shell.Explorer.2", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                          area.left, area.top, area.right - area.left, area.bottom - area.top, dialog_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!host_) return false;
  SetWindowPos(host_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  ComPtr<IUnknown> control(HostedControl(host_));
  if (!control || FAILED(control.As(IID_IWebBrowser2, browser_))) return false;
  sink_ = ComPtr<CIESink>(new CIESink(control.Get()));
  if (FAILED(sink_->Subscribe())) return false;
  return SUCCEEDED(Navigate(reinterpret_cast<const wchar_t*>(address_)));
}

bool CIEControl::LoadHtml(const std::u16string& html) {
  if (!browser_) return false;
  Navigate(L"about:blank");
  ComPtr<IDispatch> document;
  if (FAILED(browser_->get_Document(document.Put())) || !document) return false;
  ComPtr<IHTMLDocument2> htmlDocument;
  if (FAILED(document.As(IID_IHTMLDocument2, htmlDocument))) return false;
  // The code units as they are: little-endian, no byte-order mark, no terminating zero.
  ComPtr<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(html.data()),
                                           static_cast<UINT>(html.size() * sizeof(char16_t))));
  if (!stream) return false;
  ComPtr<IPersistStreamInit> persist;
  if (FAILED(htmlDocument.As(IID_IPersistStreamInit, persist))) return false;
  return SUCCEEDED(persist->Load(stream.Get()));
}

HWND CIEControl::DocumentFocusWindow() const {
  const CDocSink* docSink = sink_ ? sink_->DocSink() : nullptr;
  return docSink ? docSink->FocusWindow() : nullptr;
}

void CIEControl::OnHtmlEvent(IHTMLEventObj* event) {
  if (!event) return;
  BSTR type = nullptr;
  event->get_type(&type);
  ComPtr<IHTMLElement> source;
  event->get_srcElement(source.Put());
  SysFreeString(type);
}

HRESULT CIEControl::Navigate(const wchar_t* address) {
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = SysAllocString(address);
  if (!target.bstrVal) return E_OUTOFMEMORY;
  const HRESULT result = browser_->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&target);
  return result;
}

}  // namespace platform::win32
