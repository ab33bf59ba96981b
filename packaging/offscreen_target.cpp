/*
 * Allocates colour and depth storage, attaches both to a framebuffer and leaves it bound for
 * drawing, then copies the drawn pixels back to memory. The constructor only records whether the
 * attachments are complete; it does not fail. read() binds nothing, so this target must still be
 * the bound framebuffer when it is called.
 */
#include "packaging/offscreen_target.h"

namespace packaging {

OffscreenTarget::OffscreenTarget(int size) : size_(size) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &fbo_);
}

bool OffscreenTarget::read(DepthFrame& f) const {
    const size_t pixels = static_cast<size_t>(size_) * static_cast<size_t>(size_);
    f.size = size_;
    // Sized first because glReadPixels writes straight into them: size 2 gives 16 colour bytes and
    // 4 depths.
    f.rgba.assign(pixels * 4, 0);
    f.depth.assign(pixels, DepthFrame::kCleared);
    while (glGetError() != GL_NO_ERROR) {
    } // earlier errors are not this read's
    // No padding between rows, as the buffer sizes above assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_, size_, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    glReadPixels(0, 0, size_, size_, GL_DEPTH_COMPONENT, GL_FLOAT, f.depth.data());
    return glGetError() == GL_NO_ERROR;
}

} // namespace packaging
