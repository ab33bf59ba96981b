/*
 * Holds input state between whoever feeds it and whoever reads it. Axes and the held pointer are
 * read directly, while presses and releases wait in queues that beginStep hands to the step and
 * endStep drops. A key press also enters a second set with its own lifetime, emptied by endFrame.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace eng {

float Input::axis(std::string_view name) const {
    ++axisReads_;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    if (!(value == value)) value = 0.f; // NaN from a hostile console line reads as centred
    axes_[std::string(name)] = std::clamp(value, -1.f, 1.f);
}

void Input::setPointerHeld(bool held) {
    if (pointerHeld_ && !held) releaseQueued_ = true;
    pointerHeld_ = held;
}

bool Input::keyPressed(std::string_view key) const { return keysInStep_.count(key) != 0; }

void Input::pressKey(std::string_view key) {
    keysQueued_.emplace(key);
    keysThisFrame_.emplace(key);
}

bool Input::keyPressedThisFrame(std::string_view key) const { return keysThisFrame_.count(key) != 0; }

void Input::beginStep() {
    releasedInStep_ = releaseQueued_;
    releaseQueued_ = false;
    // The swap hands over the whole queue at once; the clear then drops what an earlier step left
    // behind.
    keysInStep_.swap(keysQueued_);
    keysQueued_.clear();
}

void Input::endStep() {
    releasedInStep_ = false;
    keysInStep_.clear();
}

void Input::endFrame() { keysThisFrame_.clear(); }

void Input::releaseAll() {
    for (auto& [name, value] : axes_) value = 0.f;
    setPointerHeld(false);
}

} // namespace eng
