/*
 * Runs the hangar screen: switches its panels, rebuilds the hull and captain models on the stand,
 * and writes gold, nickname, sound and the next scene to the profile store. At creation it finds
 * the price arrows and prepares the profile; the first frame notes the panels' resting height
 * before anything is hidden, then shows the saved hull and captain and reads the shop prices.
 * After that ButtonMenu resets the screen through AnactiveAll and brings one panel forward, while
 * onFrame compares the gold with the lowest prices. The captain sits on the hull model, so
 * RespShip ends by calling RespCapitan.
 */
#include "game/hangar/menu_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_plane.h"
#include "game/battle/on_model_ship.h"
#include "game/hangar/character_icon.h"
#include "game/hangar/hangar_common.h"
#include "game/hangar/on_grid_button.h"
#include "game/hangar/mini_tutor.h"
#include "game/profile/profile.h"
#include "game/services/metrica.h"
#include "game/profile/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace game {

namespace {

// Where the main camera stands for each panel, world units (it keeps its rotation).
constexpr glm::vec3 kCameraMain{-1.f, 43.f, -36.f};
constexpr glm::vec3 kCameraShips{-5.9f, 41.f, -36.f};
constexpr glm::vec3 kCameraCannons{-6.5f, 45.f, -36.f};
constexpr glm::vec3 kCameraCapitan{-40.f, 45.f, -36.f};

const eng::Color kGridDark{0.24f, 0.1f, 0.41f, 1.f};  // every grid button
const eng::Color kGridChosen{1.f, 0.85f, 0.4f, 1.f};  // the chosen or pressed item
const eng::Color kSoundMuted{1.f, 1.f, 1.f, 0.3f};    // sound button while muted
const eng::Color kSoundOn{1.f, 1.f, 1.f, 1.f};

// The battle-scene rotation: "StartCounts" names the scene started next, 0 (the tutorial) to 3.
constexpr int32_t kFirstScene = 0;
constexpr int32_t kLastScene = 3;
constexpr int32_t kFirstBattle = 1; // where the rotation wraps to, and restarts after a bad value

// Longest run of spaces a nickname may not be: up to this many spaces alone count as blank.
constexpr size_t kBlankSpaces = 15;

// Display scale of a hull model on the stand, by hull number; 0 keeps the template's scale.
float standScale(int32_t hull) {
    switch (hull) {
    case 0:
    case 1: return 0.55f;
    case 2:
    case 3: return 0.4f;
    case 4:
    case 5: return 0.35f;
    default: return 0.f;
    }
}

bool blankNickname(const std::string& t) {
    // Empty text is blank too. Three spaces are blank, 16 spaces are not, and one character other
    // than a space is enough to pass.
    return t.size() <= kBlankSpaces && t.find_first_not_of(' ') == std::string::npos;
}

// Copies of `children` so destroying while walking them is safe.
std::vector<eng::ObjectRef> childrenOf(eng::ObjectRef parent) {
    eng::GameObject* g = parent.get();
    return g ? g->transform().children() : std::vector<eng::ObjectRef>{};
}

void destroyChildren(eng::World& w, eng::ObjectRef parent) {
    for (const eng::ObjectRef& c : childrenOf(parent)) w.destroy(c);
}

// Drops the position and rotation the template carried, so the copy stands exactly at its parent;
// the scale is left alone.
void placeAtOrigin(eng::GameObject& g) {
    g.transform().setLocalPosition(glm::vec3(0.f));
    g.transform().setLocalEulerAngles(glm::vec3(0.f));
}

// An empty reference is passed over, so a scene without one of the objects still works.
void setActive(eng::ObjectRef o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}

// The lift is relative, so repeated calls add up; showPanel undoes any number of them by setting
// the height outright.
void liftBy(eng::ObjectRef o, float dy) {
    if (eng::GameObject* g = o.get()) g->transform().setLocalPosition(g->transform().localPosition() + glm::vec3(0.f, dy, 0.f));
}

// Which cannon models under a hull's CannonsPos stay on the stand. Chain-shot and mine models go by
// their own keys; short names are broadside cannons numbered "1" to "10"; any other long name is
// decoration and stays.
struct StandCounts {
    int32_t cannons = 0;  // the hull's cannons key
    int32_t cnippel = 0;  // its cnippel key
    int32_t backMine = 0; // its backMine key
};

// Decides for one numbered series. With n = 3 the stem and the names ending in 2 and 3 stay, while
// 4 and 5 go. The first model has no number, so it is tested apart. When `matched` comes back
// false the result says nothing about the name and the caller must go on.
bool seriesShown(const std::string& name, const std::string& stem, int32_t n, bool* matched) {
    *matched = true;
    if (name == stem) return n != 0;
    for (int32_t k = 2; k <= 5; ++k)
        if (name == stem + std::to_string(k)) return n >= k;
    *matched = false;
    return true;
}

// The two named series are tried first, because their names are longer than four characters and
// would otherwise pass as decoration.
bool cannonModelShown(eng::World& w, const std::string& name, const StandCounts& n) {
    bool matched = false;
    const bool chain = seriesShown(name, "cnippelCannon", n.cnippel, &matched);
    if (matched) return chain;
    const bool mine = seriesShown(name, "mineCannon", n.backMine, &matched);
    if (matched) return mine;
    if (name.size() > 4) return true;
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name has to be a number: "1a" parses as 1 but leaves a character over, so it is
    // logged and kept.
    if (ec != std::errc() || end != name.data() + name.size()) {
        w.log().line("hangar: cannon model '" + name + "' is not numbered; it stays on the stand");
        return true;
    }
    // Numbering starts at 1: with 6 cannons, "6" stays and "7" is removed.
    return number <= n.cannons;
}

} // namespace

