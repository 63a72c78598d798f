/*
 * Serves resource lookups from the uires tables and loads the main window's menu, accelerators and
 * toolbar from them. Bitmaps are kept after their first load; the other lookups go straight to the
 * tables.
 */
#include "framework/uires_resources.h"

#include "uires/uires.h"

namespace framework {

const uires::DialogTemplate* UiresResources::FindDialog(int id) const { return uires::FindDialog(id); }

std::vector<std::string> UiresResources::DialogInit(int dialogId, int controlId) const {
  std::vector<std::string> texts;
  // A null text becomes an empty entry, since a std::string must not be built from null.
  for (const uires::DialogInitEntry& entry : uires::DialogInit(dialogId))
    if (entry.controlId == controlId) texts.emplace_back(entry.text ? entry.text : "");
  return texts;
}

const char* UiresResources::FindString(int id) const { return uires::FindString(id); }

const uires::BitmapResource* UiresResources::FindBitmap(int id) const {
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) {
    uires::BitmapResource bitmap = uires::LoadBitmap(id);
    // A load without a positive size returns null and is not stored, so the next request for that
    // id tries again.
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    it = bitmaps_.emplace(id, std::move(bitmap)).first;
  }
  return &it->second;
}

void LoadMainFrameResources(MainWindow& window, const ResourceSource& resources) {
  // The lookup captures resources by reference, so the source must outlive the window's use of it.
  window.Actions().SetStringLookup([&resources](int id) { return resources.FindString(id); });
  window.LoadMenu(uires::MainMenu());
  const std::span<const uires::Accelerator> accelerators = uires::Accelerators();
  window.LoadAccelerators(accelerators.data(), accelerators.size());
  const uires::ToolbarTemplate& toolbar = uires::Toolbar();
  window.LoadToolBar(toolbar, resources.FindBitmap(toolbar.id));
}

}  // namespace framework
