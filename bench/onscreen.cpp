// On-screen play, on the virtual X server as the player meets it: the CPU
// cost of a tick of a running question, the program's and the X server's,
// against the moving-image peer; and the resident set after the first and
// after the hundredth game, reveal boxes included.
//
// The ticks measured are the question's second hundred, in which the
// silhouette view passes from the map over the instruction text.

#include <cmath>
#include <string>
#include <utility>

#include "bench/children.h"
#include "bench/driver.h"

namespace bench {

namespace {

constexpr int kRuns = 5;
constexpr int kGameRuns = 3;
constexpr int kTicks = 100;      // of one question: 10 s
constexpr int kFirstTick = 100;  // counted from the one after this
constexpr int kGames = 100;
constexpr double kGrowthGoalKiB = 256;

struct ScreenTickRun {
    bool ok = false;
    double programMs = 0;  // CPU time per tick, the program's
    double serverMs = 0;   // and the X server's
};

struct GamesRun {
    bool ok = false;
    double firstKiB = 0;  // resident set after game 1
    double lastKiB = 0;   // after the last game
    int games = 0;
};

// The tick has been drawn and sent to the X server; the next one is 100 ms away.
constexpr double kAfterTick = 0.02;

ScreenTickRun MeasureScreenTicks(const Program& program) {
    ScreenTickRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    Sleep(0.3);
    child.Send("pace " + std::to_string(kFirstTick + kTicks) + " " + std::to_string(kFirstTick));
    // The CPU time of the program and of the X server once `mark` has come
    // and its tick has been drawn; {-1, -1} when it did not come.
    auto cpuAfter = [&](const char* mark, double seconds) -> std::pair<long long, long long> {
        if (!child.Expect(mark, seconds)) {
            return {-1, -1};
        }
        Sleep(kAfterTick);
        return {ProcessCpuNs(child.Pid()), ProcessCpuNs(g_screenPid)};
    };
    const auto [program0, server0] = cpuAfter("paced", kFirstTick * 0.1 + 10);
    if (program0 < 0) {
        Fail(program, "first tick");
        return run;
    }
    const auto [program1, server1] = cpuAfter("pace", kTicks * 0.1 + 10);
    if (program1 < 0) {
        Fail(program, "ticks on screen");
        return run;
    }
    run.programMs = static_cast<double>(program1 - program0) / kTicks / 1e6;
    run.serverMs = static_cast<double>(server1 - server0) / kTicks / 1e6;
    run.ok = child.Quit() == 0;
    return run;
}

GamesRun MeasureGames(const Program& program) {
    GamesRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    child.Send("games " + std::to_string(kGames));
    while (run.games < kGames) {
        const auto played = child.Expect("played", 120);
        if (!played) {
            Fail(program, "games");
            return run;
        }
        run.games = static_cast<int>(Number(*played, "n"));
        (run.games == 1 ? run.firstKiB : run.lastKiB) = Number(*played, "rss_kb");
    }
    run.ok = child.Quit() == 0;
    return run;
}

class OnScreenPlay : public Family {
  public:
    explicit OnScreenPlay(const Programs& programs) : p_(programs) {}

    std::string Name() const override { return "onscreen"; }
    int Rounds() const override { return kRuns; }

    void Round(int round) override {
        Progress("ticks on screen %d/%d ...", round + 1, kRuns);
        ticksK_.push_back(MeasureScreenTicks(p_.kenmei));
        ticksP_.push_back(MeasureScreenTicks(p_.peer));
        Progress(" %.3f + %.3f ms / %.3f + %.3f ms\n", ticksK_.back().programMs,
                 ticksK_.back().serverMs, ticksP_.back().programMs, ticksP_.back().serverMs);
        if (round < kGameRuns) {
            Progress("%d games on screen %d/%d ...", kGames, round + 1, kGameRuns);
            games_.push_back(MeasureGames(p_.kenmei));
            Progress(" %.0f KiB -> %.0f KiB\n", games_.back().firstKiB, games_.back().lastKiB);
        }
    }

    void Report(std::vector<Row>& rows, std::vector<std::string>& spread) const override {
        const auto progK = Collect(ticksK_, [](auto& r) { return r.programMs; });
        const auto progP = Collect(ticksP_, [](auto& r) { return r.programMs; });
        const auto servK = Collect(ticksK_, [](auto& r) { return r.serverMs; });
        const auto servP = Collect(ticksP_, [](auto& r) { return r.serverMs; });
        const auto bothK = Collect(ticksK_, [](auto& r) { return r.programMs + r.serverMs; });
        const auto bothP = Collect(ticksP_, [](auto& r) { return r.programMs + r.serverMs; });
        const double k = Median(bothK);
        const double p = Median(bothP);
        rows.push_back(
            {"CPU per tick, ticks 101 to 200 of a question, program + X server (other: "
             "moving-image peer)",
             kOnScreen,
             Format("%.3f ms", k) + Format(" (%.3f", Median(progK)) +
                 Format(" + %.3f)", Median(servK)),
             Format("%.3f ms", p) + Format(" (%.3f", Median(progP)) +
                 Format(" + %.3f)", Median(servP)),
             Ratio(k, p), "≤ peer", Met(k <= p)});
        const auto first = Collect(games_, [](auto& r) { return r.firstKiB; });
        const auto last = Collect(games_, [](auto& r) { return r.lastKiB; });
        const auto growth = Collect(games_, [](auto& r) { return r.lastKiB - r.firstKiB; });
        const double g = Median(growth);
        rows.push_back(
            {"resident set after game 1 → game " + std::to_string(kGames) +
                 " (reveal box every other question)",
             kOnScreen,
             Format("%.1f MiB", Median(first) / 1024) + Format(" → %.1f MiB", Median(last) / 1024),
             "–", Format("%+.0f KiB", g), "≤ +256 KiB",
             Met(!growth.empty() && g <= kGrowthGoalKiB)});
        spread.push_back("CPU per tick on screen, program + X server (ms): " +
                         Range(bothK, "%.3f") + " | peer " + Range(bothP, "%.3f"));
        spread.push_back("resident set growth over " + std::to_string(kGames - 1) +
                         " games (KiB): " + Range(growth, "%.0f"));
    }

  private:
    Programs p_;
    std::vector<ScreenTickRun> ticksK_, ticksP_;
    std::vector<GamesRun> games_;
};

}  // namespace

std::unique_ptr<Family> OnScreenFamily(const Programs& programs) {
    return std::make_unique<OnScreenPlay>(programs);
}

}  // namespace bench
