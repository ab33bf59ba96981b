#pragma once
// What the hangar's behaviours share: the catalogue on "GameManager", checked item numbers read from
// the profile, the values a template carries (read without copying the template into the scene),
// and the two purchase sounds.
#include "engine/core/field_access.h"
#include "engine/core/template_library.h"
#include "engine/core/world.h"
#include "game/profile/profile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class GameManager;
class MenuManager;

namespace hangar {

inline constexpr const char* kNoMoneyKey = "hangar.not_enough_money"; // text-table key of the one message the hangar shows

// The match manager on "GameManager" (the catalogues), or nullptr.
GameManager* gameManager(eng::World& world);
// The hangar manager on "MenuManager", or nullptr.
MenuManager* menuManager(eng::World& world);

// Number of entries of a catalogue, as the 32-bit count the profile's numbers are compared with.
int32_t countOf(size_t size);
// The sizes of the hull and captain catalogues on "GameManager" (at least one of each; logged when
// there is no GameManager).
profile::Catalogue catalogue(eng::World& world);

// `num` when it names one of `count` catalogue entries; otherwise 0 with a log line naming `source`
// (the key it came from). The profile is never rewritten here: an edited key stays for the player
// to see, and the hangar simply shows the first item.
int32_t checkedItem(eng::World& world, int32_t num, int32_t count, std::string_view source);
// "CurShips" / "CurCapitan" checked against the catalogues (0 when there is no catalogue).
int32_t chosenHull(eng::World& world);
int32_t chosenCaptain(eng::World& world);

// `name` is the ownership key of a hull or captain of the catalogues ("Ship0".."Ship5",
// "Capitan0".."Capitan10" with the usual catalogues). Guards the keys a purchase writes.
bool isShopItem(eng::World& world, const std::string& name);
// `key` is the upgrade key of a catalogue hull and one of the six stats ("Ship2damage").
bool isUpgradeKey(eng::World& world, const std::string& key);

// a + b without wrapping: the sum stops at the 32-bit limits.
int32_t saturatingAdd(int32_t a, int64_t b);

// The click of "MenuManager" and the coin sound of "s_coins"; nothing when either is missing.
void playClick(eng::World& world);
void playCoins(eng::World& world);

// The values a template's root component of type T carries, applied over a default T that is never
// attached to anything. Object and component references are left empty: only numbers, text,
// sprites and templates are of use here. False (T left at its defaults) when the template or the
// component is missing.
template <class T>
bool peekTemplate(eng::World& world, const eng::TemplateRef& ref, T& out) {
    if (ref.empty()) return false;
    std::string error;
    const eng::ObjectNode* node = world.templates().findTemplate(ref.name, &error);
    if (!node) return false;
    const eng::RefResolver none = [](const eng::Json&, eng::ObjectRef*, std::string* e) {
        *e = "references are not read from a template";
        return false;
    };
    for (const eng::ComponentNode& c : node->components) {
        if (!c.type || c.type->name != T::kTypeName) continue;
        for (const eng::FieldValue& fv : c.values) {
            if (!fv.field || fv.field->kind == eng::FieldKind::Object || fv.field->kind == eng::FieldKind::Component)
                continue;
            std::string e;
            eng::writeField(out, *fv.field, fv.value, none, &e); // compiled content already fits its field
        }
        return true;
    }
    return false;
}

} // namespace hangar
} // namespace game
