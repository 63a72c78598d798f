/*
 * Takes a snapshot of a pattern file's header through its handle and compares two snapshots to
 * tell which parameters differ. The result has one byte per parameter index, 1 for changed.
 */
#include "cylmain/job/header_values.h"

#include "patternio/parameter_api.h"

CHeaderValues CHeaderValues::Take(HORV h) {
  CHeaderValues values;
  if (!h) return values;
  values.m_parameters.resize(KGV_COUNT);
  for (int i = 0; i < KGV_COUNT; ++i) {
    const auto index = static_cast<KGVINDEX>(i);
    Parameter& p = values.m_parameters[static_cast<size_t>(i)];
    p.valid = ORVFILE_GetValid(h, index) != 0;
    // Numbers in full: the text form keeps three decimals only.
    if (ORVFILE_GetType(h, index) == PT_STRING) {
      // Zeroed, so a call that writes nothing leaves an empty text.
      char text[1025] = {};
      ORVFILE_GetParameter(h, index, text);
      p.text = text;
    } else {
      ORVFILE_GetParameter(h, index, p.number);
    }
  }
  for (WORD i = 0; i < 256; ++i) {
    ORVFILE_GetRastergraph(h, i, values.m_graph[i]);
    const Srgb entry = ORVFILE_GetPalettenEintrag(h, i);
    // Red goes in the lowest byte: red 255, green 128, blue 0 give 0x0080FF.
    values.m_palette[i] = DWORD{entry.red} | DWORD{entry.green} << 8 | DWORD{entry.blue} << 16;
  }
  values.m_screenIndex = ORVFILE_GetSchablonenindexEx(h);
  return values;
}


// A snapshot taken from a null handle holds no parameters, so against it every index counts as
// changed. Differences in the palette or the screen index are not reported.
std::array<BYTE, KGV_COUNT> CHeaderValues::ChangedIn(const CHeaderValues& now) const {
  std::array<BYTE, KGV_COUNT> changed{};
  for (size_t i = 0; i < changed.size(); ++i)
    changed[i] = i >= m_parameters.size() || i >= now.m_parameters.size() ||
                 !(m_parameters[i] == now.m_parameters[i]);
  // The graph is held outside the parameter list, so its change is marked on its own index.
  if (m_graph != now.m_graph) changed[KGV_RASTERGRAPH] = 1;
  return changed;
}
