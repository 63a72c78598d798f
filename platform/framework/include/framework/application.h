#pragma once

// The application object: the registry key and profile access, the main
// window, the message pump that keeps the GUI alive during long waits, and the
// idle processing. It is not the QApplication; it lives beside it.

#include <QMetaObject>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command_target.h"
#include "orv/export.h"

class QMainWindow;

namespace framework {

class ORV_EXPORT Application : public CommandTarget {
 public:
  // Returns true when it wants another idle pass.
  using IdleHook = std::function<bool(int count)>;

  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object, nullptr when none exists.
  static Application* Current();

  void SetRegistryKey(std::string_view key);
  std::string RegistryKey() const;
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const;
  int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const;
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteProfileInt(std::string_view section, std::string_view key, int value);

  void SetMainWindow(QMainWindow* window) { mainWindow_ = window; }
  QMainWindow* MainWindow() const { return mainWindow_; }

  // Installs the pump into the platform's seam (HELPER_CheckForMessage):
  // pending Qt events, then timers due on the virtual clock. Removed again
  // when the object goes.
  void InstallMessagePump();
  // Runs idle processing when the event loop is about to wait.
  void InstallIdleProcessing();

  void AddIdleHook(IdleHook hook);
  // One idle pass at the given count; true when more idle work is wanted.
  // Count 0 runs the idle updates of the commands first.
  virtual bool OnIdle(int count);
  // Runs OnIdle(0), OnIdle(1), ... while it asks for more (bounded).
  void RunIdle();
  // The command updates that run at idle (set by the main window).
  void SetIdleUpdate(std::function<void()> update) { idleUpdate_ = std::move(update); }

 private:
  QMainWindow* mainWindow_ = nullptr;
  std::vector<IdleHook> idleHooks_;
  std::function<void()> idleUpdate_;
  bool pumpInstalled_ = false;
  bool inIdle_ = false;
  QMetaObject::Connection idleConnection_;
};

}  // namespace framework
