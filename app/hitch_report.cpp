/*
 * Measures what entering a scene costs, frame by frame. runHitchReport lets the current scene
 * settle, then requests each target in turn and records every frame's time and whether it was
 * drawn. hitchLine turns those two parallel lists, where entry i of both describes the same frame,
 * into one JSON object, with summariseHitches supplying the median, the longest frame and the
 * longest wait between pictures.
 */
#include "app/hitch_report.h"

#include "app/bench_frames.h"
#include "app/session.h"
#include "engine/render/window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace app {

namespace {

// Two decimals: the machine varies far more than that between runs.
double rounded(double ms) { return std::round(ms * 100.0) / 100.0; }

// Ratios come from the unrounded times and are rounded last, so max_over_median can differ
// slightly from the printed max_ms divided by the printed median_ms.
nlohmann::ordered_json hitchLine(const std::string& from, const std::string& to, const std::vector<double>& ms,
                                 const std::vector<bool>& shown) {
    const HitchFigures h = summariseHitches(ms, shown);
    nlohmann::ordered_json line;
    line["from"] = from;
    line["to"] = to;
    line["frames"] = ms.size();
    line["median_ms"] = rounded(h.medianMs);
    line["max_ms"] = rounded(h.maxMs);
    line["max_frame"] = h.maxFrame;
    line["max_over_median"] = rounded(h.maxOverMedian);
    line["max_gap_ms"] = rounded(h.maxGapMs);
    line["max_gap_over_median"] = rounded(h.maxGapOverMedian);
    nlohmann::ordered_json each = nlohmann::ordered_json::array();
    for (const double m : ms) each.push_back(rounded(m));
    line["frame_ms"] = std::move(each);
    return line;
}

} // namespace

// Times 30, 10, 10, 10 with only the first frame unshown give median 10, longest 30 at frame 0
// (ratio 3) and a longest gap of 30 + 10 = 40 (ratio 4).
HitchFigures summariseHitches(const std::vector<double>& frameMs, const std::vector<bool>& shown) {
    HitchFigures h;
    if (frameMs.empty()) return h;
    h.medianMs = summariseFrames(frameMs).medianMs;
    // On a tie max_element returns the first, so the earliest of equally long frames is reported.
    const auto longest = std::max_element(frameMs.begin(), frameMs.end());
    h.maxMs = *longest;
    h.maxFrame = static_cast<size_t>(longest - frameMs.begin());
    h.maxOverMedian = h.medianMs > 0.0 ? h.maxMs / h.medianMs : 0.0;
    double waited = 0.0; // since the last shown frame
    for (size_t i = 0; i < frameMs.size(); ++i) {
        waited += frameMs[i];
        if (i < shown.size() && !shown[i]) continue;
        h.maxGapMs = std::max(h.maxGapMs, waited);
        waited = 0.0;
    }
    h.maxGapOverMedian = h.medianMs > 0.0 ? h.maxGapMs / h.medianMs : 0.0;
    return h;
}

int runHitchReport(Session& s, eng::Window& window, const std::string& course, int64_t frames, std::ostream& out) {
    std::vector<std::string> targets;
    // "1,Reward,Menu" has commas at 1 and 8, giving "1", "Reward" and the rest. An empty course or
    // a trailing comma yields an empty name, which goes through the same existence check.
    for (size_t from = 0;;) {
        const size_t comma = course.find(',', from);
        targets.push_back(course.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    for (const std::string& t : targets)
        if (!s.world().templates().sceneExists(t)) {
            std::fprintf(stderr, "broadside: --hitch-report: there is no scene '%s'\n", t.c_str());
            return 1;
        }
    for (int64_t i = 0; i < kHitchSettleFrames; ++i) timedFrame(s, window);
    for (const std::string& target : targets) {
        // Read before the change is requested; the "to" name is read after the timed frames, from
        // the world itself.
        const std::string from = s.world().sceneName();
        // Asked for before the frame, as a button pressed in the last one would; it loads at that
        // frame's end, and that frame is not shown (showsFrame).
        s.world().loadScene(target);
        std::vector<double> ms;
        std::vector<bool> shown;
        ms.reserve(static_cast<size_t>(frames));
        for (int64_t i = 0; i < frames; ++i) {
            bool drawn = true;
            ms.push_back(timedFrame(s, window, &drawn));
            shown.push_back(drawn);
        }
        // endl flushes, so a scene's line is out before the next one is entered.
        out << hitchLine(from, s.world().sceneName(), ms, shown) << std::endl;
    }
    return 0;
}

} // namespace app
