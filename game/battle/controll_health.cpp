#include "game/battle/controll.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/ai.h"
#include "game/battle/bullet.h"
#include "game/battle/combat_feedback.h"
#include "game/battle/game_manager.h"
#include "game/battle/hit_flash.h"
#include "game/battle/info_bar.h"
#include "game/profile/keys.h"

#include <algorithm>

// The ship's health: the danger zone, projectiles and barrels change its hit points; at none it sinks,
// crediting the player, a bot or the zone.

namespace game {

namespace {

constexpr float kSinkTime = 3.f;           // seconds the body sinks before it goes
constexpr float kEffectLift = 0.5f;        // hit and pick-up effects stand this far above the contact
constexpr float kSinkEffectLift = 3.f;     // the sinking effect stands this far above the ship
constexpr size_t kHitEffect = 2;           // GameManager.Effects entries
constexpr size_t kPickupEffect = 3;
constexpr size_t kSinkEffect = 4;

} // namespace

void Controll::checkZone() {
    zoneTimer = 0.f; // inside the zone too: the next check is a second away either way
    const GameManager* gm = manager();
    if (!gm) return;
    const float radius = gm->zoneRadial;
    const float r = glm::length(transform().position());
    if (!(r > radius)) return;
    ++zoneHits;
    const float before = curHp;
    // Each tier beyond its distance applies on its own: with the shipped tiers a ship far out loses
    // 5 + 25 + 25 + 40 + 60 hit points a second. A tier without a damage entry does nothing.
    DoDamage(zoneDamage);
    const size_t tiers = std::min(zoneTierBeyond.size(), zoneTierDamage.size());
    for (size_t i = 0; i < tiers; ++i)
        if (r > zoneTierBeyond[i]) DoDamage(zoneTierDamage[i]); // a sunk ship ignores the rest
    // The player reads the second's loss as one number, not one per tier.
    if (!Bot)
        if (CombatFeedback* fb = feedback()) fb->hitTaken(before - curHp, transform().position(), false);
}

void Controll::DoDamage(float dmg) {
    if (sunk) return; // a ship sinks once, whatever else hits it in the same step
    curHp -= dmg;
    if (curHp > maxHp) curHp = maxHp;
    if (curHp < 1.f) {
        Death();
        curHp = 0.f;
    }
    if (InfoBar* b = bar()) b->SetHp(maxHp, curHp);
    killerName = kNoAttacker;
}

void Controll::Death() {
    if (sunk) return;
    sunk = true;
    eng::World& w = world();

    const bool byPlayer = firedByPlayer(killerName);
    if (GameManager* gm = manager(); gm && byPlayer) {
        gm->SetKills(1);
        if (GameManager* again = manager()) again->GetExp(killExp);
    }
    if (GameManager* gm = manager()) {
        // How ships sink, for balancing: the zone (no attacker), the player, or a bot.
        if (killerName == kNoAttacker) ++gm->sinkingsByZone;
        else if (byPlayer) ++gm->sinkingsByPlayer;
        else ++gm->sinkingsByBots;
        gm->SetPlayers(-1);
    }

    w.destroy(Cannons);
    w.destroy(MovementArrow);
    w.destroy(rb.get());
    w.destroy(infoBar);
    w.destroy(Capitan);

    // The wreck raises no more contacts.
    if (eng::GameObject* model = Model.get())
        for (eng::SphereCollider* c : model->getComponentsInChildren<eng::SphereCollider>()) w.destroy(c);

    // The sinking body keeps the hull's own colours, whatever tint a last hit started.
    if (HitFlash* flash = getComponent<HitFlash>()) flash->restore();
    if (CombatFeedback* fb = feedback()) {
        if (!Bot) fb->playerSunk(killerName, killerName == kNoAttacker);
        else if (byPlayer) fb->playerSank(object().name());
    }

    // Only the body sinks, under a stand-in that outlives the ship for the length of the animation.
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    const eng::ObjectRef fake = w.createObject("fake");
    if (eng::GameObject* f = fake.get()) {
        f->transform().setPosition(position);
        f->transform().setRotation(rotation);
    }
    if (eng::GameObject* body = Body.get()) {
        body->transform().setParent(fake, true);
        if (auto* anim = body->getComponent<eng::Animator>()) anim->SetBool("death", true);
    }

    if (Bot)
        if (AI* ai = object().getComponent<AI>()) w.destroy(ai); // no more steering from this frame on
    w.destroy(objectRef());
    w.destroy(fake, kSinkTime);

    spawnEffect(kSinkEffect, position + glm::vec3(0.f, kSinkEffectLift, 0.f), true); // every sinking is heard

    if (!Bot) {
        w.destroy(attackRangeObj);
        if (GameManager* gm = manager()) gm->timerEnd = 0.01f; // starts the end of the match
    }
}

CombatFeedback* Controll::feedback() const { return world().findComponent<CombatFeedback>("CombatFeedback"); }

// No attacker is never the player, even under a saved nickname that spells the stand-in.
bool Controll::firedByPlayer(const std::string& shooter) const {
    return shooter != kNoAttacker && shooter == world().store().getString(profile::keys::kNickname);
}

// ---------------------------------------------------------------- contacts

void Controll::onTriggerContact(eng::GameObject& other) {
    if (sunk) return;
    if (other.tag() == "Bullet") takeBullet(other);
    else if (other.tag() == "Item") takeItem(other);
}

void Controll::takeBullet(eng::GameObject& bullet) {
    // A ship's own projectiles, and those of any ship with the same name, pass through it.
    if (bullet.name() == object().name()) return;
    const Bullet* b = bullet.getComponent<Bullet>();
    if (!b) return;
    const eng::ObjectRef ref = bullet.ref();
    const float damageTaken = b->Damage;
    const float slow = b->slowEffectTime;
    const glm::vec3 at = bullet.transform().position();

    killerName = bullet.name();
    // Hits the player takes or deals are heard; the bots' exchanges elsewhere would only be noise.
    const bool byPlayer = firedByPlayer(bullet.name());
    const bool heard = !Bot || byPlayer;
    DoDamage(damageTaken);
    if (CombatFeedback* fb = feedback(); fb && (!Bot || byPlayer)) {
        if (!Bot) {
            fb->hitTaken(damageTaken, at, true);
            if (HitFlash* flash = getComponent<HitFlash>(); flash && !sunk) flash->Flash();
        } else {
            fb->hitDealt(damageTaken, at);
        }
    }
    spawnEffect(kHitEffect, at + glm::vec3(0.f, kEffectLift, 0.f), heard);
    if (slow > 0.f) slowEffectTime = slow; // replaces what is left, does not add
    world().destroy(ref);
}

void Controll::takeItem(eng::GameObject& item) {
    const std::string name = item.name();
    const eng::ObjectRef ref = item.ref();
    const glm::vec3 at = item.transform().position();
    const bool expBarrel = name == "ExpBarrel";
    if (!expBarrel && name != "HpBarrel") return;

    if (!Bot) {
        if (expBarrel)
            if (GameManager* gm = manager()) gm->GetExp(barrelExp);
        if (auto* sound = world().findComponent<eng::AudioSource>("s_pickItem")) sound->Play();
    }
    // A bot takes barrels too: it gains nothing but the player loses the barrel.
    if (!expBarrel) DoDamage(-barrelHeal * maxHp);
    spawnEffect(kPickupEffect, at + glm::vec3(0.f, kEffectLift, 0.f));
    world().destroy(ref);
}

} // namespace game
