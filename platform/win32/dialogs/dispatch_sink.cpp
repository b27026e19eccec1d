#include "dispatch_sink.h"

namespace platform::win32 {

STDMETHODIMP DispatchSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, events_)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) DispatchSink::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) DispatchSink::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP DispatchSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP DispatchSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DispatchSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP DispatchSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                  UINT*) {
  static const DISPPARAMS kNone{};
  // The source may go away inside the handler's calls; keep this sink alive until it returns.
  AddRef();
  OnEvent(id, parameters ? *parameters : kNone);
  Release();
  return S_OK;
}

HRESULT EventSubscription::Subscribe(IUnknown* source, const IID& events, IUnknown* sink) {
  Cancel();
  if (!source) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  HRESULT result = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  if (FAILED(result)) return result;
  ComPtr<IConnectionPoint> point;
  result = container->FindConnectionPoint(events, point.Put());
  if (FAILED(result)) return result;
  result = point->Advise(sink, &cookie_);
  if (FAILED(result)) return result;
  point_ = std::move(point);
  return S_OK;
}

void EventSubscription::Cancel() {
  if (!point_) return;
  ComPtr<IConnectionPoint> point = std::move(point_);
  point->Unadvise(cookie_);
  cookie_ = 0;
}

}  // namespace platform::win32
