#pragma once

// A multi-line edit of a dialog: without "want return" the Enter key belongs
// to the dialog (its default button), as in the dialog manager.

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace framework {

class DialogTextEdit : public QPlainTextEdit {
 public:
  DialogTextEdit(bool wantReturn, QWidget* parent) : QPlainTextEdit(parent), wantReturn_(wantReturn) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!wantReturn_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

 private:
  bool wantReturn_;
};

}  // namespace framework
