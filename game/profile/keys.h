#pragma once
#include <array>
#include <string_view>

// Every fixed key of the saved profile, spelt once. These strings are the save format: a player's
// existing profile is read through them, so they never change. Keys numbered by hull or captain are
// built by profile::shipKey, capitanKey and upgradeKey (profile.h).
namespace game::profile::keys {

inline constexpr std::string_view kFirstStart = "firstStart12"; // 1 once the starting profile is written
inline constexpr std::string_view kGold = "Gold";               // gold held, never negative
inline constexpr std::string_view kNickname = "Nickname";       // the player's name (text)
inline constexpr std::string_view kCurShips = "CurShips";       // chosen hull, 0..hulls-1
inline constexpr std::string_view kCurCapitan = "CurCapitan";   // chosen captain, 0..captains-1
inline constexpr std::string_view kLevelCount = "level_count";  // battles started, counts up from 0
inline constexpr std::string_view kStartCounts = "StartCounts"; // battle scene started next, 0 (tutorial) to 3
inline constexpr std::string_view kTutorMenu = "TutorMenu";     // 1 once the hangar tutorial is done
inline constexpr std::string_view kPlace = "place";             // the last match's place, 1 = win
inline constexpr std::string_view kKills = "kills";             // the last match's sinkings by the player
inline constexpr std::string_view kLeftMatch = "leftMatch";     // 1: the last match was left through its menu; missing = 0
inline constexpr std::string_view kMatchSeconds = "matchSeconds"; // whole seconds the last match was played (pauses not counted)
inline constexpr std::string_view kAuto = "Auto";               // 1: auto-fire on
inline constexpr std::string_view kSounds = "Sounds";           // 1: muted
inline constexpr std::string_view kMusicVolume = "MusicVolume";     // music level in percent, 0..100; missing = the scene's default
inline constexpr std::string_view kEffectsVolume = "EffectsVolume"; // effects level in percent, 0..100; missing = the default
inline constexpr std::string_view kExp = "Exp";                 // debug flag: fast experience
inline constexpr std::string_view kBigDamage = "BigDamage";     // debug flag: fierce bots
inline constexpr std::string_view kBigShips = "BigShips";       // debug flag: big hulls for bots

inline constexpr std::string_view kShipPrefix = "Ship";       // "Ship<n>": hull n owned; "Ship<n><stat>": its upgrade
inline constexpr std::string_view kCapitanPrefix = "Capitan"; // "Capitan<n>": captain n owned

// The 0-or-1 flags.
inline constexpr std::array<std::string_view, 6> kFlags = {kTutorMenu, kAuto, kSounds, kExp, kBigDamage, kBigShips};
// Debug cheats, cleared at every launch.
inline constexpr std::array<std::string_view, 3> kDebugFlags = {kExp, kBigDamage, kBigShips};
// Every fixed integer key (all but the nickname).
inline constexpr std::array<std::string_view, 14> kIntegers = {kFirstStart, kGold,  kCurShips,  kCurCapitan, kLevelCount,
                                                               kStartCounts, kTutorMenu, kPlace, kKills, kAuto,
                                                               kSounds,     kExp,   kBigDamage, kBigShips};

} // namespace game::profile::keys
