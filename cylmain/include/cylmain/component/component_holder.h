#pragma once

// The one outside in-process component the application keeps from start-up
// to shutdown. This system has no component framework: the holder is given a
// factory that makes the component, and without one it creates none and its
// release does nothing. Every failing call of the component becomes a
// CTesmoException through one of three checks.

#include <cstdint>
#include <functional>

#include "cylmain/component/tesmo_exception.h"
#include "orv/export.h"

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010E);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT REGDB_E_IIDNOTREG = static_cast<HRESULT>(0x80040155);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// The companion interface the component hands out at release.
class IComponentCompanion {
 public:
  virtual ~IComponentCompanion() = default;
  virtual HRESULT Close() = 0;  // the companion's slot 3
  virtual void Release() = 0;
};

// The component's interface, as far as this application uses it.
class IOrvComponent {
 public:
  virtual ~IOrvComponent() = default;
  virtual HRESULT Stop() = 0;                                     // slot 150
  virtual HRESULT TakeCompanion(IComponentCompanion** out) = 0;   // slot 149, the caller releases it
  virtual HRESULT PeekCompanion(IComponentCompanion** out) = 0;   // slot 148, not to be released
  virtual void Release() = 0;
  // The error the component itself reports for its last failure.
  virtual CTesmoException LastError() const = 0;
};

// Which check a result goes through: creation, a call of the component, a
// call of its companion.
enum class ComponentCheck { Create = 1, Call = 2, Companion = 3 };

// The exception code for a failing result; 0 when it passes, and -1 where the
// component is asked for its own error (E_FAIL with an interface at hand).
ORV_EXPORT int ComponentErrorCode(ComponentCheck check, HRESULT result, bool withInterface);
// Throws the CTesmoException the result maps to; returns when it passes.
ORV_EXPORT void CheckComponentResult(ComponentCheck check, HRESULT result, const IOrvComponent* component);

class ORV_EXPORT CComponentHolder {
 public:
  // Makes the component into *out (in-process, no outer object).
  using Factory = std::function<HRESULT(IOrvComponent** out)>;

  explicit CComponentHolder(Factory factory = {});
  // Releases a component still held; errors then are only logged.
  ~CComponentHolder();
  CComponentHolder(const CComponentHolder&) = delete;
  CComponentHolder& operator=(const CComponentHolder&) = delete;

  void SetFactory(Factory factory) { m_Factory = std::move(factory); }
  // Throws CTesmoException when creation fails.
  void Create();
  // Stops the component, hands back its companion and lets both go; throws
  // CTesmoException when a call fails.
  void Release();
  IOrvComponent* Get() const { return m_pComponent; }

 private:
  Factory m_Factory;
  IOrvComponent* m_pComponent = nullptr;
};
