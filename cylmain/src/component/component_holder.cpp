/*
 * Holds one component made by a factory and turns failed HRESULTs into exceptions. Create fills
 * the holder; Release stops the component, gets its companion, lets the component go and closes
 * the companion last. The destructor runs the same release but logs a CTesmoException instead of
 * passing it on.
 */
#include "cylmain/component/component_holder.h"

#include "faultbook/faultbook.h"

namespace {

struct CodeRow {
  HRESULT result;
  int code[3];  // check 1, 2, 3
};

// E_FAIL is not here: it depends on the check and on the interface.
constexpr CodeRow kCodes[] = {
    {E_NOTIMPL, {8, 8, 8}},           {E_NOINTERFACE, {17, 17, 17}},       {E_POINTER, {7, 7, 7}},
    {E_ABORT, {15, 15, 15}},          {E_UNEXPECTED, {13, 13, 13}},        {RPC_E_CHANGED_MODE, {18, 18, 18}},
    {RPC_E_WRONG_THREAD, {27, 27, 27}}, {REGDB_E_CLASSNOTREG, {25, 25, 25}}, {REGDB_E_IIDNOTREG, {26, 26, 26}},
    {E_ACCESSDENIED, {16, 16, 16}},   {E_HANDLE, {14, 14, 14}},            {E_OUTOFMEMORY, {1, 1, 1}},
    {E_INVALIDARG, {6, 6, 6}},
};
constexpr int kOtherFailure[3] = {11, 12, 13};

}  // namespace

// Gives 0 for success and -1 when the component itself holds the error, which needs E_FAIL, an
// interface and a check other than Companion. E_FAIL without an interface gives 11 for Create and
// 12 for Call.
int ComponentErrorCode(ComponentCheck check, HRESULT result, bool withInterface) {
  if (result >= 0) return 0;
  // The checks count from 1, the table columns from 0.
  const int column = static_cast<int>(check) - 1;
  if (result == E_FAIL) {
    if (check == ComponentCheck::Companion) return 13;
    if (withInterface) return -1;
    return check == ComponentCheck::Create ? 11 : 12;
  }
  for (const CodeRow& row : kCodes)
    if (row.result == result) return row.code[column];
  return kOtherFailure[column];
}

void CheckComponentResult(ComponentCheck check, HRESULT result, const IOrvComponent* component) {
  const int code = ComponentErrorCode(check, result, component != nullptr);
  if (code == 0) return;
  // A negative code arises only with an interface, so component is not null here.
  if (code < 0) throw component->LastError();
  throw CTesmoException(code, __FILE__, __LINE__);
}

CComponentHolder::CComponentHolder(Factory factory) : m_Factory(std::move(factory)) {}

CComponentHolder::~CComponentHolder() {
  if (!m_pComponent) return;
  try {
    Release();
  } catch (const CTesmoException& e) {
    ORVERROR_WriteToLOGFile("component release at program end: %s \n", e.what());
  }
  // Still set if stopping or getting the companion failed; a failed companion Close comes after
  // the pointer was cleared.
  if (m_pComponent) {
    m_pComponent->Release();
    m_pComponent = nullptr;
  }
}

void CComponentHolder::Create() {
  // Having no factory is no error: the holder stays empty and Release returns at once.
  if (!m_Factory) {
    ORVERROR_WriteToLOGFile("no component on this system, none created \n");
    return;
  }
  IOrvComponent* component = nullptr;
  const HRESULT result = m_Factory(&component);
  if (result < 0 && component) {
    component->Release();  // a failed creation hands nothing over
    component = nullptr;
  }
  CheckComponentResult(ComponentCheck::Create, result, nullptr);
  m_pComponent = component;
}

void CComponentHolder::Release() {
  if (!m_pComponent) return;
  CheckComponentResult(ComponentCheck::Call, m_pComponent->Stop(), m_pComponent);
  IComponentCompanion* companion = nullptr;
  // A taken companion must be released here; a peeked one is only borrowed and must not be.
  bool peeked = false;
  HRESULT result = m_pComponent->TakeCompanion(&companion);
  if (result == E_NOTIMPL) {
    companion = nullptr;
    result = m_pComponent->PeekCompanion(&companion);
    peeked = true;
  }
  try {
    CheckComponentResult(ComponentCheck::Call, result, m_pComponent);
  } catch (...) {
    if (companion && !peeked) companion->Release();
    throw;
  }
  m_pComponent->Release();
  m_pComponent = nullptr;
  // A component that hands out no companion leaves nothing to close.
  if (!companion) return;
  result = companion->Close();
  // Released before the check, since a throw there would leave the reference held.
  if (!peeked) companion->Release();
  CheckComponentResult(ComponentCheck::Companion, result, nullptr);
}