void MenuManager::describe(eng::Describer<MenuManager>& d) {
    d.field("MainScene", &MenuManager::MainScene);
    d.field("Ships", &MenuManager::Ships);
    d.field("Cannons", &MenuManager::Cannons);
    d.field("Capitan", &MenuManager::Capitan);
    d.field("ButtonBuy", &MenuManager::ButtonBuy);
    d.field("StatsShip", &MenuManager::StatsShip);
    d.field("ContentShip", &MenuManager::ContentShip);
    d.field("ContentCapitan", &MenuManager::ContentCapitan);
    d.field("UpgradeWindow", &MenuManager::UpgradeWindow);
    d.field("miniTutor", &MenuManager::miniTutor);
    d.field("ShipResp", &MenuManager::ShipResp);
    d.field("CapitanResp", &MenuManager::CapitanResp);
    d.field("modelShip", &MenuManager::modelShip);
    d.field("capitanPlace", &MenuManager::capitanPlace);
    d.field("minShipPrice", &MenuManager::minShipPrice);
    d.field("minCapitanPrice", &MenuManager::minCapitanPrice);
    d.field("startingUpgrades", &MenuManager::startingUpgrades);
    d.field("timerPrice", &MenuManager::timerPrice);
    d.field("uaS1", &MenuManager::uaS1);
    d.field("uaS2", &MenuManager::uaS2);
    d.field("uaC1", &MenuManager::uaC1);
    d.field("uaC2", &MenuManager::uaC2);
    d.field("menuY", &MenuManager::menuY);
    d.field("curMode", &MenuManager::curMode);
    d.op("ButtonMenu", &MenuManager::ButtonMenu);
    d.op("ButtonSounds", &MenuManager::ButtonSounds);
    d.op("ChangeNickname", &MenuManager::ChangeNickname);
    d.op("StartGame", &MenuManager::StartGame);
    d.op("SetGold", &MenuManager::SetGold);
    d.op("RespShip", &MenuManager::RespShip);
    d.op("RespCapitan", &MenuManager::RespCapitan);
    d.op("RefreshShipColor", &MenuManager::RefreshShipColor);
    d.op("RefreshCapitanColor", &MenuManager::RefreshCapitanColor);
}

