/*
 * Hands out graph dialog objects behind an interface: a caller gets the factory from
 * DllGetSimpleClassObject, an object by name from CreateInstance, and ends it with Release. The
 * object keeps a pointer to the record of its last Show, and Hide and Release act on it, so the
 * record has to outlive the object.
 */
#include <cstring>
#include <new>

#include "faultbook/faultbook.h"
#include "pickwin/pickwin.h"
#include "winaid/winaid.h"

namespace pickwin {

namespace {

class CGraphDialog : public IGraphDialog {
 public:
  void Release() override {
    if (record_) ORVDLG_DeleteGraph(record_);
    // The object frees itself, so the caller's pointer is dead from here on.
    delete this;
  }

  BOOL Show(GRAPHPARAMS* record, int mode) override {
    record_ = record;
    if (!record) return FALSE;
    record->szFileName[sizeof record->szFileName - 1] = '\0';
    if (!HELPER_IsFileAvailable(record->szFileName)) return FALSE;
    ORVDLG_ReadGraphData(record->szFileName, record->byGraph, 256);
    ORVDLG_ShowGraph(record, mode);
    return TRUE;
  }

  void Hide() override {
    if (record_) ORVDLG_ShowGraph(record_, GRAPHMODE_HIDE);
  }

 private:
  GRAPHPARAMS* record_ = nullptr;
};

class CServerFactory : public ICServerFactory {
 public:
  int CreateInstance(const char* name, IGraphDialog** out) override {
    ORVERROR_WriteToLOGFileEx(4, "Hallo Factory\n");
    if (!out) return 0;
    *out = nullptr;
    if (!name || std::strcmp(name, "GraphObject") != 0) return 0;
    *out = new (std::nothrow) CGraphDialog;
    return *out ? 1 : 0;
  }
};

CServerFactory g_factory;

}  // namespace

}  // namespace pickwin

BOOL DllGetSimpleClassObject(void** out) {
  if (out) *out = static_cast<ICServerFactory*>(&pickwin::g_factory);
  return TRUE;
}
