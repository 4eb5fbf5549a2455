// Sanitizer build only: opens Mesa's GL driver at start and never lets it be
// unloaded, so that the leak check at exit still knows the module of what the
// driver leaked and lsan.supp can name it. Mesa opens the same file later and
// gets this copy.
#include <dlfcn.h>

namespace {
[[gnu::constructor]] void keepGlDriverLoaded() { dlopen(MESA_GL_DRIVER, RTLD_NOW | RTLD_NODELETE); }
}  // namespace
