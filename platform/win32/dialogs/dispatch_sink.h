// What ATL's event-sink bases give a class: an IDispatch that a connection point can call with
// one dispatch interface's events, plus the subscription (Advise/Unadvise) to a source.
#pragma once

#include "../win32_api.h"

#include <ocidl.h>
#include <oleauto.h>

#include "com_ptr.h"

namespace platform::win32 {

// COM objects are deleted by their own Release, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class DispatchSink : public IDispatch {
 public:
  explicit DispatchSink(const IID& events) : events_(events) {}
  DispatchSink(const DispatchSink&) = delete;
  DispatchSink& operator=(const DispatchSink&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

 protected:
  virtual ~DispatchSink() = default;
  virtual void OnEvent(DISPID id, const DISPPARAMS& parameters) = 0;

 private:
  LONG references_ = 1;
  const IID events_;
};
#pragma GCC diagnostic pop

// One subscription of a sink to a source's connection point; cancelled at the latest when it goes.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  ~EventSubscription() { Cancel(); }

  HRESULT Subscribe(IUnknown* source, const IID& events, IUnknown* sink);
  void Cancel();
  bool Active() const { return static_cast<bool>(point_); }

 private:
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace platform::win32
