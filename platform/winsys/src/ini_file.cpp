#include "orv/text.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {
bool IsStorable(std::string_view text, bool isName) {
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\0') return false;
    if (isName && (c == '=' || c == '[' || c == ']')) return false;
  }
  return !isName || !text.empty();
}
}  // namespace

void IniFile::Load(const std::string& path) {
  path_ = path;
  sections_.clear();
  auto text = ReadWholeFile(path);
  if (!text) return;
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(pos, end - pos);
    pos = end + 1;
    // Every carriage return at the end goes: a value ending in one would
    // come back without it after a save.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = &FindOrAdd(std::string_view(line).substr(1, line.size() - 2));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || !current || eq == 0) continue;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    bool found = false;
    for (auto& e : current->entries)
      if (orv::EqualsNoCase(e.key, key)) {
        e.value = value;
        found = true;
      }
    if (!found) current->entries.push_back({key, value});
  }
}

const std::string* IniFile::Get(std::string_view section, std::string_view key) const {
  for (const auto& s : sections_)
    if (orv::EqualsNoCase(s.name, section))
      for (const auto& e : s.entries)
        if (orv::EqualsNoCase(e.key, key)) return &e.value;
  return nullptr;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsStorable(section, true) || !IsStorable(key, true) || !IsStorable(value, false)) return false;
  Section& s = FindOrAdd(section);
  for (auto& e : s.entries)
    if (orv::EqualsNoCase(e.key, key)) {
      e.value = std::string(value);
      return true;
    }
  s.entries.push_back({std::string(key), std::string(value)});
  return true;
}

bool IniFile::Save(std::string* error) const { return WriteFileAtomic(path_, Serialise(), error); }

bool IniFile::SetAndSave(std::string_view section, std::string_view key, std::string_view value,
                         std::string* error) {
  IniFile before = *this;
  if (!Set(section, key, value)) {
    if (error) *error = "cannot store [" + std::string(section) + "] " + std::string(key) + " in '" + path_ + "'";
    return false;
  }
  if (Save(error)) return true;
  *this = std::move(before);
  return false;
}

std::string IniFile::Serialise() const {
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    out += "\n";
  }
  return out;
}

IniFile::Section& IniFile::FindOrAdd(std::string_view name) {
  for (auto& s : sections_)
    if (orv::EqualsNoCase(s.name, name)) return s;
  sections_.push_back({std::string(name), {}});
  return sections_.back();
}

}  // namespace winsys
