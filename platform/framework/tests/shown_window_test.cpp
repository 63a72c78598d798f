// Boxes and info windows belong to the window the operator looks at, carry
// the application's title and are on the screen when the call returns.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "faultbook/faultbook.h"
#include "framework/application.h"
#include "framework/qt_sinks.h"
#include "rigstatus/rigstatus.h"
#include "test_home.h"

namespace {

constexpr const char* kTitle = "LYX Windows Application";

class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.setGeometry(200, 150, 800, 600);
    main_.show();
    app_.SetMainWindow(&main_);
    QCoreApplication::processEvents();
  }
  // Shows a box and reads it while it is open; returns {parent, title}.
  std::pair<QWidget*, QString> BoxSeen() {
    std::pair<QWidget*, QString> seen{nullptr, QString()};
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen = {box->parentWidget(), box->windowTitle()};
        box->done(QMessageBox::Ok);
      }
    });
    ORVERROR_ShowErrorEx(85, nullptr);
    return seen;
  }

  orvtest::TempHome home_;
  framework::Application app_;
  QMainWindow main_;
  std::unique_ptr<framework::QtSinks> sinks_ = framework::InstallQtSinks();
};

TEST_F(ShownWindowTest, ABoxBelongsToTheMainWindowOrTheOpenDialogAndCarriesTheTitle) {
  main_.windowHandle()->requestActivate();
  QWidget* other = new QWidget;  // active, but not the operator's window
  other->show();
  QApplication::setActiveWindow(other);
  EXPECT_EQ(BoxSeen(), std::make_pair(static_cast<QWidget*>(&main_), QString(kTitle)));

  QDialog dialog(&main_);
  QWidget* ownerSeen = nullptr;
  QTimer::singleShot(0, [&] {
    ownerSeen = BoxSeen().first;
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(ownerSeen, &dialog);
  delete other;
}

TEST_F(ShownWindowTest, AnInfoWindowIsOwnedCentredTitledAndExposedWhenTheCallReturns) {
  const DWORD handle = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 0, nullptr);
  HDWGUI_ShowHDWInfo(handle, 3019, " Vertical Resolution < 24.00 ");
  QWidget* window = sinks_->Status().InfoWindow(handle);
  ASSERT_NE(window, nullptr);
  // The caller may wait next without pumping: exposed and painted already.
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_TRUE(window->windowHandle()->isExposed());
  EXPECT_EQ(window->parentWidget(), &main_);
  EXPECT_EQ(window->windowTitle(), kTitle);
  EXPECT_LE((window->frameGeometry().center() - main_.frameGeometry().center()).manhattanLength(), 2);

  HDWGUI_ShowStatusBox(4519);
  EXPECT_EQ(sinks_->Status().StatusBox()->windowTitle(), kTitle);
  HDWGUI_HideStatusBox();

  // The owner may go first: the window goes with it, the handle stays usable.
  HDWGUI_HideHDWInfo(handle);
  QDialog* dialog = new QDialog(&main_);
  dialog->setModal(true);
  dialog->show();
  const DWORD onDialog = HDWGUI_ShowHDWInfo(INFO_WINDOW_OPEN, 3002, nullptr);
  EXPECT_EQ(sinks_->Status().InfoWindow(onDialog)->parentWidget(), dialog);
  delete dialog;
  EXPECT_EQ(sinks_->Status().InfoWindow(onDialog), nullptr);
  HDWGUI_ShowHDWInfo(onDialog, 3002, nullptr);
  EXPECT_EQ(sinks_->Status().InfoWindow(onDialog)->parentWidget(), &main_);
  HDWGUI_HideHDWInfo(onDialog);
}

}  // namespace
