#include "game/battle/info_bar.h"

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/presentation/tr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace game {

namespace {

constexpr float kOutOfView = 999.f; // world units an element is raised to hide it while it keeps running

// Bars and labels carry in-world text or interface labels; the bar writes whichever is there.
void writeText(eng::ObjectRef target, const std::string& text) {
    eng::GameObject* g = target.get();
    if (!g) return;
    if (auto* mesh = g->getComponent<eng::TextMesh>()) mesh->text = text;
    if (auto* label = g->getComponent<eng::Label>()) label->text = text;
}

void writeColor(eng::ObjectRef target, eng::Color color) {
    eng::GameObject* g = target.get();
    if (!g) return;
    if (auto* sprite = g->getComponent<eng::SpriteRenderer>()) sprite->color = color;
    if (auto* mesh = g->getComponent<eng::MeshRenderer>()) mesh->color = color;
}

void setLocalScaleX(eng::ObjectRef target, float x) {
    eng::GameObject* g = target.get();
    if (!g) return;
    glm::vec3 s = g->transform().localScale();
    s.x = x;
    g->transform().setLocalScale(s);
}

// Whole hit points as shown: truncated toward zero, held inside the 32-bit range.
int32_t wholeHitPoints(float hp) {
    if (std::isnan(hp)) return 0;
    constexpr float kLow = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float kHigh = 2147483520.f; // largest float below 2^31
    if (hp <= kLow) return std::numeric_limits<int32_t>::min();
    if (hp >= kHigh) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(hp);
}

std::vector<std::string_view> splitOnComma(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

void InfoBar::describe(eng::Describer<InfoBar>& d) {
    d.field("hp", &InfoBar::hp);
    d.field("atkDelay", &InfoBar::atkDelay);
    d.field("t_hp1", &InfoBar::t_hp1);
    d.field("t_hp2", &InfoBar::t_hp2);
    d.field("t_name1", &InfoBar::t_name1);
    d.field("t_name2", &InfoBar::t_name2);
    d.field("hpSprite", &InfoBar::hpSprite);
    d.field("slowIco", &InfoBar::slowIco);
    d.field("MaxHp", &InfoBar::MaxHp);
    d.field("Bot", &InfoBar::Bot);
    d.field("coef", &InfoBar::coef);
    d.field("atkDelayCoef", &InfoBar::atkDelayCoef);
    d.field("atkDelayScl", &InfoBar::atkDelayScl);
    d.field("atkDelayTime", &InfoBar::atkDelayTime);
    d.field("parnt", &InfoBar::parnt);
    d.field("reloadHidden", &InfoBar::reloadHidden);
    d.field("hiddenWithShip", &InfoBar::hiddenWithShip);
    d.op("SetAttackDelay", &InfoBar::SetAttackDelay);
    d.op("setNick", &InfoBar::setNick);
    d.op("RandomNickname", &InfoBar::RandomNickname);
}

// The bar is made as a direct child of its ship and then stands on its own at the top level, so it
// does not turn with the hull; it still follows the ship's position every frame. It stands as the
// template lays it out under a ship heading 0 (the camera's way up), whatever way this ship was turned
// when it was made: kept with the ship's turn, the bar of a ship placed heading 180 reads upside down.
void InfoBar::onCreate() {
    parnt = transform().parent();
    const glm::quat upright = transform().localRotation();
    transform().setParent({}, true);
    transform().setRotation(upright);
    if (eng::GameObject* ship = parnt.get())
        if (auto* ctrl = ship->getComponent<Controll>()) ctrl->infoBar = objectRef();
    readBot();
}

// The match manager marks a bot right after copying the ship, which is after this bar's creation;
// reading the flag again here is what keeps a bot from ever showing a reload bar.
void InfoBar::onFirstFrame() { readBot(); }

void InfoBar::readBot() {
    eng::GameObject* ship = parnt.get();
    auto* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
    if (!ctrl) return;
    Bot = ctrl->Bot;
    if (!Bot || reloadHidden) return;
    eng::GameObject* bar = atkDelay.get();
    eng::GameObject* frame = bar ? bar->transform().parent().get() : nullptr;
    if (!frame) return;
    frame->transform().setLocalPosition(frame->transform().localPosition() + glm::vec3(0.f, kOutOfView, 0.f));
    reloadHidden = true;
}

void InfoBar::onFrame() {
    eng::GameObject* ship = parnt.get();
    if (!ship) {
        world().destroy(objectRef());
        return;
    }
    transform().setPosition(ship->transform().position());
    showWithShip(ship->activeInHierarchy());
    if (eng::GameObject* icon = slowIco.get()) {
        const auto* ctrl = ship->getComponent<Controll>();
        const bool slowed = ctrl && ctrl->slowEffectTime > 0.f;
        icon->transform().setLocalPosition(slowed ? glm::vec3(0.f) : glm::vec3(0.f, kOutOfView, 0.f));
    }
    if (!Bot && atkDelayScl < atkDelayTime) {
        atkDelayScl = std::min(atkDelayScl + world().time().frame, atkDelayTime);
        setLocalScaleX(atkDelay, atkDelayCoef * atkDelayScl);
    }
}

// The bar stands apart from its ship, so hiding the ship (the tutorial keeps its enemy hidden until the
// player has moved) does not hide the bar: its parts follow the ship's visibility here instead. The
// bar object itself stays active, so that it keeps following.
void InfoBar::showWithShip(bool shipShown) {
    if (shipShown == !hiddenWithShip) return;
    hiddenWithShip = !shipShown;
    for (const eng::ObjectRef& part : transform().children())
        if (eng::GameObject* g = part.get()) g->setActive(shipShown);
}

void InfoBar::SetHp(float maxHp, float curHp) {
    if (coef == 0.f || maxHp != MaxHp) {
        // A maximum of 0 or less would divide by zero; such a bar reads empty instead.
        coef = maxHp > 0.f ? 1.f / maxHp : 0.f;
        MaxHp = maxHp;
    }
    const std::string shown = std::to_string(wholeHitPoints(curHp));
    writeText(t_hp1, shown);
    writeText(t_hp2, shown);
    const float r = coef * curHp;
    setLocalScaleX(hp, r);
    if (r > 0.5f) writeColor(hpSprite, {0.f, 1.f, 0.f, 1.f});
    else if (r > 0.2f) writeColor(hpSprite, {1.f, 0.8f, 0.f, 1.f});
    else if (r > 0.f) writeColor(hpSprite, {1.f, 0.f, 0.f, 1.f});
}

// Restarts the reload bar at every volley; it fills over `Delays` seconds.
void InfoBar::SetAttackDelay(float Delays) {
    atkDelayScl = 0.f;
    atkDelayCoef = Delays != 0.f ? 1.f / Delays : 0.f;
    atkDelayTime = Delays;
}

void InfoBar::setNick(const std::string& str) {
    writeText(t_name1, str);
    writeText(t_name2, str);
}

// Four draws in five take a list entry; the fifth makes a six-digit "Player#" handle.
std::string InfoBar::RandomNickname() {
    eng::Random& rnd = world().random();
    const int32_t n = rnd.range(0, 5);
    if (n != 0) {
        const std::vector<std::string_view> names = splitOnComma(nicknameList());
        const int32_t index = rnd.range(0, static_cast<int32_t>(names.size()));
        return std::string(names[static_cast<size_t>(index)]);
    }
    return tr(world(), "bar.bot_handle", rnd.range(113111, 983409));
}

// A bot named like the player's ship could not be told apart, and its kills would count as the
// player's: draw again, and should the draws keep matching, mark the name so that it differs.
std::string InfoBar::RandomNicknameOtherThan(const std::string& taken) {
    constexpr int kRedraws = 64; // a list of 242 names repeats one of them this often about never
    std::string name = RandomNickname();
    for (int i = 0; i < kRedraws && name == taken; ++i) name = RandomNickname();
    if (name == taken) name += "*";
    return name;
}

// 242 entries, split on "," and used exactly as split: the leading space of " Shadow" and the inner
// spaces are part of the names. No entry may equal an object name the game looks up, since a bot's
// name becomes its object name. "Player" entries stay below 32341, the first of the numbers a new
// profile's "Player<n>" nickname draws.
const char* InfoBar::nicknameList() {
    return
        "Kraken,Leviathan,Cerberus,Basilisk,Minotaur,Gorgon,Manticore,Behemoth,Hydra,Wendigo,Golem,"
        "Cyclops,Reaper,Ironclad,Steelshot,Tempest,Hurricane,Titanium,Gargoyle,Rebellion,"
        "Player4821,Player30317,Player2750,Player21844,Player7093,Player25210,Player8446,"
        "Player12987,Player5602,Player17431,Player3168,Player10592,Player9914,Player26673,"
        "Player1385,Player28109,Player6247,Player13520,Player4479,Player19036,Player7758,"
        "Player24201,Player2314,Player31862,Player5530, Shadow,Sea Wolf,Black Pearl,Iron Fist,"
        "Dark Knight,Night Stalker,Ghost Rider,Blood Moon,Red Baron,Big Boss,No Mercy,Дракон,Волк,"
        "صقر,Rồng Lửa,Κένταυρος,Бешеный Пёс,Chimera,Griffin,Wyvern,Banshee,Ghoul,Vampire,Werewolf,"
        "Yeti,Sphinx,Harpy,Phoenix,Troll,Ogre,Goblin,Lich,Wraith,Specter,Djinn,Kelpie,Siren,Scylla,"
        "Charybdis,Typhon,Fenrir,Jormungandr,Nidhogg,Medusa,Cthulhu,Dagon,Balrog,Hellhound,Dragon,"
        "Drake,Serpent,Megalodon,Colossus,Titan,Juggernaut,Mothman,Chupacabra,Bigfoot,Nessie,"
        "Krampus,Zombie,Poltergeist,Gremlin,Orc,Cutlass,Saber,Rapier,Broadsword,Claymore,Katana,"
        "Halberd,Trident,Harpoon,Musket,Blunderbuss,Flintlock,Cannonball,Mortar,Howitzer,Carronade,"
        "Grapeshot,Culverin,Longbow,Crossbow,Javelin,Warhammer,Dagger,Scimitar,Machete,Tomahawk,"
        "Glaive,Scythe,Bayonet,Dynamite,Torpedo,Bazooka,Railgun,Revolver,Gladiator,Samurai,Ninja,"
        "Viking,Spartan,Berserker,Centurion,Corsair,Buccaneer,Privateer,Marauder,Raider,Admiral,"
        "Commodore,Warlord,Crusader,Templar,Paladin,Ranger,Hunter,Slayer,Assassin,Mercenary,"
        "Barbarian,Warrior,Champion,Conqueror,Destroyer,Predator,Avenger,Outlaw,Bandit,Rogue,"
        "Sentinel,Guardian,Brawler,Striker,Duelist,xXSniperXx,NoobSlayer,ProGamer,Headshot,"
        "PwnMaster,GG_EZ,Rekt,TryHard,Killer99,DeathWish,Ace,Maverick,Viper,Cobra,Raptor,Falcon,"
        "Shark,Barracuda,Piranha,Blaze,Inferno,Thunder,Typhoon,Tsunami,Avalanche,Vortex,Phantom,"
        "Venom,Havoc,Mayhem,Fury,Wrath,Doom,Nemesis,Omega,Nova,Savage,Frostbite,Nightmare,"
        "BlackBeard,Redbeard,Kill3r,D3stroyer,SaltyDog,Deadeye,Gunner,Skipper,Scallywag,"
        "Swashbuckler,Sn1per,Wolfpack,Bl4ckout,Lone_Wolf,DarkSoul,IceMan,FireStorm,ShadowHunter,"
        "SkullCrusher,BoneBreaker,DeathStar,Rampage";
}

} // namespace game
