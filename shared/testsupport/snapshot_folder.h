#pragma once

#include <QString>
#include <string>

class QWidget;

namespace orvtest {

// The folder a snapshot program saves its PNGs into, named on its command
// line, with a data folder (ORV_HOME) of the program's own inside it. The
// data folder starts empty, so no run sees what an earlier one left, and the
// user's own profile is never touched.
class SnapshotFolder {
 public:
  // Before the QApplication: reads `<program> <folder>`, puts Qt offscreen,
  // installs the program's writer of unit labels (so the pictures show the
  // labels the operator sees), makes both folders and points ORV_HOME at
  // `<folder>/<dataFolder>`; an
  // empty `dataFolder` leaves ORV_HOME to a program that brings its own.
  // Returns 0, or the exit code after saying what failed (2 usage, 1 folder).
  int Open(int argc, char** argv, const QString& dataFolder);

  const QString& Path() const { return path_; }
  const QString& DataPath() const { return dataPath_; }
  // The data folder with a trailing slash, as the pattern files' calls take it.
  std::string DataDir() const { return dataPath_.toStdString() + "/"; }

  // Shows the window if it is hidden, lets it paint and writes <name>.png.
  // Without `processEvents` the window is taken as it stands: a dialog that
  // has just opened has not yet taken the focus, so no blinking caret.
  bool Save(QWidget& window, const QString& name, bool processEvents = true);
  // Counts a failure the program found itself; it makes the exit code 1.
  void Fail() { ++failures_; }
  int ExitCode() const { return failures_ ? 1 : 0; }

 private:
  QString path_;
  QString dataPath_;
  int failures_ = 0;
};

}  // namespace orvtest
