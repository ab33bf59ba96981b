// A purchase or an upgrade must never lose gold or an item, whenever the process dies. A child
// process buys hulls, captains and upgrades in a loop through the hangar's own buttons against a
// profile file, and is killed with SIGKILL at random moments; every profile it leaves behind must
// account for every coin: the gold left plus the price of everything owned or upgraded equals the
// gold it started with.
#include "game/hangar/button_upgrade.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/on_grid_button.h"
#include "game/hangar/upgrade_window.h"
#include "game/profile/profile.h"
#include "hangar_world.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hangar_test::HangarWorld;

constexpr int32_t kStartGold = 30000; // enough for several rounds of purchases before a refund

struct Upgrade {
    std::string stat; // PrefName
    int32_t price;    // gold per step
    int32_t step;     // numberPlus
};

// What everything costs and what a fresh profile holds, read from the fixture itself.
struct Catalogue {
    std::vector<int32_t> hullPrices;     // by hull number
    std::vector<int32_t> captainPrices;  // by captain number
    std::vector<Upgrade> upgrades;       // the six stat buttons
    std::map<std::string, int32_t> firstStart; // every upgrade key's first-start amount
};

Catalogue readCatalogue() {
    HangarWorld h;
    h.openMenu();
    Catalogue c;
    for (const auto& b : h.object("ContentShip")->transform().children())
        c.hullPrices.push_back(b->getComponent<game::OnGridButton>()->price);
    for (const auto& b : h.object("ContentCapitan")->transform().children())
        c.captainPrices.push_back(b->getComponent<game::OnGridButton>()->price);
    for (const auto& b : h.object("StatsShip")->transform().children())
        if (auto* u = b->getComponent<game::ButtonUpgrade>()) c.upgrades.push_back({u->PrefName, u->Price, u->numberPlus});
    for (size_t hull = 0; hull < c.hullPrices.size(); ++hull)
        for (std::string_view stat : game::profile::kStatNames) {
            const std::string key = game::profile::upgradeKey(static_cast<int>(hull), stat);
            c.firstStart[key] = h.store().getInt(key);
        }
    return c;
}

// Every owned item and every bought step, valued at its price, plus the gold left.
struct Audit {
    int64_t total = 0;          // gold + value of purchases
    std::string fault;          // the first broken rule, empty when sound
};

Audit audit(eng::KeyValueStore& s, const Catalogue& c) {
    Audit a;
    a.total = s.getInt("Gold");
    if (s.getInt("Gold") < 0) a.fault = "gold below 0";
    for (size_t i = 1; i < c.hullPrices.size(); ++i)
        if (s.getInt(game::profile::shipKey(static_cast<int>(i))) == 1) a.total += c.hullPrices[i];
    for (size_t i = 1; i < c.captainPrices.size(); ++i)
        if (s.getInt(game::profile::capitanKey(static_cast<int>(i))) == 1) a.total += c.captainPrices[i];
    for (size_t hull = 0; hull < c.hullPrices.size(); ++hull)
        for (const Upgrade& u : c.upgrades) {
            const std::string key = game::profile::upgradeKey(static_cast<int>(hull), u.stat);
            const int32_t bought = s.getInt(key) - c.firstStart.at(key);
            if (bought < 0 || bought % u.step != 0) a.fault = key + " holds " + std::to_string(s.getInt(key));
            a.total += static_cast<int64_t>(bought / u.step) * u.price;
        }
    if (s.getInt(game::profile::shipKey(s.getInt("CurShips"))) != 1) a.fault = "the chosen hull is not owned";
    if (s.getInt(game::profile::capitanKey(s.getInt("CurCapitan"))) != 1) a.fault = "the chosen captain is not owned";
    return a;
}

