#pragma once
// `broadside --scene FROM --hitch-report TO[,TO2...]`: the frames of entering a scene. Plays FROM for a while
// (its own first frames' work done), then asks for TO the way the game's buttons do and times each of
// the next frames (fixed steps of 1/60 s; input, simulation, the scene change inside its frame, drawing
// and the GPU done with it). The longest of them against their median shows what entering costs: work
// done all at once on the way in (programs compiled on first use, pictures and text made, meshes
// built, the scene read) stands out above the frames that follow. Prints one JSON line:
// {"from":"Menu","to":"1","frames":N,"median_ms":..,"max_ms":..,"max_frame":i,"max_over_median":..,
//  "max_gap_ms":..,"max_gap_over_median":..,"frame_ms":[..]} (the gaps: HitchFigures) where max_frame counts from 0, the frame in which the change happens (not shown,
// as in the game: frame 1 is the new scene's first shown). A course of
// scenes ("1,Reward,Menu") enters each in turn after the frames timed in the one before, a line each,
// so that a scene can be entered as the game enters it (the hangar after a battle, not fresh).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class Window;
}

namespace app {

class Session;

// Frames the starting scene plays before the change: two seconds of game time.
inline constexpr int64_t kHitchSettleFrames = 120;

struct HitchFigures {
    double medianMs = 0.0;  // nearest-rank median of the frames timed
    double maxMs = 0.0;     // the longest of them
    size_t maxFrame = 0;    // which one, from 0
    double maxOverMedian = 0.0; // maxMs / medianMs (0 without frames)
    // What the player sees: a frame not shown leaves the last picture on screen, so the wait for a
    // new picture is the shown frame's time plus that of the unshown frames just before it.
    double maxGapMs = 0.0;         // the longest such wait, milliseconds
    double maxGapOverMedian = 0.0; // maxGapMs / medianMs (0 without frames)
};
// `shown[i]` says whether frame i was shown; missing entries count as shown. Unshown frames at the
// end wait for no picture yet and count in no gap.
HitchFigures summariseHitches(const std::vector<double>& frameMs, const std::vector<bool>& shown = {});

// 0 on success; 1 with a message on standard error, before anything is played, when a scene of
// `course` (names separated by commas) does not exist.
int runHitchReport(Session& s, eng::Window& window, const std::string& course, int64_t frames, std::ostream& out);

} // namespace app
