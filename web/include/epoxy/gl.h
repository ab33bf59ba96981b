#pragma once
// The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose entry points emscripten
// links directly, so there is nothing to load at run time.
#include <GLES3/gl3.h>
// The extension header needs the types above: it comes second.
#include <GLES2/gl2ext.h>

static inline bool epoxy_is_desktop_gl(void) { return false; }
static inline int epoxy_gl_version(void) { return 30; }
