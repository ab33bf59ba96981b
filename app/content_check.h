#pragma once
#include <string>
#include <vector>

namespace eng {
class TemplateLibrary;
}

namespace app {

// Checks before the first frame that the content can carry the game's whole course: when the start
// scene is the game's own start-up (it holds `Metrica`, which moves on to the hangar), every scene
// the course reaches ("Menu", "0" to "3", "Reward") must compile with every template it names, and
// every match manager must close its zone (`speedZone` above 0, so a battle can end). Otherwise a
// missing or broken file would leave a blank screen for ever. False with `error` naming the file and
// what is wrong with it.
bool checkCourseContent(eng::TemplateLibrary& templates, const std::string& startScene, std::string* error);

// The scenes of the game's course, the hangar first.
std::vector<std::string> courseScenes();

} // namespace app
