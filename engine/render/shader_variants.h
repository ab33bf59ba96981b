#pragma once
// One shader written once and compiled in several variants, each with some of its parts left out by
// preprocessor names. A software renderer runs both sides of every branch for every pixel, so a part
// that cannot change the pixels of a draw (the zone's red when the zone's edge is off screen, a mode
// of the interface shader that the widget does not use) still costs its full price unless it is
// compiled out. Variant keys are small numbers chosen by the caller; key `complete` has every part and
// is built at once (so a shader that does not compile is found at start), the others on first use.
#include "engine/render/gl_program.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ShaderVariants {
public:
    using Defines = std::string (*)(unsigned key); // "#define ..." lines of a variant
    // Nullptr with `error` when the complete variant does not build.
    static std::unique_ptr<ShaderVariants> build(std::string_view name, const char* vertexBody, const char* fragmentBody,
                                                 Defines defines, unsigned count, unsigned complete,
                                                 std::string* error);
    // The variant `key` (< count), built now if it is the first use; the complete one should it fail to
    // build (it draws the same pixels, only slower). Needs the same GL context.
    GlProgram& get(unsigned key);
    unsigned builtCount() const; // variants built so far
    // Builds the first variant not built yet; false when every one is.
    bool buildOne();

private:
    ShaderVariants() = default;
    std::string name_;                                // for GL's error messages
    const char* vertex_ = nullptr;                    // GLSL bodies, static text
    const char* fragment_ = nullptr;
    Defines defines_ = nullptr;                       // a key's preprocessor names
    unsigned complete_ = 0;                           // key of the variant with every part
    std::vector<std::unique_ptr<GlProgram>> built_;   // by key; null until first use
    std::vector<bool> failed_;                        // by key: did not build, the complete one stands in
};

} // namespace eng
