#pragma once

// The texts the engine showed in info windows, in order.

#include <string>
#include <vector>

#include "rigstatus/rigstatus.h"

class InfoTexts : public rigstatus::StatusSink {
 public:
  void InfoOpened(DWORD) override {}
  void InfoShown(DWORD, DWORD, const std::string& text) override { texts.push_back(text); }
  void InfoHidden(DWORD) override {}
  void InfoFinished() override {}
  void AllRemoved() override {}
  void StatusBoxShown(DWORD, const std::string&) override {}
  void StatusBoxHidden() override {}
  std::vector<std::string> texts;
};
