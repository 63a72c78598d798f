#include "api/library_app.h"

#include "faultbook/faultbook.h"

namespace patternio {

CDLLApp::CDLLApp() {
  m_wCounter = 1;
  ORVERROR_WriteToLOGFile("patternio.dll initialized\n");
}

CDLLApp::~CDLLApp() {
  // Each destructor closes its file (and writes rows still waiting).
  m_files.clear();
  ORVERROR_WriteToLOGFile("ORVFILE.DLL leaved\n");
}

CDLLApp& LibraryApp() {
  static CDLLApp app;
  return app;
}

}  // namespace patternio
