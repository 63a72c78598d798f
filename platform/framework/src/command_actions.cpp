/*
 * Keeps one QAction per command id and builds the menu bar, toolbar and accelerators out of these
 * shared actions, so that a state set once shows in all of them. A triggered action goes to the
 * router by id. In the other direction the router is asked for the enabled and checked state, for
 * a popup's entries just before it opens and for every action in UpdateAll.
 */
#include "framework/command_actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QWidget>

#include "framework/bitmap_image.h"
#include "framework/key_codes.h"

namespace framework {

CommandActions::CommandActions(CommandRouter* router, QObject* parent)
    : QObject(parent), router_(router) {}

CommandActions::~CommandActions() = default;

QAction* CommandActions::Find(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* CommandActions::Action(int id) {
  if (QAction* found = Find(id)) return found;
  auto* action = new QAction(this);
  action->setData(id);
  // The shortcut works while the window holding the action is active, so the action has to be
  // added to a widget of that window.
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, id] { Trigger(id); });
  actions_[id] = action;
  // Applied once, at creation: a string source set later does not reach actions that already
  // exist.
  ApplyStrings(id, action);
  return action;
}

void CommandActions::ApplyStrings(int id, QAction* action) {
  const char* text = strings_ ? strings_(id) : nullptr;
  if (!text) return;
  const QString all = QString::fromUtf8(text);
  // The string holds the status prompt, then the tool tip after a newline: "Open a file\nOpen"
  // gives the prompt "Open a file" and the tip "Open". Without a newline the tool tip is left
  // alone.
  const qsizetype newline = all.indexOf('\n');
  const QString prompt = newline < 0 ? all : all.left(newline);
  const QString tip = newline < 0 ? QString() : all.mid(newline + 1);
  action->setStatusTip(prompt);
  if (!tip.isEmpty()) action->setToolTip(tip);
}

void CommandActions::FillMenu(QMenu* menu, const uires::MenuItem* items, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uires::MenuItem& item = items[i];
    const QString text = QString::fromUtf8(item.text ? item.text : "");
    if (item.flags & uires::MF_SEPARATOR) {
      menu->addSeparator();
    } else if (item.flags & uires::MF_POPUP) {
      QMenu* sub = menu->addMenu(text);
      FillMenu(sub, item.children, item.childCount);
      connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
    } else {
      QAction* action = Action(item.id);
      // The text after the tab is what the menu shows as the key.
      action->setText(text);
      // Toolbar text drops the key and the mnemonic mark: "&Open\tCtrl+O" becomes "Open".
      action->setIconText(QString(text).section('\t', 0, 0).remove('&'));
      if (item.flags & uires::MF_GRAYED) action->setEnabled(false);
      if (item.flags & uires::MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      menu->addAction(action);
    }
  }
}

void CommandActions::BuildMenuBar(QMenuBar* bar, const uires::MenuTemplate& menu) {
  for (size_t i = 0; i < menu.itemCount; ++i) {
    const uires::MenuItem& item = menu.items[i];
    if (!(item.flags & uires::MF_POPUP)) {
      // A command on the bar itself.
      QAction* action = Action(item.id);
      action->setText(QString::fromUtf8(item.text ? item.text : ""));
      bar->addAction(action);
      continue;
    }
    QMenu* popup = bar->addMenu(QString::fromUtf8(item.text ? item.text : ""));
    FillMenu(popup, item.children, item.childCount);
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { UpdateMenu(popup); });
  }
}

void CommandActions::AddAccelerators(QWidget* window, const uires::Accelerator* table, size_t count) {
  std::map<int, QList<QKeySequence>> keys;
  std::vector<int> order;
  for (size_t i = 0; i < count; ++i) {
    const QKeySequence key = AcceleratorKey(table[i]);
    if (key.isEmpty()) continue;
    // One command may have several keys. They are gathered first because setShortcuts replaces the
    // whole list; the separate vector keeps the table's order, which the map would sort by id.
    if (!keys.count(table[i].commandId)) order.push_back(table[i].commandId);
    keys[table[i].commandId].append(key);
  }
  for (int id : order) {
    QAction* action = Action(id);
    action->setShortcuts(keys[id]);
    // Adding the action to the window makes its keys work even when no menu or toolbar shows it.
    if (window) window->addAction(action);
  }
}

void CommandActions::BuildToolBar(QToolBar* bar, const uires::ToolbarTemplate& toolbar,
                                  const uires::BitmapResource* strip) {
  QImage images;
  if (strip) images = WithFaceTransparent(BitmapToImage(*strip));
  const int w = toolbar.buttonWidth > 0 ? toolbar.buttonWidth : 16;
  const int h = toolbar.buttonHeight > 0 ? toolbar.buttonHeight : 15;
  bar->setIconSize(QSize(w, h));
  int image = 0;
  for (size_t i = 0; i < toolbar.count; ++i) {
    const int id = toolbar.commands[i];
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = Action(id);
    // Images are counted per button, not per entry: with commands 10, 0, 11 and a width of 16,
    // command 11 takes the image at x = 16. A strip too short for a button leaves its icon unset,
    // but the button is still added.
    if (!images.isNull() && (image + 1) * w <= images.width())
      action->setIcon(QIcon(QPixmap::fromImage(images.copy(image * w, 0, w, std::min(h, images.height())))));
    ++image;
    bar->addAction(action);
  }
}

bool CommandActions::Trigger(int id) { return router_ && router_->Route(id); }

void CommandActions::UpdateAction(int id, QAction* action) {
  if (!router_) return;
  const CommandUI ui = router_->Update(id);
  if (ui.EnableSet()) action->setEnabled(ui.Enabled());
  if (ui.CheckSet()) {
    action->setCheckable(true);
    action->setChecked(ui.Check() != 0);
  }
}

void CommandActions::UpdateAll() {
  for (auto& [id, action] : actions_) UpdateAction(id, action);
}

void CommandActions::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    bool ok = false;
    const int id = action->data().toInt(&ok);
    // Separators and submenu entries carry no id, so the conversion fails and they are passed
    // over; the lookup also rejects an action that this object did not make.
    if (ok && Find(id) == action) UpdateAction(id, action);
  }
}

}  // namespace framework