void MenuManager::onCreate() {
    eng::World& w = world();
    // Both shops are switched on here and stay on; AnactiveAll hides them by lifting them out of
    // place, not by deactivating them.
    setActive(Ships, true);
    setActive(Capitan, true);
    uaS1 = w.find("upgradeArrowS1");
    uaS2 = w.find("upgradeArrowS2");
    uaC2 = w.find("upgradeArrowC2");
    uaC1 = w.find("upgradeArrowC1");
    minShipPrice = kNoPrice;
    minCapitanPrice = kNoPrice;
    // No price is known yet, so no arrow says "you can afford it" until the grid has reported.
    for (const eng::ObjectRef& arrow : {uaS1, uaS2, uaC1, uaC2}) setActive(arrow, false);
    profile::resetDebugFlags(w.store());
    const profile::Catalogue catalogue = hangar::catalogue(w);
    // One entry per hull and stat: 6 hulls with six stats need 36. A wrong length is only logged,
    // and the list is passed on as it is.
    const size_t rows = static_cast<size_t>(catalogue.hulls) * profile::kStatNames.size();
    if (startingUpgrades.size() != rows)
        w.log().line(fmt::format("hangar: startingUpgrades holds {} entries, not {} (six per hull); the rest start at 0",
                                 startingUpgrades.size(), rows));
    profile::firstStartInit(w.store(), w.random(), catalogue, startingUpgrades);
}

void MenuManager::onFirstFrame() {
    eng::World& w = world();
    // Has to be read before AnactiveAll lifts the panel, or the lifted height would count as the
    // resting one. The captain panel uses this height as well.
    if (eng::GameObject* s = Ships.get()) menuY = s->transform().localPosition().y;
    AnactiveAll();
    setActive(MainScene, true);
    curMode = "Main";
    ShipResp = w.find("ShipResp");
    CapitanResp = w.find("CapitanResp");
    RespShip(hangar::chosenHull(w));
    // RespShip ends with the same call but returns early when it has no hull or no stand; this one
    // still shows the captain then.
    RespCapitan(hangar::chosenCaptain(w));
    // Adding 0 writes nothing and only fills the gold label.
    SetGold(0);
    readShopPrices();
    showAffordArrows(); // from the first drawn frame: no arrow flashes before the prices are known
    applySoundState(false);
    if (auto* field = w.findComponent<eng::InputField>("InputField")) field->text = w.store().getString(profile::keys::kNickname);
}

void MenuManager::onFrame() {
    // The grid buttons report their prices only after half a second; the catalogue was read on the
    // first frame, so the arrows follow the gold from the start.
    timerPrice += world().time().frame;
    showAffordArrows();
}

// Finds the lowest price among the hulls and the captains not yet owned. The minimums start at
// kNoPrice and only go down here, so when all of a kind are owned this leaves that starting value
// in place.
void MenuManager::readShopPrices() {
    eng::World& w = world();
    const GameManager* gm = hangar::gameManager(w);
    if (!gm) return;
    const eng::KeyValueStore& store = w.store();
    for (size_t i = 0; i < gm->skinShip.size(); ++i) {
        OnModelShip hull;
        if (hangar::peekTemplate(w, gm->skinShip[i], hull) && store.getInt(profile::shipKey(hangar::countOf(i))) != 1)
            minShipPrice = std::min(minShipPrice, hull.Price);
    }
    for (size_t i = 0; i < gm->skinCapitan.size(); ++i) {
        CharacterIcon captain;
        // A template that cannot be read is skipped: its price would stay at the default 0, and
        // the arrow would light for a player without gold.
        if (hangar::peekTemplate(w, gm->skinCapitan[i], captain) &&
            store.getInt(profile::capitanKey(hangar::countOf(i))) != 1)
            minCapitanPrice = std::min(minCapitanPrice, captain.Price);
    }
}

void MenuManager::showAffordArrows() {
    const int32_t gold = world().store().getInt(profile::keys::kGold);
    // Gold equal to the price is enough, the same rule as in ButtonBuy::TryBuy, which refuses only
    // when the gold is below the price.
    const bool ships = gold >= minShipPrice;
    setActive(uaS1, ships);
    setActive(uaS2, ships);
    const bool captains = gold >= minCapitanPrice;
    setActive(uaC1, captains);
    setActive(uaC2, captains);
}

