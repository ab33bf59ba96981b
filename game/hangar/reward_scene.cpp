#include "game/hangar/reward_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/presentation/new_line_text.h"
#include "game/presentation/tr.h"
#include "game/profile/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>

namespace game {

namespace {

constexpr int32_t kFirstBattleScene = 1; // battle scenes are named "1" to "3"
constexpr int32_t kLastBattleScene = 3;
constexpr int64_t kSecondsPerMinute = 60;

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void RewardScene::describe(eng::Describer<RewardScene>& d) {
    d.field("winAward", &RewardScene::winAward);
    d.field("lossBase", &RewardScene::lossBase);
    d.field("lossPerPlace", &RewardScene::lossPerPlace);
    d.field("minAward", &RewardScene::minAward);
    d.field("leaveGoldPerMinute", &RewardScene::leaveGoldPerMinute);
    d.op("ButtonMainMenu", &RewardScene::ButtonMainMenu);
    d.op("ButtonNext", &RewardScene::ButtonNext);
}

int32_t RewardScene::award(int32_t place) const {
    const int32_t floor = std::max(minAward, 0);
    if (place <= 1) return std::max(winAward, floor);
    // 64-bit so a place edited into the profile (or a rule edited into content) cannot overflow.
    const int64_t loss = static_cast<int64_t>(lossBase) - static_cast<int64_t>(lossPerPlace) * place;
    return clampToInt32(std::max<int64_t>(loss, floor));
}

int32_t RewardScene::leaveCap(int32_t seconds) const {
    const int64_t rate = std::max(leaveGoldPerMinute, 0);
    const int64_t played = std::max(seconds, 0); // an edited profile may say anything
    return clampToInt32(rate * played / kSecondsPerMinute);
}

int32_t RewardScene::payment(int32_t place, bool left, int32_t seconds) const {
    const int32_t written = award(place);
    return left ? std::min(written, leaveCap(seconds)) : written;
}

void RewardScene::explainLeave(int32_t seconds) {
    const int32_t played = std::max(seconds, 0);
    const std::string length = fmt::format("{}:{:02}", played / kSecondsPerMinute, played % kSecondsPerMinute);
    setLabel("t_payNote", breakLines(tr(world(), "reward.left_early", length, std::max(leaveGoldPerMinute, 0))));
}

void RewardScene::setLabel(std::string_view objectName, std::string_view text) {
    if (eng::Label* label = world().findComponent<eng::Label>(objectName)) label->text = std::string(text);
}

void RewardScene::playClick() {
    if (eng::AudioSource* click = getComponent<eng::AudioSource>()) click->Play();
}

void RewardScene::onFirstFrame() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    setLabel("t_kills", std::to_string(store.getInt(profile::keys::kKills)));

    // A missing "place" reads 0 and counts as a win.
    const int32_t place = store.getInt(profile::keys::kPlace);
    const bool lost = place >= 2;
    w.destroy(w.find(lost ? "b_next" : "b_tryagain"));
    if (lost) setLabel("t_status", tr(w, "reward.you_lose"));
    if (auto* jingle = w.findComponent<eng::AudioSource>(lost ? "s_defeat" : "s_victory")) jingle->Play();
    // Only a match left through its menu is paid by its length; a missing key reads as played out.
    const bool left = store.getInt(profile::keys::kLeftMatch) == 1;
    const int32_t seconds = store.getInt(profile::keys::kMatchSeconds);
    const int32_t gold = payment(place, left, seconds);
    if (left) explainLeave(seconds);

    // Saturating: gold edited up to the limit stays there rather than wrapping negative.
    store.setInt(profile::keys::kGold, clampToInt32(static_cast<int64_t>(store.getInt(profile::keys::kGold)) + gold));

    setLabel("t_place", std::to_string(place));
    setLabel("t_gold", std::to_string(gold));
}

void RewardScene::ButtonMainMenu() {
    playClick();
    world().loadScene("Menu");
}

void RewardScene::ButtonNext() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    // Until the hangar tutorial has been seen, "next" leads there: that is where it starts.
    if (store.getInt(profile::keys::kTutorMenu) == 0) {
        w.loadScene("Menu");
        return;
    }
    playClick();
    // Advance the rotation 1, 2, 3, 1, ...; anything outside it (an edited profile) restarts at 1.
    int64_t next = static_cast<int64_t>(store.getInt(profile::keys::kStartCounts)) + 1;
    if (next < kFirstBattleScene || next > kLastBattleScene) next = kFirstBattleScene;
    const int32_t scene = static_cast<int32_t>(next);
    store.setInt(profile::keys::kStartCounts, scene);
    w.loadScene(std::to_string(scene));
}

} // namespace game
