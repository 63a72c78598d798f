// For the real-display test: the Output sheet with the engrave page on a job
// of one pattern of the data folder, as the operator sees it. Prints
// "field <x> <y>" (the start position field's centre on the screen) and
// "highest <value>" (the largest start the job allows, as the field shows it)
// once the sheet is shown, then "shown <text>" when the field shows another text.
// Nothing is engraved: the test leaves the sheet by a signal.

#include <QApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cylmain/app/engr_app.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/output/engrave_dlg.h"
#include "framework/property_sheet.h"
#include "framework/uires_resources.h"
#include "patternio/patternio.h"
#include "uires/resource_ids.h"

namespace {

void Say(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const char* home = std::getenv("ORV_HOME");
  if (!home) {
    Say("ORV_HOME is not set");
    return 2;
  }
  QApplication qt(argc, argv);
  framework::UiresResources resources;
  framework::SetResources(&resources);
  CEngrApp app;
  CEngrDoc doc;
  const std::string folder = std::string(home) + "/";
  HORV h = ORVFILE_CreateORVEx((folder + "PROBE.SEP").c_str(), 40, 80, 0, PUB_GREY8);
  if (h) ORVFILE_DeleteHandle(h);
  if (!h || doc.AddFile("PROBE.SEP", folder.c_str()) < 0) {
    Say("the probe's pattern could not be added");
    return 1;
  }
  framework::PropertySheet sheet("Output");
  auto* page = new CEngraveDlg(&doc);
  sheet.AddPage(page);
  // Whatever kind of edit the page built: the display test judges the field
  // by what it shows.
  QWidget* field = page->GetDlgItem(uires::IDC_START_POSITION);
  if (!field) {
    Say("the page has no start position field");
    return 1;
  }
  QTimer watch;
  QString shown = framework::ControlText(field);
  QObject::connect(&watch, &QTimer::timeout, field, [field, &shown] {
    const QString now = framework::ControlText(field);
    if (now == shown) return;
    shown = now;
    Say("shown " + now.toStdString());
  });
  watch.start(20);
  sheet.show();
  QTimer::singleShot(500, field, [field, &doc] {
    const QPoint centre = field->mapToGlobal(field->rect().center());
    Say("field " + std::to_string(centre.x()) + " " + std::to_string(centre.y()));
    char highest[32];
    std::snprintf(highest, sizeof highest, "%.3lf", std::floor(doc.GetLength() - doc.GetParameterSum(307)));
    Say(std::string("highest ") + highest);
  });
  const int result = qt.exec();
  framework::SetResources(nullptr);
  return result;
}
