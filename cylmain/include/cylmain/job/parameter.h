#pragma once

// A parameter object binds one engraving parameter of one open file to a
// control of a form: it converts between the file's units (mm, pixels per mm,
// m/s) and the display units of the setup, formats the value and takes the
// operator's input, relative input included.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "orv/export.h"
#include "orv/wintypes.h"

class CDataTrans;

// Application parameter ids 300..336 and their index per parameter set.
constexpr WORD APP_PARAM_FIRST = 300;
constexpr WORD APP_PARAM_LAST = 336;
constexpr int APP_PARAM_COUNT = 37;
struct SAppParameterId {
  DWORD id;
  DWORD engraver;
  DWORD scanner;
  DWORD plotter;
};
ORV_EXPORT extern const SAppParameterId g_aAppParameterIds[APP_PARAM_COUNT];
// The engraver index of an id (an id below 300 is an index itself; 0 for none).
ORV_EXPORT WORD AppParameterIndex(WORD id);

enum class UnitKind { None, Length, Resolution, Speed };
ORV_EXPORT UnitKind UnitKindOf(WORD index);

class ORV_EXPORT CParameter {
 public:
  CParameter(CDataTrans* owner, WORD id);
  virtual ~CParameter();
  CParameter(const CParameter&) = delete;
  CParameter& operator=(const CParameter&) = delete;

  // Relative input "*n" and "/n" on doubles; text that is no number is
  // refused with its message and stores nothing.
  virtual void SetFromText(const char* text);
  // value in display units; the flag is part of the interface and changes nothing.
  virtual void SetValue(double value, BOOL bFlag = TRUE);
  virtual double GetDefault() const { return 0.0; }
  virtual int ReadControl();
  virtual int GetCircumference() const { return 640; }
  virtual double GetMaxLength() const { return 0.0; }
  virtual BOOL IsMeasureMM() const { return TRUE; }
  virtual BOOL IsUnitControl(int controlId) const;
  virtual int GetResolutionUnit() const;
  virtual BOOL IsSpeedMPS() const;

  int Attach(QWidget* control);
  QWidget* Control() const { return m_hWndCtrl.data(); }
  WORD GetIndex() const { return m_wIndex; }
  WORD GetId() const { return m_wId; }
  // In display units.
  double GetValue() const;
  void GetText(std::string& text) const;
  // A value in the file's units (mm, pixels per mm, m/s) in display units.
  double ToDisplay(double fileValue) const { return FileToDisplay(fileValue); }
  // The display unit ("mm", "inch", "p/mm", "dpi", "µm", "m/s", "cm/s"); empty for none.
  std::string UnitText() const;
  // The display value the last SetValue asked for, until it is forgotten;
  // the value stored may differ (clamped to the range, or by the file's reaction).
  const std::optional<double>& RequestedValue() const { return m_dbRequested; }
  // The note of the last refused entry ("Speed abc is not taken: allowed ...").
  const std::string& RefusedNote() const { return m_strRefused; }
  void ForgetRequest() {
    m_dbRequested.reset();
    m_strRefused.clear();
  }
  BOOL GetErrorFlag() const;
  BOOL GetWarningFlag() const;

 protected:
  // Display units to the file's, then written with the file's reaction.
  // False when the value cannot be stored (a resolution of 0 µm per pixel).
  bool StoreDisplayValue(double value);
  double FileToDisplay(double value) const;
  CDataTrans* DataTrans() const { return m_pDataTrans; }
  // Shows the refusal of the entry text, naming the field and its range.
  void Refuse(const char* text);

 private:
  WORD m_wIndex;
  WORD m_wId;
  QPointer<QWidget> m_hWndCtrl;
  CDataTrans* m_pDataTrans;
  std::optional<double> m_dbRequested;
  std::string m_strRefused;
};

// The setup's units and the active document's screen.
class ORV_EXPORT CAppParameter : public CParameter {
 public:
  using CParameter::CParameter;
  int GetCircumference() const override;
  double GetMaxLength() const override;
  BOOL IsMeasureMM() const override;
  BOOL IsUnitControl(int controlId) const override;
};

// File width: never wider than the machine's longest screen.
class ORV_EXPORT CRaportWidth : public CAppParameter {
 public:
  CRaportWidth(CDataTrans* owner) : CAppParameter(owner, 300) {}
  void SetValue(double value, BOOL bFlag = TRUE) override;
};

class ORV_EXPORT CRaportHeight : public CAppParameter {
 public:
  CRaportHeight(CDataTrans* owner) : CAppParameter(owner, 301) {}
};

// The engrave mode is always spiral.
class ORV_EXPORT CEngrMode : public CAppParameter {
 public:
  CEngrMode(CDataTrans* owner) : CAppParameter(owner, 308) {}
  void SetFromText(const char* text) override;
};

// Drop of the repeat: fractions of the file height as text.
class ORV_EXPORT CDrop : public CParameter {
 public:
  CDrop(CDataTrans* owner) : CParameter(owner, 302) {}
  void SetFromText(const char* text) override;
  void SetValue(double value, BOOL bFlag = TRUE) override;

 private:
  void ShowFraction();
  double m_dbLastDrop = -1.0;
};

class ORV_EXPORT CAppDrop : public CDrop {
 public:
  using CDrop::CDrop;
  BOOL IsMeasureMM() const override;
};

// Makes the file's parameter objects in their order (throws DataError).
ORV_EXPORT void CreateParameterObjects(CDataTrans* dataTrans);
