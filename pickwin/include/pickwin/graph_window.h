#pragma once

// The graph editor's window: a modeless window per GRAPHPARAMS record, and
// the small factory that hands it out as an object.

#include "orv/export.h"
#include "orv/pickwin_records.h"
#include "orv/wintypes.h"

// Creates (first call), refreshes (PATTERN, FILE) or hides (HIDE) the
// record's window. The record must stay alive until ORVDLG_DeleteGraph.
ORV_EXPORT int ORVDLG_ShowGraph(GRAPHPARAMS* record, int mode);
// Safe inside the record's own callback: the window then goes once the
// callback has returned.
ORV_EXPORT void ORVDLG_DeleteGraph(GRAPHPARAMS* record);
ORV_EXPORT BOOL ORVDLG_IsGraphVisible(GRAPHPARAMS* record);

class ICSimpleCOM {
 public:
  virtual void Release() = 0;

 protected:
  virtual ~ICSimpleCOM() = default;
};

class IGraphDialog : public ICSimpleCOM {
 public:
  // 0 when the record's file does not exist; else reads its graph into
  // byGraph and shows the window.
  virtual BOOL Show(GRAPHPARAMS* record, int mode) = 0;
  virtual void Hide() = 0;
};

class ICServerFactory {
 public:
  // 1 and a new object for "GraphObject"; 0 for any other name.
  virtual int CreateInstance(const char* name, IGraphDialog** out) = 0;

 protected:
  ~ICServerFactory() = default;
};

// Stores the library's factory (an ICServerFactory*) in *out.
ORV_EXPORT BOOL DllGetSimpleClassObject(void** out);