void MenuManager::moveCamera(float x, float y, float z) const {
    if (eng::GameObject* cam = world().mainCamera().get()) cam->transform().setPosition(glm::vec3(x, y, z));
}

void MenuManager::showPanel(eng::ObjectRef panel) const {
    // Keeps the panel's own x, but sets y to the resting height and z to 0.
    if (eng::GameObject* g = panel.get()) g->transform().setLocalPosition(glm::vec3(g->transform().localPosition().x, menuY, 0.f));
}

// Returns the screen to a neutral state from which ButtonMenu opens one panel. It resets curMode
// and the camera, so callers must set theirs afterwards; the stat panel is switched on, not off.
void MenuManager::AnactiveAll() {
    curMode = "None";
    moveCamera(kCameraMain.x, kCameraMain.y, kCameraMain.z);
    setActive(MainScene, false);
    liftBy(Ships, kHideLift);
    setActive(Cannons, false);
    liftBy(Capitan, kHideLift);
    setActive(ButtonBuy, false);
    setActive(StatsShip, true);
}

// Handles the menu buttons by name. An unknown name still clicks and closes the upgrade windows
// but leaves the panel as it is.
void MenuManager::ButtonMenu(const std::string& bName) {
    hangar::playClick(world());
    closeUpgradeWindow(); // BACK and every panel change leave no window over a screen it does not belong to
    if (bName == "Menu") {
        AnactiveAll();
        setActive(MainScene, true);
        curMode = "Main";
        // Puts the saved hull back on the stand in case another one was being shown.
        RespShip(hangar::chosenHull(world()));
    } else if (bName == "Ships") {
        AnactiveAll();
        showPanel(Ships);
        curMode = "Ships";
        moveCamera(kCameraShips.x, kCameraShips.y, kCameraShips.z);
        RespShip(hangar::chosenHull(world()));
        // -1 asks for the saved hull, so the highlight returns to it each time the shop opens.
        RefreshShipColor(-1);
    } else if (bName == "Cannons") {
        // curMode stays "None" for this panel, so HullPreview, which looks for "Ships", offers
        // nothing here.
        AnactiveAll();
        setActive(Cannons, true);
        moveCamera(kCameraCannons.x, kCameraCannons.y, kCameraCannons.z);
    } else if (bName == "Capitan") {
        AnactiveAll();
        curMode = "Capitan";
        showPanel(Capitan);
        moveCamera(kCameraCapitan.x, kCameraCapitan.y, kCameraCapitan.z);
        RefreshCapitanColor(-1);
    }
}

// Brings the volume and the button's tint in line with the saved value. The volume is set before
// the button is looked up, so a scene without the button is still muted.
void MenuManager::applySoundState(bool tintAlways) {
    eng::World& w = world();
    // The key holds the muted state: 0 means sound on, anything else means silence.
    const bool muted = w.store().getInt(profile::keys::kSounds) != 0;
    w.audio().globalVolume = muted ? 0.f : 1.f;
    auto* image = w.findComponent<eng::Image>("b_sounds");
    if (!image) return;
    // At load an unmuted button keeps the colour the scene gave it.
    if (muted) image->color = kSoundMuted;
    else if (tintAlways) image->color = kSoundOn;
}

void MenuManager::ButtonSounds() {
    eng::KeyValueStore& store = world().store();
    // Any value other than 0 counts as muted, so an edited value still toggles in one press.
    store.setInt(profile::keys::kSounds, store.getInt(profile::keys::kSounds) != 0 ? 0 : 1);
    // Runs after the write, because it reads the new state back from the store. Passing true
    // restores the full colour when the sound comes on again.
    applySoundState(true);
}

