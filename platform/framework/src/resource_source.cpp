/*
 * Holds the process-wide pointer to the default resources and looks up dialogs, strings and
 * bitmaps by id in plain tables. The searches are linear, so the first entry wins among equal ids,
 * and a missing id gives null.
 */
#include "framework/resource_source.h"

namespace framework {

namespace {
const ResourceSource* g_resources = nullptr;
}

ResourceSource::~ResourceSource() = default;

// Only the pointer is stored, so the source must outlive its use or be replaced first.
void SetResources(const ResourceSource* source) { g_resources = source; }
const ResourceSource* Resources() { return g_resources; }

void TableResources::AddDialogInit(const uires::DialogInitEntry* entries, size_t count) {
  // Repeated calls add to the entries already there. The entries' texts are not copied and must
  // stay valid.
  init_.insert(init_.end(), entries, entries + count);
}

const uires::DialogTemplate* TableResources::FindDialog(int id) const {
  for (const uires::DialogTemplate* dialog : dialogs_)
    if (dialog->id == id) return dialog;
  return nullptr;
}

std::vector<std::string> TableResources::DialogInit(int dialogId, int controlId) const {
  std::vector<std::string> texts;
  // Collects matches in table order; a null text becomes an empty string and so keeps its place in
  // the list.
  for (const uires::DialogInitEntry& entry : init_)
    if (entry.dialogId == dialogId && entry.controlId == controlId) texts.emplace_back(entry.text ? entry.text : "");
  return texts;
}

const char* TableResources::FindString(int id) const {
  for (const uires::StringEntry& entry : strings_)
    if (entry.id == id) return entry.text;
  return nullptr;
}

const uires::BitmapResource* TableResources::FindBitmap(int id) const {
  for (const uires::BitmapResource* bitmap : bitmaps_)
    if (bitmap->id == id) return bitmap;
  return nullptr;
}

}  // namespace framework
