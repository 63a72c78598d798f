#pragma once

// The job's screen: its pattern files in output order, the circumference
// chosen from the repeat list, the three laser powers, and the start of an
// output through the Output sheet.

#include <functional>
#include <string>
#include <vector>

#include "cylmain/controls/form_base.h"
#include "cylmain/job/engr_doc.h"
#include "cylmain/views/repeat_table.h"
#include "framework/document.h"
#include "orv/export.h"

namespace framework {
class PropertySheet;
}
class QComboBox;
class QListWidget;

class ORV_EXPORT CScreenView : public framework::FormView, public CFormBase, public IScreenView {
 public:
  // Runs the Output sheet modally and gives its result (IDOK, IDCANCEL).
  using SheetRunner = std::function<int(framework::PropertySheet& sheet)>;

  explicit CScreenView(QWidget* parent = nullptr, const std::string& repeatListPath = CRepeatTable::DefaultPath());
  ~CScreenView() override;

  void OnInitialUpdate() override;
  void OnUpdate(framework::View* sender, int hint) override;
  void OnControlCommand(int id) override;

  // What the document asks of it.
  std::vector<WORD> FileOrder() const override;
  void SelectEngravedFile(int index) override;

  // The Output command (also the main frame's, for each screen view).
  void OnEngrave();
  void OnFileUp();
  void OnFileDown();
  void OnSelChangeFileList();
  void OnSleeve();
  void OnSelChangeCircumference();
  void OnKillFocusCircumference();
  // The laser-values notice; returns 0.
  int OnLaserValues();

  const CRepeatTable& Repeats() const { return m_Repeats; }
  // Tests run the sheet themselves; the default is the sheet's DoModal.
  void SetSheetRunner(SheetRunner runner) { m_SheetRunner = std::move(runner); }

  CEngrDoc* Document() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QComboBox* Circumference() const;
  QListWidget* FileList() const;
  void FillCircumferenceCombo();
  int FindRepeat(double displayValue) const;
  void ReplaceLastRepeat(double displayValue);
  // Selects the document's repeat, or shows its text when the table lacks it.
  void ShowDocumentRepeat();
  void ApplyCircumference();
  void FillFileList();
  void MoveFile(int from, int to);
  void ShowSelectedFolder();
  void EnableOutput();
  void SetCurrentFileFromList();

  CRepeatTable m_Repeats;
  int m_bComboEditArmed = 1;
  bool m_bFillingList = false;
  SheetRunner m_SheetRunner;
};
