#pragma once

// The main window: a QMainWindow whose central widget is the splitter frame
// of the one document, with the menu, toolbar and accelerators of the
// resource tables. Commands route view, document, frame, application.

#include <QMainWindow>
#include <QSplitter>

#include "framework/command_actions.h"
#include "framework/command_router.h"
#include "framework/command_target.h"
#include "framework/document.h"
#include "framework/timers.h"
#include "orv/export.h"
#include "uires/resource_types.h"

class QToolBar;

namespace framework {

// The document's frame: splitters holding the views. The bars follow the
// mouse only while moving is allowed.
class ORV_EXPORT SplitterFrame : public QWidget {
 public:
  explicit SplitterFrame(QWidget* parent = nullptr);
  // With an outer splitter of the caller's own class (the frame takes it).
  SplitterFrame(QSplitter* splitter, QWidget* parent);
  QSplitter* Splitter() const { return splitter_; }
  // Applies to every splitter inside the frame.
  void SetMovable(bool movable);

 private:
  QSplitter* splitter_;
};

class ORV_EXPORT MainWindow : public QMainWindow, public CommandTarget, public TimerHost {
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  CommandRouter& Router() { return router_; }
  CommandActions& Actions() { return actions_; }

  void SetDocument(Document* document) { document_ = document; }
  Document* GetDocument() const { return document_; }
  // Becomes the central widget.
  void SetFrame(SplitterFrame* frame);
  SplitterFrame* Frame() const { return frame_; }

  // The view holding the focus, else the one that held it last.
  View* ActiveView() const;
  void SetActiveView(View* view) { lastView_ = view; }

  // Menu, accelerators and toolbar from the tables (strip may be null).
  void LoadMenu(const uires::MenuTemplate& menu);
  void LoadAccelerators(const uires::Accelerator* table, size_t count);
  QToolBar* LoadToolBar(const uires::ToolbarTemplate& toolbar, const uires::BitmapResource* strip);
  // The toolbar LoadToolBar fills, given before it runs (a class of the
  // code's own); the window adds it at the top.
  void SetToolBar(QToolBar* bar);
  QToolBar* ToolBar() const { return toolBar_; }

  // The command chain; a test may replace it.
  std::vector<CommandTarget*> CommandChain() const;

 private:
  CommandRouter router_;
  CommandActions actions_;
  Document* document_ = nullptr;
  SplitterFrame* frame_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  View* lastView_ = nullptr;
  QMetaObject::Connection focusConnection_;
};

}  // namespace framework
