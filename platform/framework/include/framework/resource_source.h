#pragma once

// Where dialogs, strings, bitmaps and dialog-init lists come from: the
// resource module's tables, or a test's own. The application makes one source
// current, as it makes the resource module the resource handle.

#include <string>
#include <vector>

#include "orv/export.h"
#include "uires/resource_types.h"

namespace framework {

class ORV_EXPORT ResourceSource {
 public:
  virtual ~ResourceSource();
  virtual const uires::DialogTemplate* FindDialog(int id) const = 0;
  // The strings filled into a combo or list at creation, in order.
  virtual std::vector<std::string> DialogInit(int dialogId, int controlId) const = 0;
  virtual const char* FindString(int id) const = 0;
  virtual const uires::BitmapResource* FindBitmap(int id) const = 0;
};

// A source over tables given as arrays (tests, tools).
class ORV_EXPORT TableResources : public ResourceSource {
 public:
  void AddDialog(const uires::DialogTemplate* dialog) { dialogs_.push_back(dialog); }
  void AddDialogInit(const uires::DialogInitEntry* entries, size_t count);
  void AddString(int id, const char* text) { strings_.push_back({id, text}); }
  void AddBitmap(const uires::BitmapResource* bitmap) { bitmaps_.push_back(bitmap); }

  const uires::DialogTemplate* FindDialog(int id) const override;
  std::vector<std::string> DialogInit(int dialogId, int controlId) const override;
  const char* FindString(int id) const override;
  const uires::BitmapResource* FindBitmap(int id) const override;

 private:
  std::vector<const uires::DialogTemplate*> dialogs_;
  std::vector<uires::DialogInitEntry> init_;
  std::vector<uires::StringEntry> strings_;
  std::vector<const uires::BitmapResource*> bitmaps_;
};

// The current source (nullptr when none); the caller keeps ownership.
ORV_EXPORT void SetResources(const ResourceSource* source);
ORV_EXPORT const ResourceSource* Resources();

}  // namespace framework
