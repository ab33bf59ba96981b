#pragma once
// Pictures drawn in code for the sprite names content uses. Each is a square RGBA image with
// premultiplied alpha, mostly white or light so that the widget's colour tints it.
//   "slow"                 the slowed-ship marker (a snail)
//   "hull0" .. "hull5"     shop pictures of the hulls, side on, longer and with more masts as they grow
//   "skill_double", "skill_triple", "skill_reload", "skill_bulletspeed", "skill_accuracy",
//   "skill_range", "skill_speed", "skill_mobility", "skill_damage"
//                          the nine level-up skills in skill-number order ("skill_0" .. "skill_8" and
//                          "skill_doubleAttack", "skill_tripleAttack", "skill_recharge", "skill_bulletSpeed"
//                          too)
//   "captain0" .. "captain10"  shop portraits, dressed like the captain models
//   "statHp", "statDamage", "statSpeed", "statCannons", "statChain", "statMine"  upgrade stats
//   "arrowUp", "arrowDown", "arrowLeft", "arrowRight", "coin", "sound"
//   "dot", "ring", "mapDisc"  the minimap's ship dots, zone circles and face
//   "pointer0" .. "pointer359"  the bold arrow pointing that many degrees clockwise from up (edge pointers)
//   "roundedPanel"         a filled panel with rounded corners, lit from the top
//   "roundedFrame"         a rim of the colour round a dark see-through middle (a label inside can
//                          share the frame's colour)
//   "fireButton"           the round fire button
//                          these three are also pictures for sprites in the scene; the interface draws
//                          them itself, sharp at any size
// Any other "skill_*" name gets a star; other names are unknown.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class SpriteLibrary;
}

namespace game::art {

// Draws sprite `name` at `size` x `size` pixels into `rgba` (rows bottom to top). False for a name it
// does not know (then `rgba` is left empty).
bool drawSprite(std::string_view name, int size, std::vector<uint8_t>& rgba);

// Every exact name drawSprite knows (the "skill_" and "pointer" names aside).
const std::vector<std::string>& spriteNames();

// Registers every picture above in `library`: the names of spriteNames() and the prefixes "skill_" and "pointer".
void addSprites(eng::SpriteLibrary& library);

} // namespace game::art
