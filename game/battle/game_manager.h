#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

class Controll;

// What the end-of-battle analytics report carries besides the level name and the battle count.
struct BattleResult {
    std::string result;    // "leave", "win" or "lose"
    int32_t progress = 0;  // 100 for a winner, else place / -9 × 100 + 110 truncated (place 2: 87, 9: 10)
    int32_t time = 0;      // whole seconds the battle lasted
};

// The report values for a saved place: `leave` is the manager's exit-button flag, `timer` its clock
// in seconds. Worked out in 32-bit floats and truncated toward zero, as the report expects.
BattleResult battleResult(int32_t place, int32_t leave, float timer);

// The match manager on the scene object "GameManager": sets a match up on its first frame (level name,
// the battle count, the danger zone, the ships on their spawn points), shrinks the zone every frame,
// keeps the player's in-match experience, level, kills and the ships afloat, and ends the match. In
// the hangar (GameScene off) it only serves its templates and catalogues.
class GameManager final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "GameManager";
    static constexpr const char* kObjectName = "GameManager"; // the object a scene keeps its manager on
    static void describe(eng::Describer<GameManager>& d);

    // What world.findComponent<GameManager>(kObjectName) answers, with no search by name while `known`
    // (the object found last time; updated here) is still live, active, so named and a manager: a scene
    // has one manager, and callers ask every frame.
    static GameManager* find(eng::World& world, eng::ObjectRef& known);

    bool GameScene = true;                      // a level scene; false in the hangar
    bool Tutorial = false;                      // the tutorial scene: no experience, the end is not handled here
    eng::TemplateRef ShipController;            // ship template copied for every ship
    std::vector<eng::TemplateRef> Effects;      // 0 water impact, 1 muzzle, 2 hit, 3 pick-up, 4 sinking
    std::vector<eng::TemplateRef> skinShip;     // hull catalogue, by hull number
    std::vector<eng::TemplateRef> skinCapitan;  // captain catalogue, by captain number
    eng::TemplateRef SkillPanel;                // level-up skill panel
    eng::ObjectRef Character;                   // the player's ship
    eng::TemplateRef dangeonZone;               // danger zone template (radius 1 at scale 1)
    eng::ObjectRef zone;                        // the zone's copy in the scene, made on the first frame
    float startRadial = 100.f;                  // zone radius at the start, world units
    float minRadial = 10.f;                     // the zone stops shrinking once not above this
    float speedZone = 0.5f;                     // zone shrink speed, world units per second
    float zoneRadial = 0.f;                     // current zone radius
    int32_t numerPlayers = 0;                   // ships afloat, the player's included while afloat
    int32_t numerKills = 0;                     // ships sunk by the player in this match
    std::vector<eng::ObjectRef> allPlayers;     // every ship of the match, as found right after spawning
    float timerEnd = 0.f;                       // end countdown, seconds: above 0 starts the end
    int32_t numBigShips = 0;                    // bots given a large hull so far
    int32_t leave = 0;                          // 1 when the player left through the exit button
    int32_t sinkingsByZone = 0;                 // ships of this match sunk by the danger zone (no attacker)
    int32_t sinkingsByBots = 0;                 // ships of this match sunk by a bot's projectile
    int32_t sinkingsByPlayer = 0;               // ships of this match sunk by the player's projectile

    // How hard the bots are, from the battles started ("level_count"); read by each bot's loadout.
    float botStrengthStart = 0.5f;              // stat strength before the first step
    float botStrengthMax = 1.f;                 // stat strength never rises above this
    int32_t botStrengthBattles = 40;            // battles per strength step of +1 (at least 1)
    int32_t botReloadStart = 2;                 // bots' reload-delay factor before the first step
    int32_t botReloadMin = 1;                   // the factor never falls below this
    int32_t botReloadBattles = 20;              // battles per reload step of −1 (at least 1)
    std::vector<int32_t> botExtraCannonBands = {5, 10}; // one extra broadside cannon beyond each of these battle counts
    int32_t botBigShips = 4;                    // bots in a match that may sail a hull numbered 2 or more
    float fierceHpFactor = 3.f;                 // bots' hit points while the debug flag "BigDamage" is on
    float fierceDamageFactor = 1.2f;            // bots' damage while "BigDamage" is on

    void onFirstFrame() override;
    void onFrame() override;

    void LevelFinish(const std::string& stage); // "SaveParams", "EndScene", "EndTutorial"
    void GetExp(float ex);                      // experience for the player
    void SetKills(int32_t n);                   // adds to the kill counter and shows it
    void SetPlayers(int32_t n);                 // adds to the ships afloat and shows it
    void CheckAuto();                           // applies the saved automatic-fire setting
    void ButtonAutoAttack();                    // automatic-fire button
    void ButtonFire();                          // fire button


private:
    // The level-finish report as it would be sent now, for the saved `place`.
    struct FinishReport {
        std::string levelName;   // "ice", "summer", "storm"
        int32_t levelCount = 0;  // the saved battle count
        BattleResult outcome;    // result, progress and time
    };

    void Respawn();
    Controll* playerShip() const;                        // the player's ship's controller while afloat
    void showText(const char* objectName, const std::string& text) const; // a label found by name
    void setFill(float fill) const;                      // the level fill bar, when there is one
    void showLevel();                                    // "LEVEL n" on textLevel, in the player's language
    FinishReport finishReport(int32_t place) const;

    eng::ObjectRef Canvas;          // "Canvas", the interface root
    eng::ObjectRef levelProgress;   // "levelProgress", the level fill bar
    eng::ObjectRef textLevel;       // "textLevel", the level label
    eng::ObjectRef pivotEnemy;      // "_PivotEnemy", scaled with the zone
    bool endStart = false;          // the end has begun and the result is saved
    std::string levelName;          // "ice", "summer", "storm"; empty in the tutorial
    float exp = 0.f;                // experience toward the next level, 0..100
    int32_t level = 0;              // the player's in-match level
    float timer = 0.f;              // seconds of play since the match began (a pause adds none)
    int32_t grandExp = 0;           // 1 when the debug flag "Exp" is on
};

} // namespace game
