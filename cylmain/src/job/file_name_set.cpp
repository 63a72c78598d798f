/*
 * Resolves a chosen path to the pattern file a job engraves. A pattern path is taken as it is; for
 * a picture, Create reads the image header, makes a private folder and writes an empty-handed
 * companion pattern there with the picture's size and resolution. A non-empty companionFolder_ is
 * the mark that the files on disk belong to this object, and RemoveCompanion, which the destructor
 * and the failure paths call, deletes just what that mark covers.
 */
#include "cylmain/job/file_name_set.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "faultbook/faultbook.h"
#include "imaging/imaging.h"
#include "orv/text.h"
#include "patternio/patternio.h"
#include "pickwin/pickwin.h"
#include "winsys/winsys.h"

namespace {

constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;

// A new folder only this job uses: mkdtemp creates it exclusively.
std::string MakeCompanionFolder() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::path(winsys::DataFolder()) / "companions";
  // An error here is not tested: without the base folder mkdtemp fails as well, and that failure
  // is logged.
  std::filesystem::create_directories(base, ec);
  std::string pattern = (base / "pic-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    ORVERROR_WriteToLOGFile("companion folder under %s not made: %s\n", base.string().c_str(),
                            std::strerror(errno));
    return {};
  }
  return buffer.data();
}

// Pixels per mm from dots per inch; 0 when the picture gives none.
double DotsPerMM(double dpi) { return dpi > 0 ? dpi / 25.4 : 0.0; }

// The companion's resolution: the picture's, brought into the range its
// header may hold (a photo program's 72 or 96 dpi lies below it).
double InRange(double perMM) {
  // A resolution of 0 stays 0 instead of being raised to the minimum, so an unknown value is not
  // turned into a made-up one.
  return perMM > 0 ? std::clamp(perMM, ORV_SEP_RES_MIN, ORV_SEP_RES_MAX) : perMM;
}

std::string Format(const char* format, double a, double b) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string ResolutionNote(const std::string& picture, double dpiX, double dpiY, double resX, double resY) {
  return "The picture " + picture + " has " + Format("%.2f x %.2f dpi", dpiX, dpiY) + Format(" (%.2f x %.2f", dpiX / 25.4, dpiY / 25.4) +
         " pixels per mm); a pattern takes " + Format("%g to %g pixels per mm", ORV_SEP_RES_MIN, ORV_SEP_RES_MAX) +
         Format(" (%.0f to %.0f dpi).", ORV_SEP_RES_MIN * 25.4, ORV_SEP_RES_MAX * 25.4) + " It is engraved at " +
         Format("%.2f x %.2f pixels per mm", resX, resY) + Format(" (%.0f x %.0f dpi).", resX * 25.4, resY * 25.4);
}

}  // namespace

CFileNameSet::~CFileNameSet() { RemoveCompanion(); }

BOOL CFileNameSet::Create(const char* path) {
  if (ORVDLG_IsORVExtension(path)) {
    m_bReady = 1;
    m_bCompanion = 0;
    m_Pattern.SetPath(path);
    return TRUE;
  }
  m_Source.SetPath(path);
  imaging::FileInfo info;
  const int result = imaging::GetInfo(path, info);
  // An unreadable picture and a folder that could not be made both end as an empty string, so one
  // test covers both and no folder is left behind for an unreadable picture.
  companionFolder_ = result == imaging::kSuccess ? MakeCompanionFolder() : std::string();
  if (companionFolder_.empty()) {
    m_Source.Clear();
    return FALSE;
  }
  CFileName companion(path, TRUE);
  companion.m_strDirectory = companionFolder_ + "/";
  // One bit per pixel gives a .SEP companion, every other depth a .GRT.
  companion.m_strExtension = info.bitsPerPixel == 1 ? ".SEP" : ".GRT";
  m_Pattern.SetPath(companion.GetPath());
  m_Temp = m_Pattern;
  m_Temp.m_strName = std::string("~").append(m_Pattern.GetFileName());
  m_Temp.MakePath();

  CREATEPARAMS params;
  orv::CopyText(params.szPath, m_Pattern.GetFullPath());
  params.dwRows = info.height;
  params.dwPixels = info.width;
  params.dResX = InRange(DotsPerMM(info.xdpi));
  params.dResY = InRange(DotsPerMM(info.ydpi));
  m_ResolutionNote.clear();
  // The exact comparison of doubles works because InRange returns a value within the range
  // unchanged; a difference therefore means clamping. 72 dpi is 2.83 pixels per mm before it is
  // raised.
  if (params.dResX != DotsPerMM(info.xdpi) || params.dResY != DotsPerMM(info.ydpi))
    m_ResolutionNote = ResolutionNote(path, info.xdpi, info.ydpi, params.dResX, params.dResY);
  params.eParameterSet = static_cast<PARAMETERSET>(m_wKind);
  HORV h = ORVFILE_CreateORVStruct(&params);
  if (!h) {
    RemoveCompanion();
    m_Source.Clear();
    m_Temp.Clear();
    return FALSE;
  }
  // The close deletes the handle; only a failed one leaves it. A companion
  // whose close failed may lack what was written: the picture is not added.
  if (!ORVFILE_CloseORVStruct(h, &params)) {
    // The code is fetched before the handle is deleted and the log written, since either may
    // replace it; it is set again after the cleanup.
    const DWORD code = ORVERROR_GetLastError();
    ORVFILE_DeleteHandle(h);
    ORVERROR_WriteToLOGFile("the companion %s of %s could not be closed: error %u\n", m_Pattern.GetFullPath().c_str(),
                            path, code);
    RemoveCompanion();
    m_Source.Clear();
    m_Temp.Clear();
    ORVERROR_SetLastDebugError(code ? code : ERR_FILE_CLOSE, 0, "FileNameSet", __LINE__);
    return FALSE;
  }
  m_Pattern.SetAttributes(FILE_ATTRIBUTE_HIDDEN);
  return TRUE;
}

void CFileNameSet::RemoveCompanion() {
  // A pattern the operator chose directly has no companion folder, so its file is not deleted
  // here.
  if (companionFolder_.empty()) return;
  m_Pattern.Delete();
  m_Temp.Delete();
  std::error_code ec;
  // remove takes a directory only when it is empty, so both files must go first. The error code
  // form keeps it from throwing a filesystem error out of the destructor.
  std::filesystem::remove(companionFolder_, ec);
  companionFolder_.clear();
}
