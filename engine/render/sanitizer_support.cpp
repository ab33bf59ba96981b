#include "engine/render/sanitizer_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <initializer_list>

#include <cstring>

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

namespace eng {

namespace {

bool isGraphicsLibrary(const char* path) {
    for (const char* part : {"libGLX", "libEGL", "libGL.so", "libgallium", "_dri.so", "libLLVM", "libglapi"})
        if (std::strstr(path, part)) return true;
    return false;
}

} // namespace

void pinGraphicsDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name && isGraphicsLibrary(info->dlpi_name))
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
