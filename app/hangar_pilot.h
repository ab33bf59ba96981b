#pragma once
#include "app/profile_invariants.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

// Plays one visit of the hangar (the scene "Menu") the way a player who spends what they earn does,
// through the scene's own buttons only: it opens the hull and captain shops, previews items, buys the
// ones it can afford (and now and then tries one it cannot, meeting "NOT ENOUGH MONEY"), chooses
// owned ones, opens stat upgrades and buys steps within their limits, sometimes looks at the cannons
// panel, toggles the sound or retypes its nickname, and then presses the start button. On the hangar
// tutorial's visit it first follows the tutorial's arrows. Every choice is drawn from the generator
// it is given, and it waits a few frames between presses as a hand would.
//
// It also checks what each purchase did to the profile: a purchase the gold covers makes the item
// owned and takes exactly its price; one it does not cover changes nothing; an upgrade step takes
// its price and adds its step.
class HangarPilot {
public:
    // What the visits so far did.
    struct Tally {
        int64_t purchases = 0;       // hulls and captains bought
        int64_t refusedNoMoney = 0;  // purchases refused for want of gold ("NOT ENOUGH MONEY")
        int64_t upgrades = 0;        // upgrade steps bought
        int64_t upgradeRefused = 0;  // stat buttons that would not open (off: limit or gold)
        int64_t choices = 0;         // owned hulls or captains chosen from the grids
        int64_t spent = 0;           // gold paid for purchases and upgrades
        int64_t presses = 0;         // buttons pressed in the hangar
        int64_t visits = 0;          // hangar visits started
    };

    // Starts a new visit plan; call when the scene "Menu" has just loaded.
    void beginVisit(eng::World& world, std::mt19937& rng);
    // One frame of the visit: at most one press, after the wait the last one left. True once the
    // start button has been pressed (the hint card then loads the battle).
    bool drive(eng::World& world, std::mt19937& rng);

    const Tally& tally() const { return tally_; }
    // Purchases that did something else than they should have (taken and cleared).
    std::vector<InvariantViolation> takeViolations();

private:
    enum class Act {
        Press,          // press the button `name`
        PickHull,       // press a hull of the grid: usually one still for sale that the gold covers
        PickCaptain,    // the same in the captain grid
        BuyOffer,       // press the buy button if an item is on offer
        ChooseOwnedHull,    // press an owned hull: it becomes the chosen one
        ChooseOwnedCaptain, // press an owned captain
        PickStat,       // press a stat button of the chosen hull (opens the upgrade window)
        BuySteps,       // press the window's buy button `count` times while it stays open
        CloseWindow,    // close the upgrade window if it is open
        Nickname,       // type a new nickname (or a blank one, which the field refuses)
        Wait,           // do nothing for `count` frames
        Start,          // press the start button
    };
    struct Step {
        Act act = Act::Wait; // what to do
        std::string name;    // the button, for Press
        int count = 0;       // frames for Wait, presses for BuySteps
    };

    void planTutorial();
    void planShop(std::mt19937& rng, bool hulls); // a shop: pick, perhaps buy, perhaps choose an owned one
    void planErrand(std::mt19937& rng, bool saving);
    void run(eng::World& world, const Step& step, std::mt19937& rng);
    bool press(eng::World& world, const std::string& name);
    void pickItem(eng::World& world, std::mt19937& rng, bool hulls);
    void chooseOwned(eng::World& world, std::mt19937& rng, bool hulls);
    void buyOffer(eng::World& world);
    void pickStat(eng::World& world, std::mt19937& rng);
    void buySteps(eng::World& world, int count);
    void violation(const char* check, std::string detail);

    std::deque<Step> plan_;                   // what is left of this visit, in order
    int wait_ = 0;                            // frames before the next step
    bool started_ = false;                    // the start button was pressed this visit
    Tally tally_;                             // all visits
    std::vector<InvariantViolation> violations_; // not yet taken
};

} // namespace app
