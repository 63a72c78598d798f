/*
 * Builds the About box from the fixed-size text fields of a record and runs it. CreateAboutDialog
 * only assembles the dialog, so it can be used unshown; HELPER_AboutDialog turns the handle into a
 * widget, shows the box and deletes it.
 */
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

#include "framework/window_handle.h"
#include "winaidqt/winaidqt.h"

namespace {
// N comes from the array itself, so reading stops at the terminator or at the field's end: a full
// szProduct gives all 40 characters.
template <size_t N>
QString Field(const char (&text)[N]) {
  return QString::fromLatin1(text, static_cast<int>(strnlen(text, N)));
}
}  // namespace

namespace winaidqt {

QDialog* CreateAboutDialog(QWidget* parent, const SABOUTINFO& info) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QStringLiteral("About ") + Field(info.szProduct));
  auto* layout = new QVBoxLayout(dialog);
  auto* title = new QLabel(Field(info.szTitle), dialog);
  QFont bold = title->font();
  bold.setBold(true);
  // Scales the default size, so 10 points become 14.
  bold.setPointSizeF(bold.pointSizeF() * 1.4);
  title->setFont(bold);
  // The object names let a caller find the labels in the finished dialog.
  title->setObjectName(QStringLiteral("title"));
  auto* revision = new QLabel(Field(info.szRevision), dialog);
  revision->setObjectName(QStringLiteral("revision"));
  revision->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  // Without this connection the Ok button would not close the box.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(title);
  layout->addWidget(revision);
  layout->addWidget(buttons);
  return dialog;
}

}  // namespace winaidqt

void HELPER_AboutDialog(HWND parent, const SABOUTINFO* info) {
  if (!info) return;
  QDialog* dialog = winaidqt::CreateAboutDialog(framework::WindowFromHandle(parent), *info);
  // Blocks until the box is closed, so the delete after it comes when the dialog is done; its
  // child widgets go with it.
  dialog->exec();
  delete dialog;
}
