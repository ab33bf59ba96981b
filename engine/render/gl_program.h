#pragma once
// A linked GL shader program. The GLSL bodies are written once for both desktop GL 3.3 core and
// GL ES 3.0; the version line (and ES's default precision) is prepended to suit the current context.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GlProgram {
public:
    // Compiles and links; nullptr with `error` holding the compiler's log on failure. Needs a current
    // GL context. `defines` ("#define NAME 1" lines) go right after the version line of both stages.
    static std::unique_ptr<GlProgram> build(std::string_view name, std::string_view vertexBody,
                                            std::string_view fragmentBody, std::string* error,
                                            std::string_view defines = {});
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    // The uniform's location, looked up in GL once per name and then kept: a draw sets a dozen uniforms,
    // and asking the driver each time cost hundreds of string lookups a frame. -1 when it has none.
    GLint uniform(const char* name) const;
    GLuint id() const { return id_; }

    // The version line and defaults for the current context ("#version 330 core" or "#version 300 es").
    static std::string header();

private:
    GlProgram() = default;
    struct Location {
        std::string name;          // the uniform's name
        GLint location = -1;       // GL's answer
    };
    GLuint id_ = 0;                          // GL program name
    mutable std::vector<Location> locations_; // names asked so far, in first-asked order
};

} // namespace eng
