#include "game/battle/skill_panel.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/core/input.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_random.h"
#include "game/presentation/tr.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

constexpr size_t kCards = 3;         // cards on a panel, each with a different skill
constexpr int32_t kMaxRedraws = 1000; // redraws of one card; a valid panel needs a handful at most

// Text-table keys of the captions by skill number; "*" in a caption is a line break, turned into one
// by the card label.
constexpr const char* kCaptionKeys[kSkillCount] = {
    "skill.double_attack", "skill.triple_attack",  "skill.speed_recharge", "skill.bullet_speed",     "skill.accuracy",
    "skill.attack_range",  "skill.movement_speed", "skill.mobility",       "skill.increased_damage",
};

// Limits on the stats the skills raise or lower, applied after each change.
constexpr float kAttackDelayFloor = 1.f;   // seconds between volleys
constexpr float kAccuracyFloor = 0.2f;     // degrees of spread
constexpr float kSpeedCeiling = 15.f;      // world units per second
constexpr float kMobilityCeiling = 20.f;   // turn-rate factor

constexpr float kRechargeStep = 0.5f;   // seconds off attackDelay
constexpr float kBulletSpeedStep = 0.3f;
constexpr float kAccuracyStep = 3.f;    // degrees off the spread
constexpr float kRangeStep = 2.f;       // world units
constexpr float kSpeedStep = 1.5f;      // world units per second
constexpr float kMobilityStep = 3.f;
constexpr float kDamageFactor = 1.12f;

SkillRandom* cardAt(const std::vector<eng::ObjectRef>& cards, size_t i) {
    if (i >= cards.size()) return nullptr;
    eng::GameObject* g = cards[i].get();
    return g ? g->getComponent<SkillRandom>() : nullptr;
}

// The stats the skills change, so an effect can be tried on a copy before it is applied.
struct SkillStats {
    int32_t numberShots = 1; // shots per cannon and volley
    float attackDelay = 0.f; // seconds between volleys
    float bulletSpeed = 0.f; // projectile speed factor
    float accuracy = 0.f;    // degrees of spread
    float attackRange = 0.f; // world units
    float speed = 0.f;       // world units per second
    float mobility = 0.f;    // turn-rate factor
    float damage = 0.f;      // hit points per ball
};

SkillStats statsOf(const Controll& c) {
    return {c.numberShots, c.attackDelay, c.bulletSpeed, c.accuracy, c.attackRange, c.speed, c.mobility, c.damage};
}

void applyStats(SkillStats& c, int32_t numSkill, float bulletSpeedCeiling) {
    switch (numSkill) {
    case 0: c.numberShots = 2; break;
    case 1: c.numberShots = 3; break;
    case 2:
        c.attackDelay -= kRechargeStep;
        if (c.attackDelay < kAttackDelayFloor) c.attackDelay = kAttackDelayFloor;
        break;
    case 3:
        // The ceiling stops the rise but never lowers a speed the hangar already put above it.
        c.bulletSpeed = std::max(c.bulletSpeed, std::min(c.bulletSpeed + kBulletSpeedStep, bulletSpeedCeiling));
        break;
    case 4:
        c.accuracy -= kAccuracyStep;
        if (c.accuracy < kAccuracyFloor) c.accuracy = kAccuracyFloor;
        break;
    case 5: c.attackRange += kRangeStep; break;
    case 6:
        c.speed += kSpeedStep;
        if (c.speed > kSpeedCeiling) c.speed = kSpeedCeiling;
        break;
    case 7:
        c.mobility += kMobilityStep;
        if (c.mobility > kMobilityCeiling) c.mobility = kMobilityCeiling;
        break;
    case 8: c.damage *= kDamageFactor; break;
    default: break; // not a skill: nothing changes
    }
}

// The one stat skill `numSkill` changes, read from `s`; 0 for a number that is not a skill.
float statOf(const SkillStats& s, int32_t numSkill) {
    switch (numSkill) {
    case 0:
    case 1: return static_cast<float>(s.numberShots);
    case 2: return s.attackDelay;
    case 3: return s.bulletSpeed;
    case 4: return s.accuracy;
    case 5: return s.attackRange;
    case 6: return s.speed;
    case 7: return s.mobility;
    case 8: return s.damage;
    default: return 0.f;
    }
}

void applySkill(Controll& c, int32_t numSkill, float bulletSpeedCeiling) {
    SkillStats s = statsOf(c);
    applyStats(s, numSkill, bulletSpeedCeiling);
    c.numberShots = s.numberShots;
    c.attackDelay = s.attackDelay;
    c.bulletSpeed = s.bulletSpeed;
    c.accuracy = s.accuracy;
    c.speed = s.speed;
    c.mobility = s.mobility;
    c.damage = s.damage;
    if (numSkill == 5) {
        c.attackRange = s.attackRange;
        c.SetAttackRange(); // the range ring and the camera's field of view follow at once
    }
}

eng::Label* labelOf(const eng::ObjectRef& ref) {
    eng::GameObject* g = ref.get();
    return g ? g->getComponent<eng::Label>() : nullptr;
}

} // namespace

const char* SkillPanel::captionKey(int32_t n) { return n >= 0 && n < kSkillCount ? kCaptionKeys[n] : ""; }