// Gives everything back in one transaction: the loop can then buy again, and the audit holds at
// every moment, this included.
void refundAll(eng::KeyValueStore& s, const Catalogue& c) {
    auto tx = s.transaction();
    int64_t gold = s.getInt("Gold");
    for (size_t i = 1; i < c.hullPrices.size(); ++i) {
        const std::string key = game::profile::shipKey(static_cast<int>(i));
        if (s.getInt(key) == 1) gold += c.hullPrices[i];
        s.setInt(key, 0);
    }
    for (size_t i = 1; i < c.captainPrices.size(); ++i) {
        const std::string key = game::profile::capitanKey(static_cast<int>(i));
        if (s.getInt(key) == 1) gold += c.captainPrices[i];
        s.setInt(key, 0);
    }
    for (size_t hull = 0; hull < c.hullPrices.size(); ++hull)
        for (const Upgrade& u : c.upgrades) {
            const std::string key = game::profile::upgradeKey(static_cast<int>(hull), u.stat);
            gold += static_cast<int64_t>((s.getInt(key) - c.firstStart.at(key)) / u.step) * u.price;
            s.setInt(key, c.firstStart.at(key));
        }
    s.setInt("CurShips", 0);
    s.setInt("CurCapitan", 0);
    s.setInt("Gold", static_cast<int32_t>(gold));
    tx.commit();
}

// The child: buys through the hangar's buttons for ever, one byte down the pipe after each action.
[[noreturn]] void shopForever(const std::string& profile, const Catalogue& c, int pipeOut) {
    HangarWorld h(profile);
    auto tick = [&] {
        const char b = 1;
        if (write(pipeOut, &b, 1) != 1) _exit(4);
    };
    for (;;) {
        h.openMenu();
        auto* mm = h.at<game::MenuManager>("MenuManager");
        if (!mm) _exit(5);
        mm->ButtonMenu("Ships");
        for (size_t i = 1; i < c.hullPrices.size(); ++i) {
            const std::string name = game::profile::shipKey(static_cast<int>(i));
            if (h.store().getInt(name) == 1) continue;
            h.press(name);
            h.press("ButtonBuy");
            tick();
            // Upgrades of the hull just bought (or still chosen), a step at a time.
            for (const Upgrade& u : c.upgrades) {
                h.run(1);
                if (!h.press("s_" + u.stat)) continue;
                while (auto* w = h.world().findComponent<game::UpgradeWindow>("UpgradeWindow")) {
                    w->BuyThis();
                    tick();
                }
            }
        }
        mm->ButtonMenu("Capitan");
        for (size_t i = 1; i < c.captainPrices.size(); ++i) {
            h.press(game::profile::capitanKey(static_cast<int>(i)));
            h.press("ButtonBuy");
            tick();
        }
        refundAll(h.store(), c);
        tick();
    }
}

class PurchaseCrash : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hangar-crash-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_; // private folder for the profiles
};

TEST_F(PurchaseCrash, NoKillAtAnyMomentLosesGoldOrAnItem) {
    const Catalogue c = readCatalogue();
    ASSERT_EQ(c.upgrades.size(), 6u);
    std::mt19937 rng(20240611);
    int midwayKills = 0; // rounds in which the child had bought something before it died
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::string profile = (dir_ / ("profile" + std::to_string(round) + ".db")).string();
        {
            HangarWorld h(profile);
            h.openMenu(); // the first start writes the fresh profile
            h.store().setInt("Gold", kStartGold);
        }
        int fds[2] = {-1, -1};
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            shopForever(profile, c, fds[1]);
        }
        close(fds[1]);
        // Let it get some way in, then kill it at an arbitrary moment, often inside a purchase.
        const int actions = std::uniform_int_distribution<int>(0, 60)(rng);
        char b = 0;
        int seen = 0;
        while (seen < actions && read(fds[0], &b, 1) == 1) ++seen;
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(pid, SIGKILL);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
        midwayKills += seen > 0 ? 1 : 0;

        eng::Log log;
        auto store = eng::KeyValueStore::open(profile, log);
        ASSERT_NE(store, nullptr);
        const Audit a = audit(*store, c);
        EXPECT_EQ(a.fault, "");
        EXPECT_EQ(a.total, kStartGold) << "gold " << store->getInt("Gold");
    }
    EXPECT_GT(midwayKills, 20) << "most kills must land after purchases have begun";
}

} // namespace
