// Fuzz target "content": the bytes are one content file, read both as a scene and as a template.
//
// A scratch content folder links the shipped scenes and templates, so references to real templates
// ("Ship", "Hull3") resolve against the real content, and adds two files: scenes/FuzzInput.json and
// templates/FuzzInput.json holding the bytes, and a host scene that copies the template twice. Each
// reading compiles through the TemplateLibrary, builds through World::loadSceneNow with every engine
// and game type registered, and runs a few frames (behaviours may go on to load shipped scenes).
#include "fuzz_game.h"

#include <cstdlib>
#include <string_view>

namespace {

// Frames run after a load: first frames, a few every-frame calls, then two long frames that run
// several physics steps each.
constexpr int kShortFrames = 4;
constexpr int kLongFrames = 2;
constexpr float kLongFrameSeconds = 0.25f;

constexpr std::string_view kInputName = "FuzzInput";
constexpr std::string_view kHostName = "FuzzHost";
// Two copies, the second moved and renamed, so copying and in-file references run twice.
constexpr std::string_view kHostScene =
    R"({"objects": [{"template": "FuzzInput"},
                    {"template": "FuzzInput", "name": "FuzzCopy", "position": [6, 0, 6]}]})";

bool fillScratch(const fuzz::ScratchDir& d) {
    return d.linkFilesOf(fuzz::shippedContent() + "/scenes", "scenes") &&
           d.linkFilesOf(fuzz::shippedContent() + "/templates", "templates") &&
           d.write(std::string("scenes/") + std::string(kHostName) + ".json", kHostScene);
}

// The scratch content folder, made on the first input and removed at exit. One per process: inputs
// only rewrite the two FuzzInput files, so nothing of one input is left for the next.
const fuzz::ScratchDir& scratchContent() {
    static const fuzz::ScratchDir dir("broadside-fuzz-content");
    static const bool filled = fillScratch(dir);
    if (!filled) std::abort(); // a scratch folder without the shipped content would fuzz nothing
    return dir;
}

void loadAndRun(const std::string& content, std::string_view scene) {
    fuzz::FuzzGame game(content);
    std::string error;
    if (!game.world().loadSceneNow(scene, &error)) return;
    game.run(kShortFrames);
    game.run(kLongFrames, kLongFrameSeconds);
}

} // namespace

extern "C" int BROADSIDE_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir& dir = scratchContent();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = std::string(kInputName) + ".json";
    if (!dir.write("scenes/" + file, text) || !dir.write("templates/" + file, text)) return 0;
    loadAndRun(dir.path(), kInputName);
    loadAndRun(dir.path(), kHostName);
    return 0;
}
