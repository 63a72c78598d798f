/*
 * Prepares the folders of a program that renders windows to PNG files, then grabs each window into
 * one. Open must succeed before Save, as it sets the path that picture names are joined to. A
 * failed save is counted and reported to the caller, who may go on with the next picture; the
 * count decides the exit code.
 */
#include "snapshot_folder.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "framework/qt_sinks.h"
#include "rigsetup/rigsetup.h"

namespace orvtest {

int SnapshotFolder::Open(int argc, char** argv, const QString& dataFolder) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argc > 0 ? argv[0] : "snapshots");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  rigsetup::SetMeasureTextReplacer(&framework::ReplaceMeasureText);
  path_ = QString::fromLocal8Bit(argv[1]);
  if (dataFolder.isEmpty()) {
    if (QDir().mkpath(path_)) return 0;
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  dataPath_ = path_ + "/" + dataFolder;
  QDir(dataPath_).removeRecursively();
  // mkpath makes missing parents too, so the output folder needs no call of its own on this path.
  if (!QDir().mkpath(dataPath_)) {
    std::fprintf(stderr, "cannot create %s\n", dataPath_.toLocal8Bit().constData());
    return 1;
  }
  ::setenv("ORV_HOME", dataPath_.toLocal8Bit().constData(), 1);
  return 0;
}

bool SnapshotFolder::Save(QWidget& window, const QString& name, bool processEvents) {
  if (!window.isVisible()) window.show();
  if (processEvents) QApplication::processEvents();
  const QString path = QStringLiteral("%1/%2.png").arg(path_, name);
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
    ++failures_;
    return false;
  }
  std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), window.width(), window.height());
  return true;
}

}  // namespace orvtest
