#pragma once

// The resource module's tables as the framework's resource source, and the
// main window's menu, accelerators and toolbar loaded from them.

#include <map>

#include "framework/main_window.h"
#include "framework/resource_source.h"
#include "orv/export.h"

namespace framework {

class ORV_EXPORT UiresResources : public ResourceSource {
 public:
  const uires::DialogTemplate* FindDialog(int id) const override;
  std::vector<std::string> DialogInit(int dialogId, int controlId) const override;
  const char* FindString(int id) const override;
  // Drawn once per id and kept.
  const uires::BitmapResource* FindBitmap(int id) const override;

 private:
  mutable std::map<int, uires::BitmapResource> bitmaps_;
};

// Menu, accelerators, toolbar (with its image strip) and the command strings.
ORV_EXPORT void LoadMainFrameResources(MainWindow& window, const ResourceSource& resources);

}  // namespace framework
