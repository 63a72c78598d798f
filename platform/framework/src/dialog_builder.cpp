/*
 * Turns a dialog template into live Qt widgets on a host. Build sets the host's font, size and
 * title, then walks the controls in template order: the factory is asked first, and what it
 * declines is made by MakeFrame or MakeControl. Each widget then gets its id, geometry, state and
 * initial entries and is entered in the DialogItems. Stacking, mnemonics and tab order follow in
 * separate passes, because they depend on neighbours that exist only once the whole list is built.
 */
#include "framework/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTreeWidget>
#include <vector>

#include "control_properties.h"
#include "faultbook/faultbook.h"
#include "framework/bitmap_image.h"
#include "framework/shown_window.h"
#include "dialog_text_edit.h"
#include "lamp_radio.h"

namespace framework {

using uires::ControlKind;

namespace {

// True when at least one bit of style is set, so a mask of several bits matches on a single one.
bool Has(const uires::ControlTemplate& control, uint32_t style) { return (control.styles & style) != 0; }

// "&" marks the mnemonic, "&&" is a literal "&".
QString WithoutPrefix(const QString& text) {
  // A pair yields one "&" and skips its second half, a single one is dropped, also at the end of
  // the text. "A&&&B" becomes "A&B": the first two give the literal, the third marks the B and
  // vanishes.
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

// Pairs are stepped over as a whole, so "A&&B" has no mnemonic while "&&&B" has one. The loop
// stops before the last character, hence a trailing "&" with nothing to mark does not count.
bool HasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

// Centre wins when both the centre and right bits are set; with neither, text is left-aligned. The
// text starts at the top in all three cases.
Qt::Alignment TextAlignment(const uires::ControlTemplate& control) {
  if (Has(control, uires::CS_CENTER)) return Qt::AlignHCenter | Qt::AlignTop;
  if (Has(control, uires::CS_RIGHT)) return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

// Asks for the Tab bit and not for just some focus: a widget that takes focus by click alone is
// passed over by the mnemonic and tab order passes in Build.
bool TakesFocus(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

QWidget* MakeStatic(const uires::ControlTemplate& control, const QString& text, QWidget* host) {
  auto* label = new QLabel(host);
  // Plain text keeps "<" and ">" in a template's text from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(TextAlignment(control));
  label->setWordWrap(!Has(control, uires::CS_NOWRAP));
  if (Has(control, uires::CS_SUNKEN)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else if (Has(control, uires::CS_BORDER)) label->setFrameStyle(QFrame::Box | QFrame::Plain);
  // The label has no buddy yet, so this shows the text without its prefix. Build calls
  // SetLabelText again once it has found a buddy.
  SetLabelText(label, text);
  return label;
}

// Multi-line and single-line edits are different Qt classes, so a caller has to cast to the
// matching one: QPlainTextEdit or QLineEdit. ApplyEditStyles handles the single-line one only;
// password, number and upper-case styles have no effect on a multi-line edit.
QWidget* MakeEdit(const uires::ControlTemplate& control, const QString& text, QWidget* host) {
  if (Has(control, uires::CS_MULTILINE)) {
    auto* edit = new DialogTextEdit(Has(control, uires::CS_WANTRETURN), host);
    edit->setPlainText(text);
    // QPlainTextEdit has no alignment setter of its own, so the alignment goes through the
    // document's default text option. The option is a copy and must be set back to take effect.
    if (Has(control, uires::CS_RIGHT) || Has(control, uires::CS_CENTER)) {
      QTextOption option = edit->document()->defaultTextOption();
      option.setAlignment(Has(control, uires::CS_RIGHT) ? Qt::AlignRight : Qt::AlignHCenter);
      edit->document()->setDefaultTextOption(option);
    }
    edit->setReadOnly(Has(control, uires::CS_READONLY));
    edit->setVerticalScrollBarPolicy(Has(control, uires::CS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Has(control, uires::CS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab character, which would trap
    // keyboard users in the edit.
    edit->setTabChangesFocus(true);
    return edit;
  }
  auto* edit = new QLineEdit(text, host);
  ApplyEditStyles(edit, control);
  return edit;
}

}  // namespace

// Applies the style bits to an existing single-line edit. Right is set after centre, so it wins
// when both bits are present, the reverse of TextAlignment. Without either bit the edit keeps its
// current alignment, and likewise its echo mode without the password bit.
void ApplyEditStyles(QLineEdit* edit, const uires::ControlTemplate& control) {
  edit->setReadOnly(Has(control, uires::CS_READONLY));
  if (Has(control, uires::CS_PASSWORD)) edit->setEchoMode(QLineEdit::Password);
  if (Has(control, uires::CS_CENTER)) edit->setAlignment(Qt::AlignHCenter);
  if (Has(control, uires::CS_RIGHT)) edit->setAlignment(Qt::AlignRight);
  // The edit is the validator's parent and deletes it. The pattern also accepts an empty text, so
  // the field can be cleared; it filters typing, not text set by code.
  if (Has(control, uires::CS_NUMBER))
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  // textEdited fires for user input but not for setText, so the correction below does not call
  // itself. Text set by code is for the same reason left in its own case.
  if (Has(control, uires::CS_UPPERCASE)) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
      const QString upper = typed.toUpper();
      if (upper == typed) return;
      // setText moves the cursor to the end. Saving and restoring it lets the user go on typing in
      // the middle: in "aBC" with the cursor at 1, the text becomes "ABC" and the cursor stays at
      // 1.
      const int cursor = edit->cursorPosition();
      edit->setText(upper);
      edit->setCursorPosition(cursor);
    });
  }
}

namespace {

// Needs the size in pixels, since a frame at most 2 pixels thick is drawn as a single line. Height
// is tested first: 200 by 1 gives a horizontal line, 1 by 200 a vertical one, and 2 by 2 counts as
// horizontal.
QWidget* MakeFrame(const QRect& pixels, QWidget* host) {
  auto* frame = new QFrame(host);
  if (pixels.height() <= 2)
    frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  else if (pixels.width() <= 2)
    frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  else
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  return frame;
}

// A picture's text is its bitmap id in decimal: "130" looks up bitmap 130. If the text is not a
// number, there are no resources, or the bitmap is unknown or converts to a null image, the label
// is still returned, just without a pixmap, so the control keeps its place and id.
QWidget* MakePicture(const uires::ControlTemplate& control, const ResourceSource* resources, QWidget* host) {
  auto* label = new QLabel(host);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (Has(control, uires::CS_SUNKEN)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bool numeric = false;
  const int bitmapId = QString::fromUtf8(control.text ? control.text : "").toInt(&numeric);
  if (numeric && resources) {
    if (const uires::BitmapResource* bitmap = resources->FindBitmap(bitmapId)) {
      const QImage image = BitmapToImage(*bitmap);
      if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    }
  }
  return label;
}

}  // namespace

// The raw text is kept in a property because the visible text may have lost its "&", and
// ControlText reads it back from there. QLabel interprets "&" only when it has a buddy; without
// one it would print the character, so it is stripped. The choice is made at the time of the call:
// after a change of buddy this must run again.
void SetLabelText(QLabel* label, const QString& text) {
  label->setProperty(kRawTextProperty, text);
  label->setText(label->buddy() ? text : WithoutPrefix(text));
}

DialogBuilder::DialogBuilder(BuildOptions options) : options_(options) {}

// Makes the widget for one control as a child of host, without geometry, id or state, which Build
// adds. The result is null for EtchedFrame alone; an unknown kind still yields a frame.
QWidget* DialogBuilder::MakeControl(const uires::DialogTemplate& dialog, const uires::ControlTemplate& control,
                                    QWidget* host) const {
  const QString text = QString::fromUtf8(control.text ? control.text : "");
  // Resources given in the options take precedence over the global ones. Both may be absent, and
  // MakePicture checks for that.
  const ResourceSource* resources = options_.resources ? options_.resources : Resources();
  switch (control.kind) {
    case ControlKind::StaticText:
      return MakeStatic(control, text, host);
    case ControlKind::Picture:
      return MakePicture(control, resources, host);
    case ControlKind::EtchedFrame:
      return nullptr;  // made by Build, which knows the pixel size
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(text, host);
      group->setFlat(false);
      return group;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::OwnerDrawButton: {
      auto* button = new QPushButton(text, host);
      // Auto-default would let a button in a QDialog become the default by gaining focus. With it
      // off, Enter stays with the button marked as DefPushButton.
      button->setAutoDefault(false);
      button->setDefault(control.kind == ControlKind::DefPushButton);
      return button;
    }
    case ControlKind::CheckBox: {
      // A push-like check box is a checkable QPushButton, so it has two states. Code that casts to
      // QCheckBox does not find it; DialogItems reaches it through QAbstractButton.
      if (Has(control, uires::CS_PUSHLIKE)) {
        auto* button = new QPushButton(text, host);
        button->setCheckable(true);
        button->setAutoDefault(false);
        return button;
      }
      return new QCheckBox(text, host);
    }
    case ControlKind::RadioButton:
      return new LampRadio(text, true, host);
    case ControlKind::PlainRadioButton:
      return new LampRadio(text, false, host);
    case ControlKind::BlackRectangle: {
      auto* frame = new QFrame(host);
      // Without auto-fill the frame would let the host's background show through and the black
      // Window colour would not be painted.
      frame->setAutoFillBackground(true);
      QPalette palette = frame->palette();
      palette.setColor(QPalette::Window, Qt::black);
      frame->setPalette(palette);
      return frame;
    }
    case ControlKind::Edit:
      return MakeEdit(control, text, host);
    case ControlKind::ComboDropDown:
    case ControlKind::ComboSimple:
    case ControlKind::ComboDropList: {
      auto* combo = new QComboBox(host);
      // Just the drop list restricts the user to its entries. In the other two, NoInsert keeps
      // Enter from adding the typed text to the list.
      combo->setEditable(control.kind != ControlKind::ComboDropList);
      if (combo->isEditable()) combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(host);
      // A sorted list stays sorted: entries added later go to their place. A combo box, in
      // contrast, is sorted once by Build after its first entries.
      list->setSortingEnabled(Has(control, uires::CS_SORT));
      return list;
    }
    case ControlKind::ScrollBar: {
      auto* bar = new QScrollBar(host);
      // Without the vertical style the shape decides, measured in dialog units: 10 wide by 60 high
      // is vertical, while a square bar is horizontal.
      bar->setOrientation(Has(control, uires::CS_VERTICAL) || control.rect.cy > control.rect.cx ? Qt::Vertical
                                                                                                : Qt::Horizontal);
      return bar;
    }
    case ControlKind::Slider: {
      auto* slider = new QSlider(Has(control, uires::CS_VERTICAL) ? Qt::Vertical : Qt::Horizontal, host);
      return slider;
    }
    case ControlKind::Progress: {
      auto* bar = new QProgressBar(host);
      bar->setTextVisible(false);
      bar->setOrientation(Has(control, uires::CS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
      return bar;
    }
    case ControlKind::Spin: {
      // An up-down control: two arrows that step a value.
      auto* bar = new QScrollBar(Qt::Vertical, host);
      bar->setRange(0, 100);
      return bar;
    }
    case ControlKind::ListView: {
      auto* view = new QTreeWidget(host);
      view->setRootIsDecorated(false);
      return view;
    }
    case ControlKind::TreeView: {
      auto* view = new QTreeWidget(host);
      view->setHeaderHidden(true);
      return view;
    }
    case ControlKind::Tab:
      return new QTabWidget(host);
    case ControlKind::Custom:
    default: {
      // No creator registered for this class: a plain frame keeps the dialog
      // usable, and the log says what is missing.
      ORVERROR_WriteToLOGFile("Dialog %d: no class \"%s\" for control %d\n", dialog.id,
                              control.className ? control.className : "", control.id);
      auto* frame = new QFrame(host);
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      frame->setToolTip(QString::fromUtf8(control.className ? control.className : ""));
      return frame;
    }
  }
}

// Fills host from the template and returns the units, so the caller can convert further template
// sizes the same way. The font comes first because the units are measured from it, and every size
// and position below is computed from those units.
DialogUnits DialogBuilder::Build(const uires::DialogTemplate& dialog, QWidget* host, DialogItems& items) const {
  const QFont font = DialogFont(dialog.fontName, dialog.fontSize);
  host->setFont(font);
  const DialogUnits units = DialogUnits::FromFont(font);
  host->resize(units.ToPixels(dialog.cx, dialog.cy));
  // A title bar without text would show the program file's name instead.
  host->setWindowTitle(dialog.caption && *dialog.caption ? QString::fromUtf8(dialog.caption) : ApplicationTitle());

  const ControlFactory& factory = options_.factory ? *options_.factory : ControlFactory::Global();
  const ResourceSource* resources = options_.resources ? options_.resources : Resources();

  // Holds each control with its widget in template order for the passes below. Controls without a
  // usable id or with a repeated one are in here too, although items cannot tell them apart. The
  // pointers refer to the template's own array, which has to outlive this call.
  std::vector<std::pair<const uires::ControlTemplate*, QWidget*>> built;
  built.reserve(dialog.controlCount);
  // A template without a control array builds an empty dialog, whatever its count says.
  for (size_t i = 0; dialog.controls && i < dialog.controlCount; ++i) {
    const uires::ControlTemplate& control = dialog.controls[i];
    const QRect pixels = units.ToPixels(control.rect);
    // The factory comes before the built-in kinds, so a registered creator can replace even a
    // standard control. A null result means it declined, and the code below takes over.
    QWidget* widget = factory.Create(dialog.id, control, host);
    if (!widget) widget = control.kind == ControlKind::EtchedFrame ? MakeFrame(pixels, host)
                                                                   : MakeControl(dialog, control, host);
    // A creator may have used another parent. Geometry, stacking and tab order below are relative
    // to host.
    if (widget->parentWidget() != host) widget->setParent(host);
    // ControlId reads this property, so a widget can be traced back to its template id.
    widget->setProperty(kControlIdProperty, control.id);
    widget->setFont(font);

    // For a combo box the template height is an upper limit: 100 pixels with a size hint of 24
    // gives 24, while 20 stays 20.
    QRect geometry = pixels;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The template's height includes the dropped-down list.
      geometry.setHeight(std::min(geometry.height(), combo->sizeHint().height()));
    }
    widget->setGeometry(geometry);
    if (control.kind == ControlKind::GroupBox || control.kind == ControlKind::Tab ||
        control.kind == ControlKind::EtchedFrame) {
      // A frame the other controls are drawn over, not their parent.
      widget->setAttribute(Qt::WA_TransparentForMouseEvents, control.kind != ControlKind::Tab);
      // The later mnemonic and tab order passes test the focus policy, so this also takes these
      // three kinds out of both.
      widget->setFocusPolicy(Qt::NoFocus);
      // Each call goes below all earlier siblings, so of two overlapping frames the one listed
      // first ends up above the second.
      widget->lower();
    }
    if (control.styles & uires::CS_DISABLED) widget->setEnabled(false);
    // An explicit hide survives showing the host; the control appears only when it is shown by
    // itself.
    if (control.styles & uires::CS_HIDDEN) widget->setVisible(false);

    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      for (const std::string& entry : resources ? resources->DialogInit(dialog.id, control.id)
                                                : std::vector<std::string>{})
        combo->addItem(QString::fromStdString(entry));
      // This sorts what is there now. Entries added to the combo box later are appended unsorted.
      if (control.styles & uires::CS_SORT) combo->model()->sort(0);
      // Adding the first entry makes Qt select it. The dialog should start with no choice, so an
      // editable combo gets an empty text and a drop list the index -1.
      if (combo->isEditable()) combo->setEditText(QString());
      else combo->setCurrentIndex(-1);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      for (const std::string& entry : resources ? resources->DialogInit(dialog.id, control.id)
                                                : std::vector<std::string>{})
        list->addItem(QString::fromStdString(entry));
    }
    // Skips controls whose id is kNoId, and a repeated id makes the later widget the one that is
    // found.
    items.AddItem(control.id, widget);
    built.emplace_back(&control, widget);
  }

  // The dialog manager draws the first control on top: a digit listed before
  // the black panel it sits on stays visible. Frames stay at the bottom.
  for (auto it = built.rbegin(); it != built.rend(); ++it) {
    // Going backwards, the last raise wins: for A, B, C the calls are C, B, A, and A ends on top.
    const ControlKind kind = it->first->kind;
    if (kind != ControlKind::GroupBox && kind != ControlKind::Tab && kind != ControlKind::EtchedFrame)
      it->second->raise();
  }

  // Labels hand their mnemonic to the next control that takes the focus.
  for (size_t i = 0; i < built.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(built[i].second);
    // ControlText gives the raw text with its "&", not the stripped one on screen. A picture has
    // neither, so it drops out here although it is a QLabel too.
    if (!label || !HasMnemonic(ControlText(label))) continue;
    for (size_t j = i + 1; j < built.size(); ++j) {
      // The search runs on past labels and controls without Tab focus to the end of the list. If
      // nothing suits, the label keeps its text without the prefix.
      if (qobject_cast<QLabel*>(built[j].second) || !TakesFocus(built[j].second)) continue;
      // The buddy has to be set before SetLabelText, which looks at it: "&Name:", shown as "Name:"
      // until now, gets its "&" back and with it the shortcut.
      label->setBuddy(built[j].second);
      SetLabelText(label, ControlText(label));
      break;
    }
  }

  // Tab order is template order.
  QWidget* previous = nullptr;
  for (const auto& [control, widget] : built) {
    // Links neighbouring pairs, each starting where the last one ended: edit, label, button gives
    // one call for edit and button. A skipped control must not become previous, or the chain would
    // break.
    if (!TakesFocus(widget)) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  return units;
}

}  // namespace framework
