/*
 * Holds the process-wide application object, passes profile settings through to the platform
 * layer, and ties that layer's message pump and Qt's idle moments to the framework. The pump runs
 * Qt's events first and then every timer set's due ticks. Idle work starts when the event
 * dispatcher is about to block: RunIdle calls OnIdle with a rising pass count until no hook wants
 * more or the pass limit is reached.
 */
#include "framework/application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

#include "framework/timers.h"
#include "winsys/winsys.h"

namespace framework {

namespace {
Application* g_current = nullptr;
// Idle passes per wait; a hook that always wants more must not hang the loop.
constexpr int kMaxIdlePasses = 16;
}  // namespace

Application::Application() {
  // The first object made stays the current one; a later one leaves it in place, and its
  // destructor does not clear it.
  if (!g_current) g_current = this;
}

Application::~Application() {
  if (pumpInstalled_) winsys::SetMessagePump(nullptr);
  // The connected lambda holds a bare this, so the connection must not outlive the object.
  if (idleConnection_) QObject::disconnect(idleConnection_);
  if (g_current == this) g_current = nullptr;
}

Application* Application::Current() { return g_current; }

void Application::SetRegistryKey(std::string_view key) { winsys::SetRegistryKey(key); }
std::string Application::RegistryKey() const { return winsys::GetRegistryKey(); }

std::string Application::GetProfileString(std::string_view section, std::string_view key,
                                          std::string_view defaultValue) const {
  return winsys::GetProfileString(section, key, defaultValue);
}

int Application::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const {
  return winsys::GetProfileInt(section, key, defaultValue);
}

bool Application::WriteProfileString(std::string_view section, std::string_view key,
                                     std::string_view value) {
  return winsys::WriteProfileString(section, key, value);
}

bool Application::WriteProfileInt(std::string_view section, std::string_view key, int value) {
  return winsys::WriteProfileInt(section, key, value);
}

void Application::InstallMessagePump() {
  winsys::SetMessagePump([] {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    TimerSet::DeliverAllDue();
  });
  pumpInstalled_ = true;
}

void Application::InstallIdleProcessing() {
  if (idleConnection_) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  // Without a dispatcher nothing is connected, and a later call can still install the hook.
  if (!dispatcher) return;
  idleConnection_ =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { RunIdle(); });
}

void Application::AddIdleHook(IdleHook hook) {
  if (hook) idleHooks_.push_back(std::move(hook));
}

bool Application::OnIdle(int count) {
  if (count == 0 && idleUpdate_) idleUpdate_();
  bool more = false;
  // The hook stands left of the || so that it runs even when an earlier one already asked for
  // more.
  for (const IdleHook& hook : idleHooks_) more = hook(count) || more;
  return more;
}

void Application::RunIdle() {
  // Idle work may pump messages itself; it must not nest.
  if (inIdle_) return;
  inIdle_ = true;
  for (int count = 0; count < kMaxIdlePasses && OnIdle(count); ++count) {
  }
  inIdle_ = false;
}

}  // namespace framework
