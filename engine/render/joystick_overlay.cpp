/*
 * Draws the joystick as one blended quad whose fragment shader works out the base, rings and knob
 * from pixel distances. Creation builds the program and a unit quad; each draw stretches that quad
 * over the base through uniforms, in window pixels with y up, and sets the GL state it needs
 * itself.
 */
#include "engine/render/joystick_overlay.h"

namespace eng {

namespace {

// Shader bodies kept to what GL ES 3.0 also accepts.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uScreen;
uniform vec4 uRect; // lower left corner, size: window pixels
out vec2 vPixel;
void main() {
    vPixel = uRect.xy + aPos * uRect.zw;
    gl_Position = vec4(vPixel / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(
uniform vec2 uCentre; // base centre, window pixels
uniform vec2 uKnob;   // knob centre
uniform float uRadius;
uniform float uDead;
in vec2 vPixel;
layout(location = 0) out vec4 fragColor;

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }
float disc(float d) { return clamp(0.5 - d, 0.0, 1.0); } // coverage from a signed distance in pixels

void main() {
    float rim = max(2.0, uRadius * 0.035);
    float dBase = length(vPixel - uCentre) - uRadius;
    vec4 c = vec4(0.02, 0.05, 0.09, 1.0) * 0.28 * disc(dBase);
    float ring = disc(abs(dBase + 0.5 * rim) - 0.5 * rim);
    c = over(vec4(vec3(0.92, 0.96, 1.0) * 0.75, 0.75) * ring, c);
    float dead = disc(abs(length(vPixel - uCentre) - uDead) - 0.75);
    c = over(vec4(vec3(1.0) * 0.22, 0.22) * dead, c);
    float knobR = uRadius * 0.42;
    float dKnob = length(vPixel - uKnob) - knobR;
    float shade = 0.82 + 0.18 * clamp((vPixel.y - uKnob.y) / knobR, -1.0, 1.0);
    vec4 knob = vec4(vec3(0.95, 0.97, 1.0) * shade * 0.85, 0.85) * disc(dKnob);
    float edge = disc(abs(dKnob + 1.0) - 1.0);
    knob = over(vec4(vec3(0.3, 0.42, 0.55) * 0.9, 0.9) * edge * disc(dKnob), knob);
    fragColor = over(knob, c);
}
)";

} // namespace

std::unique_ptr<JoystickOverlay> JoystickOverlay::create(std::string* error) {
    auto o = std::unique_ptr<JoystickOverlay>(new JoystickOverlay());
    o->program_ = GlProgram::build("joystick", kVertex, kFragment, error);
    // `error` is already filled by build(); the half-made object is destroyed with both GL names
    // still 0, which the destructor skips.
    if (!o->program_) return nullptr;
    const float quad[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
    glGenVertexArrays(1, &o->vao_);
    glGenBuffers(1, &o->vbo_);
    glBindVertexArray(o->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, o->vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so vbo_ must be bound before it;
    // draw() then binds only the vertex array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return o;
}

JoystickOverlay::~JoystickOverlay() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void JoystickOverlay::draw(const JoystickView& view, int width, int height) {
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!view.active || width <= 0 || height <= 0 || !(view.radius > 0.f)) return;
    // The knob may sit on the rim, so the quad reaches a knob radius beyond it.
    const float reach = view.radius * 1.45f + 2.f;
    program_->use();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied alpha, like the interface
    glUniform2f(program_->uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    // A square around the base centre. Radius 100 gives a reach of 147, while a knob centred on
    // the rim ends at 142, its radius being 0.42 of the base's.
    glUniform4f(program_->uniform("uRect"), view.centre.x - reach, view.centre.y - reach, 2.f * reach, 2.f * reach);
    glUniform2f(program_->uniform("uCentre"), view.centre.x, view.centre.y);
    glUniform2f(program_->uniform("uKnob"), view.knob.x, view.knob.y);
    glUniform1f(program_->uniform("uRadius"), view.radius);
    glUniform1f(program_->uniform("uDead"), view.deadRadius);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    // Blending is left off and depth testing on, whatever they were before; the viewport, program
    // and blend function stay as set here.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace eng
