#pragma once
// A linked GL shader program. The GLSL bodies are written once for both desktop GL 3.3 core and
// GL ES 3.0; the version line (and ES's default precision) is prepended to suit the current context.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class GlProgram {
public:
    // Compiles and links; nullptr with `error` holding the compiler's log on failure. Needs a current
    // GL context.
    static std::unique_ptr<GlProgram> build(std::string_view name, std::string_view vertexBody,
                                            std::string_view fragmentBody, std::string* error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

    // The version line and defaults for the current context ("#version 330 core" or "#version 300 es").
    static std::string header();

private:
    GlProgram() = default;
    GLuint id_ = 0; // GL program name
};

} // namespace eng
