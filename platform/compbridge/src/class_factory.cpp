/*
 * Gives callers the object that makes layer files: a new heap factory, or the one in g_testFactory
 * while a test has set it.
 */
#include <new>

#include "compbridge/compbridge.h"
#include "faultbook/faultbook.h"
#include "tiff_layer_file.h"

namespace compbridge {

namespace {

// Read and written without a lock, so it is to be set while no other thread asks for a factory.
ITesmoFactory* g_testFactory = nullptr;

class LayerFactory final : public ITesmoFactory {
 public:
  int CreateLayerFile(ILayerFile** object) override {
    if (!object) return 0;
    *object = new (std::nothrow) TiffLayerFile();
    return *object ? 1 : 0;
  }
  void Release() override { delete this; }
};

}  // namespace

ITesmoFactory* SetClassFactoryForTests(ITesmoFactory* factory) {
  ITesmoFactory* previous = g_testFactory;
  g_testFactory = factory;
  return previous;
}

}  // namespace compbridge

extern "C" int DllGetClassFactory(ITesmoFactory** factory) {
  if (!factory) return 0;
  *factory = compbridge::g_testFactory ? compbridge::g_testFactory : new (std::nothrow) compbridge::LayerFactory();
  if (!*factory) ORVERROR_WriteToLOGFile("DllGetClassFactory: no memory for the layer factory\n");
  return *factory ? 1 : 0;
}
