#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The hangar, on the scene object "MenuManager" of the scene "Menu": the four panels (main, hull
// shop, cannons, captain shop) and the camera that goes with each, the gold label, the sound switch,
// the nickname field, the start button, the hull and captain stands and the purchase record. It also
// prepares the saved profile each time the hangar opens (debug flags off, first-start keys).
//
// The two shop panels are never switched off: they are hidden by lifting them 9999 units, so their
// grid buttons keep running (they report the cheapest price still for sale) and stay findable by name.
class MenuManager final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "MenuManager";
    static void describe(eng::Describer<MenuManager>& d);

    // Hidden panels are lifted by this much, world units.
    static constexpr float kHideLift = 9999.f;
    // Price the hint arrows compare with while no item still for sale has reported its own.
    static constexpr int32_t kNoPrice = 9999;

    eng::ObjectRef MainScene;       // main panel: start button, nickname field, sound button
    eng::ObjectRef Ships;           // hull shop panel: hull grid and stat panel
    eng::ObjectRef Cannons;         // cannons panel (scene content only)
    eng::ObjectRef Capitan;         // captain shop panel: captain grid
    eng::ObjectRef ButtonBuy;       // the shared buy button (carries ButtonBuy)
    eng::ObjectRef StatsShip;       // the stat upgrade panel "StatsShip"
    eng::ObjectRef ContentShip;     // hull grid container "ContentShip"
    eng::ObjectRef ContentCapitan;  // captain grid container
    eng::TemplateRef UpgradeWindow; // the upgrade window, copied under "Canvas"
    eng::TemplateRef miniTutor;     // the pre-match hint card, copied under "Canvas"
    int32_t minShipPrice = kNoPrice;    // cheapest hull still for sale, gold
    int32_t minCapitanPrice = kNoPrice; // cheapest captain still for sale, gold
    // Upgrade amounts a new profile starts with: one row of six per hull (maxHp, damage, speed, cannons,
    // cnippel, backMine), written once by the first start.
    std::vector<int32_t> startingUpgrades = {0, 0, 0, 1, 0, 0,  30, 4, 0, 2, 0, 0,  80, 6, 0, 2, 0, 0,
                                             130, 8, 0, 3, 0, 0, 180, 10, 0, 4, 0, 0, 250, 10, 0, 4, 0, 0};
    std::string curMode;            // open panel: "Main", "Ships", "Capitan" or "None"

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void ButtonMenu(const std::string& bName); // "Menu", "Ships", "Cannons", "Capitan"
    void ButtonSounds();
    void ChangeNickname();
    void StartGame();
    void SetGold(int32_t gld);                      // adds gld (when not 0) and shows the gold
    void InfoText(const std::string& t, int32_t clr); // the floating message in colour clr

    // Showroom: hull `ship` on the hull stand with its bought cannons and the chosen captain.
    void RespShip(int32_t ship);
    // Captain `cap` in the seat of the hull now shown and on the captain stand.
    void RespCapitan(int32_t cap);
    // Tints a grid: every button dark, the one of item `num` gold (negative: the chosen item).
    void RefreshShipColor(int32_t num);
    void RefreshCapitanColor(int32_t num);

    // Records the purchase of item `prefName` ("Ship3", "Capitan2") of kind `sType` ("ship",
    // "capitan"): owned, chosen, price tag gone. The caller takes the gold in the same store
    // transaction, so the purchase lands whole or not at all.
    void BuySkin(const std::string& prefName, const std::string& sType);

private:
    void AnactiveAll();
    void showPanel(eng::ObjectRef panel) const; // back at (x, menuY, 0)
    void moveCamera(float x, float y, float z) const;
    void applySoundState(bool tintAlways);      // volume and sound-button tint from "Sounds"
    void tintGrid(eng::ObjectRef grid, const std::string& chosenName) const;
    void closeUpgradeWindow() const;            // every open upgrade window, gone
    void showAffordArrows();                    // the shop hint arrows by the gold and the cheapest price
    void readShopPrices();                      // cheapest unowned hull and captain, from the catalogue

    eng::ObjectRef ShipResp;      // hull stand "ShipResp"
    eng::ObjectRef CapitanResp;   // captain stand "CapitanResp"
    eng::ObjectRef modelShip;     // hull model now on the hull stand
    eng::ObjectRef capitanPlace;  // captain seat of that model
    float timerPrice = 0.f;       // seconds since the first frame, never reset
    eng::ObjectRef uaS1, uaS2;    // hull-shop hint arrows
    eng::ObjectRef uaC1, uaC2;    // captain-shop hint arrows
    float menuY = 0.f;            // local height at which a shop panel is shown
};

} // namespace game
