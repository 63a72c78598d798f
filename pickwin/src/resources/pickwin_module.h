#pragma once

// This library's module: its resources (dialog templates, bitmaps) registered
// under its module handle, and the factory of its own control classes.

#include "framework/control_factory.h"
#include "framework/dialog_builder.h"
#include "framework/resource_source.h"
#include "uires/resource_types.h"

namespace pickwin {

// The dialog templates and the bitmap, each drawn or built once.
const uires::DialogTemplate& AddFilesTemplate();
const uires::DialogTemplate& SeekPathTemplate();
const uires::DialogTemplate& GraphPageTemplate();
const uires::DialogTemplate& DeepnessTemplate();
const uires::BitmapResource& AddFilesBitmap();

// The module handle; the first call registers the resources with the framework.
void* ModuleHandle();
const framework::ResourceSource& ModuleResources();
// The creators of this library's control classes by dialog and control id.
const framework::ControlFactory& ModuleControls();
// What every dialog of this library is built with.
framework::BuildOptions ModuleBuildOptions();

}  // namespace pickwin
