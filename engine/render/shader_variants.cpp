/*
 * Keeps one program slot per key and builds each from the same two bodies plus the text its
 * defines function returns. The complete variant is built first and must succeed, because lookups
 * fall back to it. Calling buildOne repeatedly fills the other slots ahead of use, through the
 * same path as a lookup.
 */
#include "engine/render/shader_variants.h"

namespace eng {

std::unique_ptr<ShaderVariants> ShaderVariants::build(std::string_view name, const char* vertexBody,
                                                      const char* fragmentBody, Defines defines, unsigned count,
                                                      unsigned complete, std::string* error) {
    if (complete >= count) {
        *error = std::string(name) + ": the complete variant is out of range";
        return nullptr;
    }
    auto v = std::unique_ptr<ShaderVariants>(new ShaderVariants());
    v->name_ = std::string(name);
    v->vertex_ = vertexBody;
    v->fragment_ = fragmentBody;
    v->defines_ = defines;
    v->complete_ = complete;
    v->built_.resize(count);
    v->failed_.assign(count, false);
    v->built_[complete] = GlProgram::build(name, vertexBody, fragmentBody, error, defines(complete));
    if (!v->built_[complete]) return nullptr;
    return v;
}

bool ShaderVariants::buildOne() {
    // Failed keys are skipped, so repeated calls come to an end; the call that meets a failure
    // still returns true.
    for (unsigned key = 0; key < built_.size(); ++key)
        if (!built_[key] && !failed_[key]) {
            get(key);
            return true;
        }
    return false;
}

GlProgram& ShaderVariants::get(unsigned key) {
    if (key >= built_.size() || failed_[key]) return *built_[complete_];
    if (!built_[key]) {
        std::string error;
        built_[key] = GlProgram::build(name_, vertex_, fragment_, &error, defines_(key));
        if (!built_[key]) {
            // Remembered so that a failing variant is not compiled again on each lookup.
            failed_[key] = true;
            return *built_[complete_];
        }
    }
    return *built_[key];
}

unsigned ShaderVariants::builtCount() const {
    unsigned n = 0;
    for (const auto& p : built_) n += p ? 1u : 0u;
    return n;
}

} // namespace eng
