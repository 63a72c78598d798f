#pragma once

// The parameter form of the current pattern file: it shows and takes the
// file's engraving parameters through their parameter objects, shows or
// hides controls by file type and takes the graph editor's results.

#include <span>
#include <string>

#include "cylmain/controls/control_base.h"
#include "cylmain/controls/form_base.h"
#include "framework/data_exchange.h"
#include "framework/document.h"
#include "orv/export.h"
#include "orv/filename.h"
#include "orv/pickwin_records.h"
#include "rigsetup/rigsetup.h"

class CDataTrans;
class CEngrDoc;

class ORV_EXPORT CDataView : public framework::FormView, public CFormBase, public IControlParent {
 public:
  explicit CDataView(QWidget* parent = nullptr);
  ~CDataView() override;

  void OnInitialUpdate() override;
  void OnUpdate(framework::View* sender, int hint) override;

  // Controls to the data (TRUE) or the data to the controls.
  // Filling the controls first stores every edit the operator changed and
  // has not yet finished into the file the form showed.
  void UpdateData(bool saveAndValidate);
  void RefreshFromData() { UpdateData(false); }
  // Stores the changed edits into the file they show.
  void EndEdits();
  // The files are gone (the job is replaced): nothing is shown any more.
  void ForgetShownFile() { m_wShownFileID = FILEID_NOT_ASSIGNED; }

  void OnGraphOK(GRAPHPARAMS* record);
  void OnGraphCancel();
  void OnGraphOnline(GRAPHPARAMS* record, const GRAPHCOLOR* palette);
  void ApplyGraphToPattern(GRAPHPARAMS* record);

  // The parameter controls' questions and notice.
  void OnEditFinished(uint16_t paramId, QWidget* control) override;
  bool IsParamInError(uint16_t paramId, QWidget* control) override;
  bool HasParamWarning(uint16_t paramId, QWidget* control) override;

  CEngrDoc* Document() const;

  // The form's unit labels; the screen view replaces the same ones.
  static std::span<const SMEASUREITEM> UnitLabels();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DoDataExchange(framework::DataExchange& dx);
  void ShowFileTypeControls();
  // show: 5 shown, 0 hidden; any other command changes nothing.
  void ShowHideButtons(const int* ids, int count, int command);
  // At most that many characters and UTF-8 bytes, cut between characters.
  void LimitText(int controlId, int characters, int bytes);
  void OnScreenIndexChosen();
  void OnEndlessClicked();
  CDataTrans* CurrentDataTrans() const;
  // The file whose values the controls hold; it is the current file except
  // between a change of the current file and the next filling.
  CDataTrans* ShownDataTrans() const;
  // The control's text into the shown file's parameter; false when nothing was stored.
  bool StoreEdit(uint16_t paramId, QWidget* control);

  WORD m_wShownFileID = FILEID_NOT_ASSIGNED;
  // Why the shown file's power factor is not offered; empty when it is.
  std::string m_strPowerReason;
};
