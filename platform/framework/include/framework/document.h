#pragma once

// A small document/view: the document holds the data and knows its views;
// a view shows it and is told of changes with a hint.

#include <QWidget>
#include <string>
#include <vector>

#include "framework/command_target.h"
#include "framework/dialog_builder.h"
#include "framework/dialog_items.h"
#include "orv/export.h"

namespace framework {

class MainWindow;
class View;

class ORV_EXPORT Document : public CommandTarget {
 public:
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  void AddView(View* view);
  void RemoveView(View* view);
  const std::vector<View*>& Views() const { return views_; }
  // Tells every view but the sender.
  void UpdateAllViews(View* sender, int hint = 0);

  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Title() const { return title_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  bool IsModified() const { return modified_; }

 private:
  std::vector<View*> views_;
  std::string title_;
  bool modified_ = false;
};

class ORV_EXPORT View : public QWidget, public CommandTarget {
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* GetDocument() const { return document_; }
  // Called once the view is attached and before it is first shown.
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
  virtual void OnUpdate(View* sender, int hint) { (void)sender; (void)hint; }

 private:
  friend class Document;
  Document* document_ = nullptr;
};

// A view whose face is a dialog template (child style).
class ORV_EXPORT FormView : public View, public DialogItems {
 public:
  // From the current resources; IsBuilt() false when the id is unknown.
  explicit FormView(int dialogId, QWidget* parent = nullptr, BuildOptions options = {});
  explicit FormView(const uires::DialogTemplate& dialog, QWidget* parent = nullptr, BuildOptions options = {});
  bool IsBuilt() const { return built_; }
  int DialogId() const { return dialogId_; }
  // Button clicks arrive here by control id once the window's command guard
  // let them through; unhandled ones go up the command chain through the
  // window's router.
  virtual void OnControlCommand(int id);

 private:
  void Build(const uires::DialogTemplate& dialog, BuildOptions options);
  void OnButtonClicked(int id);
  MainWindow* Window() const;
  int dialogId_ = 0;
  bool built_ = false;
};

}  // namespace framework
