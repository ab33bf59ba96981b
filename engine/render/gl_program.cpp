/*
 * Turns GLSL bodies into a linked program and remembers where its uniforms are. Both stages get
 * the same header and defines, are compiled one after the other and then linked, and each failure
 * frees the GL objects made so far, writes the log to `error` and returns null. Uniform locations
 * are looked up on first use and kept with the program.
 */
#include "engine/render/gl_program.h"

#include <fmt/format.h>

#include <vector>

namespace eng {

namespace {

GLuint compile(GLenum stage, const std::string& source, std::string* log) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so the log still reads as an empty string when GL reports a length
    // of 0.
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
    *log = buffer.data();
    glDeleteShader(s);
    return 0;
}

} // namespace

std::string GlProgram::header() {
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

std::unique_ptr<GlProgram> GlProgram::build(std::string_view name, std::string_view vertexBody,
                                            std::string_view fragmentBody, std::string* error,
                                            std::string_view defines) {
    // The pieces are joined with nothing between them, so `defines` should end in a newline, or
    // its last line could run into the body.
    const std::string head = header() + std::string(defines);
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, head + std::string(vertexBody), &log);
    if (!vs) {
        *error = fmt::format("shader '{}' (vertex): {}", name, log);
        return nullptr;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, head + std::string(fragmentBody), &log);
    if (!fs) {
        glDeleteShader(vs);
        *error = fmt::format("shader '{}' (fragment): {}", name, log);
        return nullptr;
    }
    auto p = std::unique_ptr<GlProgram>(new GlProgram());
    p->id_ = glCreateProgram();
    glAttachShader(p->id_, vs);
    glAttachShader(p->id_, fs);
    glLinkProgram(p->id_);
    // GL only marks an attached shader for deletion; it is freed when the program goes, so no
    // shader names need keeping.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p->id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(p->id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(p->id_, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
        *error = fmt::format("shader '{}' (link): {}", name, buffer.data());
        // Dropping `p` here runs the destructor, which deletes the program that failed to link.
        return nullptr;
    }
    return p;
}

GLint GlProgram::uniform(const char* name) const {
    // A program has a dozen or so uniforms: a short scan of their names beats a call into the driver.
    for (const Location& l : locations_)
        if (l.name == name) return l.location;
    // A -1 is stored as well, so a name the program does not have is asked for only once.
    locations_.push_back(Location{name, glGetUniformLocation(id_, name)});
    return locations_.back().location;
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

} // namespace eng
