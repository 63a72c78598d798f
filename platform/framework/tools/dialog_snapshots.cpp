// Builds every dialog of the resource module offscreen and saves a PNG of each
// (named after the dialog) into the folder given on the command line.

#include <QApplication>

#include "framework/template_dialog.h"
#include "framework/uires_resources.h"
#include "snapshot_folder.h"
#include "uires/uires.h"

int main(int argc, char** argv) {
  orvtest::SnapshotFolder shots;
  if (const int failed = shots.Open(argc, argv, "dialog_home")) return failed;
  QApplication app(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  for (const uires::DialogTemplate* dialog : uires::AllDialogs()) {
    framework::TemplateDialog window(*dialog);
    window.InitDialog();
    shots.Save(window, QString::fromUtf8(dialog->name));
  }
  framework::SetResources(nullptr);
  return shots.ExitCode();
}
