// Builds every dialog of the resource module offscreen and saves a PNG of each
// (named after the dialog) into the folder given on the command line.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "framework/template_dialog.h"
#include "framework/uires_resources.h"
#include "uires/uires.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  framework::UiresResources resources;
  framework::SetResources(&resources);
  int failures = 0;
  for (const uires::DialogTemplate* dialog : uires::AllDialogs()) {
    framework::TemplateDialog window(*dialog);
    window.InitDialog();
    window.show();
    QApplication::processEvents();
    const QString path = QStringLiteral("%1/%2.png").arg(folder, QString::fromUtf8(dialog->name));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
      ++failures;
      continue;
    }
    std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), window.width(), window.height());
  }
  framework::SetResources(nullptr);
  return failures ? 1 : 0;
}
