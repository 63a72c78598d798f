/*
 * Finds out whether the windows will have a display, and returns an empty string if nothing speaks
 * against it or else a message with two ways to run without one. The settings are read first,
 * since a chosen platform or a Wayland session can settle the question; an X server is contacted
 * only when they leave it open.
 */
#include "cylmain/app/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool PlatformChosenOnTheCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    // The platform may follow as the next argument or after an equals sign; "-platformtheme"
    // matches neither form.
    if (argument == "-platform" || argument == "--platform" || argument.rfind("-platform=", 0) == 0 ||
        argument.rfind("--platform=", 0) == 0)
      return true;
  }
  return false;
}

bool XServerAnswers() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns a connection object even when it fails, so the error must be asked for,
  // and the object is released either way.
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

}  // namespace

std::string MissingDisplay(int argc, char** argv) {
  if (PlatformChosenOnTheCommandLine(argc, argv)) return std::string();
  const std::string platform = Environment("QT_QPA_PLATFORM");
  // Only a value that starts with xcb needs an X server: "offscreen" ends here, while "xcb" goes
  // on to DISPLAY even in a Wayland session.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0) return std::string();
  if (platform.empty() && !Environment("WAYLAND_DISPLAY").empty()) return std::string();
  const std::string program = argc > 0 && argv[0] ? argv[0] : "cylmain";
  const std::string without =
      "  xvfb-run -a -s \"-screen 0 1600x1000x24\" " + program + "   (a virtual display)\n" +
      "  QT_QPA_PLATFORM=offscreen " + program + "   (no windows at all; ends by SIGTERM)\n";
  const std::string display = Environment("DISPLAY");
  if (display.empty())
    return "no display. The operator application is a window program and needs a window system "
           "(DISPLAY or WAYLAND_DISPLAY set, as in a desktop session). Without one, either\n" +
           without;
  if (XServerAnswers()) return std::string();
  return "the display " + display +
         " cannot be reached (no X server answers there; a closed session or a stale DISPLAY). "
         "Start it from a desktop session, or\n" +
         without;
}
