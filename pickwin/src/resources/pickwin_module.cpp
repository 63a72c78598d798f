/*
 * Gathers the library's dialog templates, bitmap and custom control creators into two tables and
 * ties the resource table to a module handle. ModuleBuildOptions brings them together for a dialog
 * about to be built. The tables and the handle are function-local statics, built on first use, so
 * they do not depend on the initialisation order of other source files.
 */
#include "resources/pickwin_module.h"

#include "controls/bitmap_static.h"
#include "controls/check_list.h"
#include "framework/module_resources.h"
#include "graph/graph_control.h"
#include "graph/graph_ids.h"
#include "resources/resource_ids.h"

namespace pickwin {

namespace {

class PickwinResources : public framework::TableResources {
 public:
  PickwinResources() {
    AddDialog(&AddFilesTemplate());
    AddDialog(&SeekPathTemplate());
    AddDialog(&GraphPageTemplate());
    AddDialog(&DeepnessTemplate());
    AddBitmap(&AddFilesBitmap());
  }
};

class PickwinControls : public framework::ControlFactory {
 public:
  PickwinControls() {
    // The id pairs must match the Custom entries in the templates.
    Register(IDD_ADD_FILES, IDC_EXTENSION_LIST, CCheckList::Creator());
    Register(IDD_ADD_FILES, IDC_PREVIEW, CBitmapStatic::Creator());
    Register(IDD_GRAPH_PAGE, IDC_GRAPH_CURVE, CGraphControl::Creator());
  }
};

// An object of this module: its address names the module.
const char kInModule = 0;

}  // namespace

const framework::ResourceSource& ModuleResources() {
  static const PickwinResources resources;
  return resources;
}

void* ModuleHandle() {
  static void* const handle = [] {
    void* module = framework::ModuleHandleOf(&kInModule);
    framework::RegisterModuleResources(module, &ModuleResources());
    return module;
  }();
  return handle;
}

const framework::ControlFactory& ModuleControls() {
  static const PickwinControls controls;
  return controls;
}

framework::BuildOptions ModuleBuildOptions() {
  // Called for its side effect: the resources are registered before a dialog is built.
  ModuleHandle();
  return framework::BuildOptions{&ModuleControls(), &ModuleResources()};
}

}  // namespace pickwin