void MenuManager::ChangeNickname() {
    eng::World& w = world();
    auto* field = w.findComponent<eng::InputField>("InputField");
    if (!field) return;
    const std::string t = field->text;
    const eng::Settings& s = w.settings();
    // These comparisons need the exact text. A match sets its flag to 1 and does not end the
    // method, so the text goes on to the blank check below like any other.
    if (t == s.getString("debug.codeExp", "8231lvl")) w.store().setInt(profile::keys::kExp, 1);
    if (t == s.getString("debug.codeFierce", "8231fierce")) w.store().setInt(profile::keys::kBigDamage, 1);
    if (t == s.getString("debug.codeFleet", "8231fleet")) w.store().setInt(profile::keys::kBigShips, 1);
    if (blankNickname(t)) {
        // A blank entry is replaced in the field by the saved nickname, and the store is left
        // unchanged.
        field->text = w.store().getString(profile::keys::kNickname);
        return;
    }
    w.store().setString(profile::keys::kNickname, t);
}

// Picks the scene for this start, saves the one after it, and opens a card that carries the chosen
// number.
void MenuManager::StartGame() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    int32_t old = store.getInt(profile::keys::kStartCounts);
    if (old < kFirstScene || old > kLastScene) {
        w.log().line("hangar: StartCounts = " + std::to_string(old) + " names no level scene; starting scene " +
                     std::to_string(kFirstBattle));
        old = kFirstBattle;
    }
    // From 0 the next is 1, and from 3 it wraps to 1, so the tutorial scene 0 does not come round
    // again. A bad value such as 7 starts scene 1 and saves 2.
    const int32_t next = old + 1 > kLastScene ? kFirstBattle : old + 1;
    store.setInt(profile::keys::kStartCounts, next);

    const eng::ObjectRef card = w.instantiate(miniTutor, w.find("Canvas"));
    // The card gets the scene of this start; the store already holds the following one.
    if (eng::GameObject* g = card.get())
        if (auto* tutor = g->getComponent<MiniTutor>()) tutor->level = std::to_string(old);
}

// Takes a change, not a new total: with 100 gold, -30 leaves 70. The label is written from the
// store, so it shows the sum after any limiting.
void MenuManager::SetGold(int32_t gld) {
    eng::KeyValueStore& store = world().store();
    if (gld != 0) store.setInt(profile::keys::kGold, hangar::saturatingAdd(store.getInt(profile::keys::kGold), gld));
    if (auto* label = world().findComponent<eng::Label>("t_gold")) label->text = std::to_string(store.getInt(profile::keys::kGold));
}

void MenuManager::InfoText(const std::string& t, int32_t clr) {
    if (auto* banner = world().findComponent<InfoPlane>("InfoText")) banner->ShowText(t, clr);
}

void MenuManager::RespShip(int32_t ship) {
    eng::World& w = world();
    const GameManager* gm = hangar::gameManager(w);
    // Checked before anything is destroyed, so a bad number leaves the model on the stand as it
    // was.
    if (!gm || ship < 0 || ship >= hangar::countOf(gm->skinShip.size())) {
        w.log().line("hangar: no hull " + std::to_string(ship) + " in the catalogue to show");
        return;
    }
    // An open upgrade window buys for the hull it was opened on: it closes when another is shown.
    closeUpgradeWindow();
    destroyChildren(w, ShipResp);
    if (!ShipResp) return;
    modelShip = w.instantiate(gm->skinShip[static_cast<size_t>(ship)], ShipResp);
    eng::GameObject* model = modelShip.get();
    if (!model) return;
    placeAtOrigin(*model);
    // Hull numbers above 5 have no entry and give 0, which leaves the template's own scale.
    if (const float s = standScale(ship); s > 0.f) model->transform().setLocalScale(glm::vec3(s));

    eng::KeyValueStore& store = w.store();
    StandCounts n;
    n.cannons = store.getInt(profile::upgradeKey(ship, "cannons"));
    n.cnippel = store.getInt(profile::upgradeKey(ship, "cnippel"));
    n.backMine = store.getInt(profile::upgradeKey(ship, "backMine"));
    if (const auto* om = model->getComponent<OnModelShip>())
        for (const eng::ObjectRef& c : childrenOf(om->CannonsPos))
            if (eng::GameObject* g = c.get(); g && !cannonModelShown(w, g->name(), n)) w.destroy(c);

    // The seat belongs to the hull model just replaced, so the captain has to be placed again on
    // the new one.
    RespCapitan(hangar::chosenCaptain(w));
}

