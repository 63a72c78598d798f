/*
 * Keeps the current operator messages, one text per key in the order first raised, behind one
 * mutex. The serial grows whenever the list changes, so a reader can compare it with the last one
 * seen before copying the texts.
 */
#include "winsys/operator_alerts.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace winsys {
namespace {

std::mutex g_mutex;
std::vector<std::pair<std::string, std::string>> g_alerts;  // key, text; oldest first
uint64_t g_serial = 0;

// Call with g_mutex held; the iterator is only good until the list changes.
auto Find(const std::string& key) {
  return std::find_if(g_alerts.begin(), g_alerts.end(), [&](const auto& alert) { return alert.first == key; });
}

}  // namespace

void RaiseAlert(const std::string& key, const std::string& text) {
  std::lock_guard lock(g_mutex);
  if (auto it = Find(key); it != g_alerts.end()) {
    if (it->second == text) return;
    it->second = text;
  } else if (g_alerts.size() < kMaxAlerts) {
    g_alerts.emplace_back(key, text);
  } else {
    // A new key is dropped once the list is full; known keys can still change their text.
    return;
  }
  ++g_serial;
}

void ClearAlert(const std::string& key) {
  std::lock_guard lock(g_mutex);
  auto it = Find(key);
  if (it == g_alerts.end()) return;
  g_alerts.erase(it);
  ++g_serial;
}

std::vector<std::string> Alerts() {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> texts;
  for (const auto& alert : g_alerts) texts.push_back(alert.second);
  return texts;
}

uint64_t AlertsSerial() {
  std::lock_guard lock(g_mutex);
  return g_serial;
}

void ResetAlerts() {
  std::lock_guard lock(g_mutex);
  g_alerts.clear();
  ++g_serial;
}

}  // namespace winsys
