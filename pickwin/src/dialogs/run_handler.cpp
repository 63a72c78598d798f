/*
 * Calls a handler and turns whatever it throws into a log line. The caller is not told of a
 * failure, so one that needs to know sets a flag as the handler's last step.
 */
#include <exception>
#include <new>

#include "dialogs/run_handler.h"
#include "faultbook/faultbook.h"

namespace pickwin {

namespace {
constexpr DWORD ERR_OUT_OF_MEMORY = 5;
}

void RunHandler(const char* where, const std::function<void()>& handler) {
  // bad_alloc derives from std::exception and must be caught first.
  try {
    handler();
  } catch (const std::bad_alloc&) {
    ORVERROR_WriteToLOGFile("%s: out of memory\n", where);
    ORVERROR_ShowErrorEx(ERR_OUT_OF_MEMORY, nullptr);
  } catch (const std::exception& e) {
    ORVERROR_WriteToLOGFile("%s: %s\n", where, e.what());
  } catch (...) {
    ORVERROR_WriteToLOGFile("%s: failed\n", where);
  }
}

}  // namespace pickwin
