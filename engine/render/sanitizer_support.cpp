#include "engine/render/sanitizer_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Memory the system's graphics and font libraries keep for the life of the process; our own code is
// never listed here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX\n"
           "leak:libEGL\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libdrm\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libfontconfig\n"
           "leak:libwayland\n";
}

// The leak checker's record of dynamic thread-local blocks goes wrong with the drivers' thread-local
// storage on this C library (the checker then crashes while scanning at exit). Without the record those
// blocks are still found, as the ordinary heap blocks they are.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace eng {

void pinGraphicsDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // Every library loaded by now: the driver pulls in a long tail (xcb, drm, LLVM and theirs).
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // stays mapped until exit
            return 0;
        },
        nullptr);
}

} // namespace eng

#else

namespace eng {

void pinGraphicsDrivers() {}

} // namespace eng

#endif
