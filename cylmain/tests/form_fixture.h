/*
 * Gives tests of parameter controls a parent that plays the form. A test fills the two sets to
 * choose which parameters count as wrong or doubtful, and the controls' finished edits collect in
 * the notices in the order they arrive. FormFixture puts that parent inside an outer window;
 * controls are added to its layout, then Show activates the window so that focus works.
 */
#pragma once

// A form that answers the parameter controls' questions and records their
// notices, inside an outer window that may answer too.

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <set>
#include <vector>

#include "cylmain/controls/control_base.h"

struct Answering : IControlParent {
  struct Notice {
    uint16_t paramId;
    QWidget* control;
    QWidget* focusAtCall;
  };
  std::vector<Notice> notices;
  std::set<uint16_t> errors;
  std::set<uint16_t> warnings;

  void OnEditFinished(uint16_t paramId, QWidget* control) override {
    // The focus is noted during the call, as it may have moved on by the time a test looks.
    notices.push_back({paramId, control, QApplication::focusWidget()});
  }
  bool IsParamInError(uint16_t paramId, QWidget*) override { return errors.count(paramId) != 0; }
  bool HasParamWarning(uint16_t paramId, QWidget*) override { return warnings.count(paramId) != 0; }
};

class AnsweringWidget : public QWidget, public Answering {
 public:
  explicit AnsweringWidget(QWidget* parent = nullptr) : QWidget(parent) {}
};

// outer > form > controls, shown and active.
class FormFixture {
 public:
  FormFixture() : form(new AnsweringWidget(&outer)) {
    auto* layout = new QVBoxLayout(&outer);
    layout->addWidget(form);
    new QVBoxLayout(form);
  }
  template <typename T>
  T* Add(T* control) {
    form->layout()->addWidget(control);
    return control;
  }
  bool Show() {
    outer.resize(240, 200);
    outer.show();
    QApplication::setActiveWindow(&outer);
    return QTest::qWaitForWindowActive(&outer);
  }

  // outer stays declared before form, whose constructor needs a finished parent; as that parent,
  // outer also deletes it.
  AnsweringWidget outer;
  AnsweringWidget* form;
};