std::string SkillPanel::amount(int32_t numSkill, const Controll& ship, const std::string& pattern) const {
    SkillStats after = statsOf(ship);
    const float before = statOf(after, numSkill);
    applyStats(after, numSkill, bulletSpeedCeiling);
    const float now = statOf(after, numSkill);
    const float percent = before != 0.f ? (now - before) / before * 100.f : 0.f;
    const auto args = fmt::make_format_args(fmt::arg("before", before), fmt::arg("after", now),
                                            fmt::arg("change", now - before), fmt::arg("percent", percent));
    if (world().texts().find(pattern, world().language())) {
        std::string text = world().texts().format(pattern, world().language(), args);
        return text == pattern ? std::string() : text; // no language's text formats: the caption alone
    }
    try {
        return fmt::vformat(pattern, args);
    } catch (const fmt::format_error&) {
        return {}; // a broken pattern in the content: the card shows its caption alone
    }
}

void SkillPanel::describe(eng::Describer<SkillPanel>& d) {
    d.field("SkillIco", &SkillPanel::SkillIco);
    d.field("skillText", &SkillPanel::skillText);
    d.field("Character", &SkillPanel::Character);
    d.field("SkillObject", &SkillPanel::SkillObject);
    d.field("SkillNum", &SkillPanel::SkillNum);
    d.field("SkillAmount", &SkillPanel::SkillAmount);
    d.field("amountText", &SkillPanel::amountText);
    d.field("pickKeys", &SkillPanel::pickKeys);
    d.field("pickButtons", &SkillPanel::pickButtons);
    d.field("bulletSpeedCeiling", &SkillPanel::bulletSpeedCeiling);
    d.op("SkillEffect", &SkillPanel::SkillEffect);
}

void SkillPanel::onCreate() {
    if (skillText.size() < static_cast<size_t>(kSkillCount)) skillText.resize(kSkillCount);
    for (int32_t i = 0; i < kSkillCount; ++i) skillText[static_cast<size_t>(i)] = tr(world(), kCaptionKeys[i]);
    if (const auto* gm = world().findComponent<GameManager>("GameManager")) Character = gm->Character;
    deal();
    showAmounts();
}

void SkillPanel::showAmounts() const {
    eng::GameObject* ship = Character.get();
    const Controll* c = ship ? ship->getComponent<Controll>() : nullptr;
    for (size_t i = 0; i < SkillAmount.size() && i < SkillNum.size(); ++i) {
        eng::Label* label = labelOf(SkillAmount[i]);
        if (!label) continue;
        const int32_t n = SkillNum[i];
        const bool known = c && n >= 0 && static_cast<size_t>(n) < amountText.size();
        label->text = known ? amount(n, *c, amountText[static_cast<size_t>(n)]) : std::string();
    }
}

bool SkillPanel::newestPanel() const {
    const eng::GameObject* root = transform().parent().get();
    const eng::GameObject* canvas = root ? root->transform().parent().get() : nullptr;
    if (!canvas) return true;
    const auto& siblings = canvas->transform().children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        const eng::GameObject* g = it->get();
        if (!g) continue;
        if (g == root) return true;
        if (!g->getComponentsInChildren<SkillPanel>().empty()) return false; // a later panel is open
    }
    return true;
}

void SkillPanel::onFrame() {
    const eng::Input& in = world().input();
    const auto pressed = [&](const std::vector<std::string>& keys, size_t i) {
        return i < keys.size() && !keys[i].empty() && in.keyPressedThisFrame(keys[i]);
    };
    for (size_t i = 0; i < kCards; ++i) {
        if (!pressed(pickKeys, i) && !pressed(pickButtons, i)) continue;
        if (!newestPanel()) return; // the keys belong to the panel on top
        if (SkillRandom* card = cardAt(SkillObject, i)) card->ButtonPressed(); // as a press on the card
        return;
    }
}

// Card 0 takes its first draw; cards 1 and 2 draw again until they differ from the cards before.
void SkillPanel::deal() {
    if (SkillNum.size() < kCards) SkillNum.resize(kCards, 0);
    const Controll* ship = Character ? Character->getComponent<Controll>() : nullptr;
    const int32_t shots = ship ? ship->numberShots : 0;
    const int32_t distinct = SkillRandom::distinctDrawable(shots, static_cast<int32_t>(SkillIco.size()));
    if (distinct < static_cast<int32_t>(kCards))
        world().log().line(fmt::format("the skill panel has {} icons: too few to deal {} different skills",
                                       SkillIco.size(), kCards));

    std::vector<int32_t> dealt; // skills on the cards dealt so far
    for (size_t i = 0; i < kCards; ++i) {
        SkillRandom* card = cardAt(SkillObject, i);
        if (!card) continue;
        const auto taken = [&](int32_t r) { return std::find(dealt.begin(), dealt.end(), r) != dealt.end(); };
        int32_t r = card->SetSkill();
        // With too few skills to go round the redraw would never end; the card keeps its first draw.
        // The cap only matters for a card that is not a child of this panel and so draws elsewhere.
        if (distinct > static_cast<int32_t>(dealt.size()))
            for (int32_t attempt = 0; taken(r) && attempt < kMaxRedraws; ++attempt) r = card->SetSkill();
        SkillNum[i] = r;
        dealt.push_back(r);
    }
}

void SkillPanel::SkillEffect(int32_t numSkill) {
    eng::World& w = world();
    if (auto* sound = w.findComponent<eng::AudioSource>("s_select2")) sound->Play();
    if (eng::GameObject* ship = Character.get())
        if (auto* c = ship->getComponent<Controll>()) applySkill(*c, numSkill, bulletSpeedCeiling);
    // The panel's root goes with the panel and its cards, whether or not the ship is still afloat.
    const eng::ObjectRef root = transform().parent();
    w.destroy(root ? root : objectRef());
}

} // namespace game