void MenuManager::closeUpgradeWindow() const {
    eng::World& w = world();
    // A stat button opens a window at each press, so more than one may be open.
    for (eng::ObjectRef window = w.find("UpgradeWindow"); window; window = w.find("UpgradeWindow")) {
        window->setName("UpgradeWindow (closed)"); // destroyed at the end of the frame: not found again
        w.destroy(window);
    }
}

// Shows the captain twice, on the current hull's seat and on the captain stand. Either place may
// be missing and the other is still filled.
void MenuManager::RespCapitan(int32_t cap) {
    eng::World& w = world();
    const GameManager* gm = hangar::gameManager(w);
    if (!gm || cap < 0 || cap >= hangar::countOf(gm->skinCapitan.size())) {
        w.log().line("hangar: no captain " + std::to_string(cap) + " in the catalogue to show");
        return;
    }
    // Cleared first, so that without a hull model no seat from an earlier one is used.
    capitanPlace = {};
    if (eng::GameObject* model = modelShip.get())
        if (const auto* om = model->getComponent<OnModelShip>()) capitanPlace = om->Capitan;
    // Clears the seat and the stand before the new copies go in, so repeated calls do not pile up
    // captains.
    destroyChildren(w, capitanPlace);
    destroyChildren(w, CapitanResp);
    const eng::TemplateRef& captain = gm->skinCapitan[static_cast<size_t>(cap)];
    // The seat copy takes on the hull model's scale; the stand copy keeps the template's.
    if (capitanPlace)
        if (eng::GameObject* g = w.instantiate(captain, capitanPlace).get()) placeAtOrigin(*g);
    if (CapitanResp)
        if (eng::GameObject* g = w.instantiate(captain, CapitanResp).get()) placeAtOrigin(*g);
}

// Repaints every button that has an image, so the former choice loses its highlight without being
// remembered. It relies on FillGrid naming each button after its ownership key, such as "Ship2"; a
// name that matches none leaves all of them dark.
void MenuManager::tintGrid(eng::ObjectRef grid, const std::string& chosenName) const {
    for (const eng::ObjectRef& c : childrenOf(grid)) {
        eng::GameObject* g = c.get();
        auto* image = g ? g->getComponent<eng::Image>() : nullptr;
        if (!image) continue;
        image->color = g->name() == chosenName ? kGridChosen : kGridDark;
    }
}

void MenuManager::RefreshShipColor(int32_t num) {
    // A negative number stands for the saved choice; 0 or more names the item to highlight,
    // whether owned or not.
    if (num < 0) num = hangar::chosenHull(world());
    tintGrid(ContentShip, profile::shipKey(num));
}

void MenuManager::RefreshCapitanColor(int32_t num) {
    if (num < 0) num = hangar::chosenCaptain(world());
    tintGrid(ContentCapitan, profile::capitanKey(num));
}

// Records the ownership and updates the shop, but takes no gold. ButtonBuy::TryBuy calls it and
// SetGold inside one transaction and has already checked the key and the price.
void MenuManager::BuySkin(const std::string& prefName, const std::string& sType) {
    eng::World& w = world();
    // 1 marks the item as owned; readShopPrices compares with exactly this value.
    w.store().setInt(prefName, 1);
    setActive(ButtonBuy, false);
    // The same string is the store key and the name of the grid button, so the button can be found
    // without its number.
    if (eng::GameObject* button = w.find(prefName).get())
        if (auto* grid = button->getComponent<OnGridButton>()) grid->DelPrice();
    if (auto* metrica = w.findComponent<Metrica>("Analytics"))
        metrica->skin_unlock(sType, prefName, "common", "specific_currency");
}

} // namespace game
