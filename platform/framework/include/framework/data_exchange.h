#pragma once

// Data exchange between a dialog's controls and the code's values, in both
// directions. Reading checks the input: the first bad field stops the
// exchange, leaves its value untouched and is reported with its control id
// and a message, so nothing is half-taken.

#include <QString>
#include <initializer_list>
#include <limits>
#include <string>

#include "framework/dialog_items.h"
#include "orv/export.h"

namespace framework {

class ORV_EXPORT DataExchange {
 public:
  // saveAndValidate: controls to values (true) or values to controls.
  DataExchange(DialogItems& items, bool saveAndValidate) : items_(items), save_(saveAndValidate) {}

  bool Saving() const { return save_; }
  // The window's controls, for exchange routines of the code's own.
  DialogItems& Items() const { return items_; }
  bool Failed() const { return failed_; }
  int FailedId() const { return failedId_; }
  const QString& Error() const { return error_; }

  void Text(int id, QString& value, int maxLength = -1);
  void Text(int id, std::string& value, int maxLength = -1);
  void Int(int id, int& value, int minValue = std::numeric_limits<int>::min(),
           int maxValue = std::numeric_limits<int>::max());
  // printf format for showing the value, "C" locale both ways.
  void Double(int id, double& value, double minValue = -std::numeric_limits<double>::max(),
              double maxValue = std::numeric_limits<double>::max(), const char* format = "%g");
  // 0, 1 or 2 (indeterminate).
  void Check(int id, int& value);
  // Index of the checked radio among ids, -1 when none is checked.
  void Radio(std::initializer_list<int> ids, int& index);
  // Selected entry of a combo or list box, -1 for none.
  void ComboIndex(int id, int& index);

 private:
  bool Skip(int id);
  void Fail(int id, const QString& message);

  DialogItems& items_;
  bool save_;
  bool failed_ = false;
  int failedId_ = 0;
  QString error_;
};

}  // namespace framework
