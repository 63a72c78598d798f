#pragma once

// The project's stand-in for the parts of the Windows API that headless code
// uses: the data folder, the profile store, the one clock and sleep, the
// message-pump seam and process priority.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/export.h"
#include "orv/vector_path.h"

namespace winsys {

// ---- Data folder --------------------------------------------------------
// $ORV_HOME, else ~/.local/share/VeldmarkOrv; created on first use.
ORV_EXPORT std::string DataFolder();
// Forget the cached folder so that a changed ORV_HOME takes effect (tests).
ORV_EXPORT void ResetDataFolder();
// Maps a path the system names the Windows way into the data folder:
// "c:\QUN_Repeats.txt" -> <data>/QUN_Repeats.txt, "\Laserdata-1.txt" ->
// <data>/Laserdata-1.txt. Backslashes become "/". A relative or POSIX path
// is returned with only its separators changed.
ORV_EXPORT std::string MapSystemPath(std::string_view windowsPath);
// The folder that stands for "beside the program": the data folder.
ORV_EXPORT std::string ProgramFolder();

// ---- Files --------------------------------------------------------------
// Writes the whole file through a temporary file in the same folder and a
// rename, so a crash leaves the old file or the new one. A link stays a link
// (the file it points to is replaced); an existing file keeps its mode.
// False on failure, with the reason in *error when given.
ORV_EXPORT bool WriteFileAtomic(const std::string& path, std::string_view content,
                                std::string* error = nullptr);
// Reads a regular file whole; nullopt (with errno) for anything else.
ORV_EXPORT std::optional<std::string> ReadWholeFile(const std::string& path);

// ---- INI files ------------------------------------------------------------
// One INI file in memory: case-insensitive sections and keys, order kept, written
// whole and atomically. Comments and lines that are no entry stay where they
// stand; an entry read from the file is written back as it was until it is
// set. Not thread-safe by itself; the owner locks.
class ORV_EXPORT IniFile {
 public:
  // Reads the file (a missing file is an empty one); false when it exists
  // but cannot be read. Blanks around a section name or a key are not part
  // of it ("19 = 1500" is key 19, value 1500).
  bool Load(const std::string& path);
  const std::string& Path() const { return path_; }
  const std::string* Get(std::string_view section, std::string_view key) const;
  // The keys of a section in file order, as they stand in the file.
  std::vector<std::string> Keys(std::string_view section) const;
  // Keys the loaded file names more than once in a section, as "[Section] key"
  // (the last value holds); at most 100.
  const std::vector<std::string>& Repeated() const { return repeated_; }
  // Sets the value in memory; false when a name or the value cannot be stored
  // (empty name, line breaks, '=' or brackets in a name, blanks around a
  // name).
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool Save(std::string* error = nullptr) const;
  // Forgets every section; the path stays.
  void Clear() {
    sections_.clear();
    repeated_.clear();
  }
  // Changes shared with other processes that write the same file: under an
  // advisory lock (<path>.lock) the file is read again, edit applies this
  // process's changes to what is on disk, and the result replaces the file.
  // Nothing is written when edit changes nothing. edit returns false to
  // refuse; then nothing is written either. Afterwards what is in memory is
  // what is on disk, also when the save failed.
  bool Update(const std::function<bool(IniFile&)>& edit, std::string* error = nullptr);
  // Update with one Set.
  bool SetAndSave(std::string_view section, std::string_view key, std::string_view value,
                  std::string* error = nullptr);
  std::string Serialise() const;

