#pragma once
#include <glm/glm.hpp>

namespace eng {

class GameObject;
class Transform;

// Where drawing puts an object between physics steps. Physics moves things in fixed steps; frames come
// at their own pace, so drawing the stepped pose would repeat a picture whenever a frame runs no step.
// Each local position and rotation that only the last step changed is blended from its value before
// that step toward its value after it by `fraction` (World::stepFraction()); one moved or turned by a
// frame call since is drawn as it is, so teleports never smear. Game logic never sees these values.
glm::mat4 drawnLocalMatrix(const Transform& t, float fraction);
// The drawn local matrices composed from the root down: the object's drawn world matrix.
glm::mat4 drawnWorldMatrix(const GameObject& g, float fraction);

} // namespace eng
