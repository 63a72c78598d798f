/*
 * Moves values between a dialog's controls and variables, in the direction given by save_: true
 * reads and checks the controls, false fills them. The first failure is recorded with its control
 * id and message, and Skip then makes each later call return at once. A value that fails its check
 * leaves its variable unchanged, but variables saved before it keep their new values.
 */
#include "framework/data_exchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <cstdio>

namespace framework {

namespace {

QString FormatDouble(const char* format, double value) {
  char buffer[64];
  // Text beyond 63 characters is cut off; a null format means "%g".
  std::snprintf(buffer, sizeof buffer, format ? format : "%g", value);
  return QString::fromLatin1(buffer);
}

}  // namespace

bool DataExchange::Skip(int id) {
  if (failed_) return true;
  // A missing control is a failure in both directions.
  if (!items_.GetDlgItem(id)) {
    Fail(id, QStringLiteral("Control %1 is missing.").arg(id));
    return true;
  }
  return false;
}

void DataExchange::Fail(int id, const QString& message) {
  failed_ = true;
  failedId_ = id;
  error_ = message;
}

void DataExchange::Text(int id, QString& value, int maxLength) {
  if (Skip(id)) return;
  if (!save_) {
    // Only a one-line edit has a limit of its own; the check below holds for every control.
    if (auto* edit = qobject_cast<QLineEdit*>(items_.GetDlgItem(id)); edit && maxLength >= 0)
      edit->setMaxLength(maxLength);
    items_.SetDlgItemText(id, value);
    return;
  }
  const QString text = items_.GetDlgItemText(id);
  // The limit counts UTF-16 units, not the bytes of the std::string overload's UTF-8 text; a
  // negative limit means none.
  if (maxLength >= 0 && text.size() > maxLength) {
    Fail(id, QStringLiteral("Enter no more than %1 characters.").arg(maxLength));
    return;
  }
  value = text;
}

void DataExchange::Text(int id, std::string& value, int maxLength) {
  QString text = QString::fromStdString(value);
  Text(id, text, maxLength);
  if (save_ && !failed_) value = text.toStdString();
}

void DataExchange::Int(int id, int& value, int minValue, int maxValue) {
  if (Skip(id)) return;
  if (!save_) {
    items_.SetDlgItemInt(id, value);
    return;
  }
  bool ok = false;
  const qlonglong parsed = items_.GetDlgItemText(id).trimmed().toLongLong(&ok);
  // Parsing in 64 bits lets 3000000000 be read and refused here, before the cast to int could
  // change it.
  if (!ok || parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) {
    Fail(id, QStringLiteral("Please enter an integer."));
    return;
  }
  if (parsed < minValue || parsed > maxValue) {
    Fail(id, QStringLiteral("Please enter an integer between %1 and %2.").arg(minValue).arg(maxValue));
    return;
  }
  value = static_cast<int>(parsed);
}

void DataExchange::Double(int id, double& value, double minValue, double maxValue, const char* format) {
  if (Skip(id)) return;
  if (!save_) {
    items_.SetDlgItemText(id, FormatDouble(format, value));
    return;
  }
  bool ok = false;
  // QString::toDouble reads the "C" locale.
  const double parsed = items_.GetDlgItemText(id).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(parsed)) {
    Fail(id, QStringLiteral("Please enter a number."));
    return;
  }
  if (parsed < minValue || parsed > maxValue) {
    Fail(id, QStringLiteral("Please enter a number between %1 and %2.")
                 .arg(FormatDouble("%g", minValue), FormatDouble("%g", maxValue)));
    return;
  }
  value = parsed;
}

void DataExchange::Check(int id, int& value) {
  if (Skip(id)) return;
  if (!save_)
    items_.CheckDlgButton(id, value);
  else
    value = items_.IsDlgButtonChecked(id);
}

void DataExchange::Radio(std::initializer_list<int> ids, int& index) {
  // All buttons are looked up before the first is touched, so a missing one leaves the group and
  // the index as they were.
  for (int id : ids)
    if (Skip(id)) return;
  int i = 0;
  if (!save_) {
    // With three ids and index 1 the buttons get 0, 1, 0; an index outside the group clears them
    // all.
    for (int id : ids) items_.CheckDlgButton(id, i++ == index ? 1 : 0);
    return;
  }
  // Stays -1 when no button is checked; otherwise the first checked one counts.
  index = -1;
  for (int id : ids) {
    if (items_.IsDlgButtonChecked(id)) {
      index = i;
      break;
    }
    ++i;
  }
}

void DataExchange::ComboIndex(int id, int& index) {
  if (Skip(id)) return;
  // A combo box or a list: asked which of the two it is.
  if (auto* combo = qobject_cast<QComboBox*>(items_.GetDlgItem(id))) {
    // An index outside the entries clears the selection, and reading a control without a selection
    // gives -1.
    if (!save_)
      combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    else
      index = combo->currentIndex();
    return;
  }
  if (auto* list = qobject_cast<QListWidget*>(items_.GetDlgItem(id))) {
    if (!save_)
      list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    else
      index = list->currentRow();
    return;
  }
  Fail(id, QStringLiteral("Control %1 has no entries to choose from.").arg(id));
}

}  // namespace framework
