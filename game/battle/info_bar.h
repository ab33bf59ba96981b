#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>

namespace game {

// The floating bar over a ship: hit points, name, and for the player's ship the reload bar and the
// slow icon. Also holds the nickname list that bots sail under.
class InfoBar final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "InfoBar";
    static void describe(eng::Describer<InfoBar>& d);

    eng::ObjectRef hp;                 // hit-point bar; local x scale = fraction left
    eng::ObjectRef atkDelay;           // reload bar; its parent is the reload bar's frame
    eng::ObjectRef t_hp1, t_hp2;       // labels: hit points as a whole number
    eng::ObjectRef t_name1, t_name2;   // labels: the ship's name
    eng::ObjectRef hpSprite;           // coloured by the fraction of hit points left
    eng::ObjectRef slowIco;            // shown while the ship is slowed

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void SetHp(float maxHp, float curHp);
    void SetAttackDelay(float Delays);
    void setNick(const std::string& str);
    std::string RandomNickname();
    std::string RandomNicknameOtherThan(const std::string& taken); // a bot's name, never `taken`

    eng::ObjectRef ship() const { return parnt; } // the ship the bar follows

    // The bot nickname list, entries separated by commas and taken exactly as split.
    static const char* nicknameList();

private:
    float MaxHp = 0.f;          // maximum hit points last given to SetHp
    bool Bot = false;           // the bar belongs to a bot
    float coef = 0.f;           // 1 / MaxHp; 0 until the first SetHp
    float atkDelayCoef = 0.f;   // 1 / the reload delay of the last volley
    float atkDelayScl = 0.f;    // seconds since the last volley, held at atkDelayTime
    float atkDelayTime = 0.f;   // reload delay of the last volley; 0 before the first
    eng::ObjectRef parnt;       // the ship
    bool reloadHidden = false;  // the reload bar's frame has been raised out of view (bots only)
    bool hiddenWithShip = false; // the bar's parts are hidden because the ship is

    void readBot();             // takes the ship's Bot flag and hides a bot's reload bar
    void showWithShip(bool shipShown); // the bar's parts shown exactly while the ship is
};

} // namespace game