 private:
  // A line of the file: an entry (key not empty), or a line kept as it
  // stands (comment or not understood) in text.
  struct Entry {
    std::string key;
    std::string value;
    std::string text;  // for an entry: its line as read, until it is set
  };
  // The first section, without a name and a header, holds what stands
  // before the first header.
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section& FindOrAdd(std::string_view name);
  std::string path_;
  std::vector<Section> sections_;
  std::vector<std::string> repeated_;
};

// ---- Profile store ------------------------------------------------------
// One INI file per application key in the data folder (<key>.ini). Sections and
// keys are case-insensitive; every write replaces the file atomically and keeps
// what other processes wrote meanwhile (IniFile::Update); all calls are
// thread-safe. An integer that is not a whole number (or does not fit) is
// logged with its section and key and the default is returned. A value that
// could not be saved (full or read-only data folder) holds in memory until
// the program ends.
ORV_EXPORT void SetRegistryKey(std::string_view key);  // empty clears it
ORV_EXPORT std::string GetRegistryKey();               // "" when none is set
ORV_EXPORT std::string GetProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue);
ORV_EXPORT int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
ORV_EXPORT bool WriteProfileString(std::string_view section, std::string_view key,
                                   std::string_view value);
ORV_EXPORT bool WriteProfileInt(std::string_view section, std::string_view key, int value);
// Writes under a named profile: a file of its own beside the application's
// (<key>.<name>.ini). False for an empty name or one holding a path separator.
ORV_EXPORT bool WriteNamedProfileString(std::string_view profileName, std::string_view section,
                                        std::string_view key, std::string_view value);
// The values that could not be saved since the last call, "[Section] Key".
ORV_EXPORT std::vector<std::string> TakeUnsavedProfileValues();
// Forget what is cached in memory (tests that change the data folder).
ORV_EXPORT void ResetProfile();

// ---- Log seam -----------------------------------------------------------
// Where winsys sends the lines it has to report (a stored value that is not
// a number). The error library installs its log here when it is loaded;
// until then, and with nullptr, the lines go to standard error.
using LogWriter = void (*)(const char* line);
ORV_EXPORT void SetLogWriter(LogWriter writer);
ORV_EXPORT void WriteLogLine(const std::string& line);

// ---- Clock and sleep ----------------------------------------------------
// The one clock of the system: steady milliseconds. In virtual mode it starts
// at a fixed value, advances by exactly the slept time on Sleep and by
// PollStepMs on each NotePoll, and never by itself.
ORV_EXPORT uint64_t NowMs();
ORV_EXPORT uint32_t GetTickCount();  // NowMs truncated to 32 bits, as callers expect
ORV_EXPORT void Sleep(uint32_t ms);
// Called by anything that polls the machine without sleeping.
ORV_EXPORT void NotePoll();
ORV_EXPORT void SetVirtualTime(bool on, uint32_t pollStepMs = 1);
ORV_EXPORT bool IsVirtualTime();
ORV_EXPORT void AdvanceVirtualTime(uint64_t ms);
// High-resolution counter: microseconds of the same clock.
ORV_EXPORT bool QueryPerformanceCounter(int64_t* value);
ORV_EXPORT bool QueryPerformanceFrequency(int64_t* ticksPerSecond);
// Wall-clock local time for log stamps and file names (not for waits).
ORV_EXPORT std::string LocalTimeText(const char* strftimeFormat);

// ---- Message pump seam --------------------------------------------------
// The application installs its pump (Qt: processEvents); headless it does
// nothing. A test may install a scripted pump.
using MessagePump = std::function<void()>;
ORV_EXPORT void SetMessagePump(MessagePump pump);
// The pump installed now (empty when none), so a caller can chain to it.
ORV_EXPORT MessagePump CurrentMessagePump();
ORV_EXPORT void PumpMessages();

// ---- Process priority ---------------------------------------------------
enum class Priority { BelowNormal, Normal, AboveNormal, High };
// Asks for the priority and never fails the caller: returns false when the
// system refused, so the caller can log it and go on. No real-time policy.
ORV_EXPORT bool RequestProcessPriority(Priority priority);
ORV_EXPORT Priority CurrentRequestedPriority();

// ---- Vector paths -------------------------------------------------------
// The widest path the processor runs, and the widest the row kernels take:
// that one, lowered for the whole process by LimitVectorPaths (benchmarks
// compare the paths in one run; the processor's own limit always holds).
ORV_EXPORT orv::VectorPath OfferedVectorPath();
ORV_EXPORT orv::VectorPath UsableVectorPath();
ORV_EXPORT void LimitVectorPaths(orv::VectorPath widest);

}  // namespace winsys
