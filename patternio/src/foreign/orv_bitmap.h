#pragma once

// The foreign image's bitmap: the imaging library's bitmap with a progress
// dialog around the long operations (cancel stops this and every later
// operation of the bitmap) and resolution readers that read the TIFF tags.

#include <string>

#include "imaging/imaging.h"
#include "orv/export.h"

class ORV_EXPORT LORVBitmapBase : public imaging::Bitmap {
 public:
  LORVBitmapBase();
  ~LORVBitmapBase();
  LORVBitmapBase(const LORVBitmapBase&) = delete;
  LORVBitmapBase& operator=(const LORVBitmapBase&) = delete;

  void SetFileName(const std::string& path) { m_path = path; }
  const std::string& GetFileName() const { return m_path; }
  // The format of the file; the resolution tags are read only for TIFF.
  void SetFileInfo(const imaging::FileInfo& info) { m_info = info; }

  int GrayScale();
  int Flip();
  int Reverse();
  int Rotate(int angle);

  double GetXResolution() const { return Resolution(true); }
  double GetYResolution() const { return Resolution(false); }

  const std::string& ProgressText() const { return m_progressText; }
  bool Cancelled() const { return m_bCancelled != 0; }

 private:
  template <typename Operation>
  int WithProgress(const char* text, Operation operation);
  double Resolution(bool x) const;

  std::string m_path;
  imaging::FileInfo m_info;
  std::string m_progressText = "Processing...";
  unsigned char m_bCancelled = 0;
};
