// Ticks and pacing: the CPU cost of one tick with its repaint on Qt's
// offscreen platform, the area each tick repaints, and how exactly 100 real
// ticks of the 100 ms timer keep time on the virtual X server, with the other
// core idle and busy; Kenmei against the bare window.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "bench/children.h"
#include "bench/driver.h"

namespace bench {

namespace {

constexpr int kRuns = 7;
constexpr int kTicks = 10'000;   // ticks per run of the cost per tick
constexpr int kPaceTicks = 100;  // real ticks per pacing run: 10 s
// Compared strictly with the median of Kenmei's runs; the bare window has no goal. The row's "<
// 0.5 ms" is separate text, so the two must change together.
constexpr double kTickGoalMs = 0.5;
constexpr double kPaceSeconds = 10.0;
// A fraction of kPaceSeconds: 10.0 × 0.003 allows 0.03 s either way, so a median from 9.97 to
// 10.03 s meets the goal. The pacing rows spell the same limit out as text.
constexpr double kPaceTolerance = 0.003;

// The figures of one child process. `ok` turns true only at the very end, so a run can hold
// figures and still count as failed.
struct TickRun {
    bool ok = false;
    double cpuMs = 0;         // CPU time per tick
    double paintedArea = 0;   // pixels repainted per tick
    double allowedArea = 0;   // pixels a tick may repaint
    double outsideTicks = 0;  // ticks that repainted something else
    double unpaintedTicks = 0;
    std::string firstOutside;
};

struct PaceRun {
    bool ok = false;
    double seconds = 0;
    double lateMs = 0;
};

// Starts a fresh child for each run, waits for its first paint, and has it run all ticks on one
// command. The child answers with totals, which become averages here. A failure on the way returns
// the run as it stands, with `ok` false.
TickRun MeasureTicks(const Program& program) {
    TickRun run;
    Child child;
    if (!child.Start(program.path, {}, Offscreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    child.Send("ticks " + std::to_string(kTicks));
    const auto ticks = child.Expect("ticks", 600);
    // No answer in time and an answer that carries an "error" field are treated alike, before any
    // figure is read.
    if (!ticks || ticks->count("error")) {
        Fail(program, "ticks");
        return run;
    }
    // The divisor is the count the child reports, not kTicks. A total of 2,000,000,000 ns over
    // 10,000 ticks gives 200,000 ns each, or 0.2 ms.
    const double n = Number(*ticks, "n");
    run.cpuMs = Number(*ticks, "cpu_ns") / n / 1e6;
    run.paintedArea = Number(*ticks, "painted") / n;
    run.allowedArea = Number(*ticks, "allowed") / n;
    // These two stay totals, since the report requires exactly zero and an average would only blur
    // a single stray tick.
    run.outsideTicks = Number(*ticks, "outside_ticks");
    run.unpaintedTicks = Number(*ticks, "unpainted_ticks");
    // `at` throws on a missing key, so the field is looked for first.
    run.firstOutside = ticks->count("first_outside") ? ticks->at("first_outside") : "";
    run.ok = child.Quit() == 0;
    return run;
}

// Times one series of real ticks in a fresh child, on screen. With `loaded`, a BusyCore exists
// while the child is being timed.
PaceRun MeasurePace(const Program& program, bool loaded) {
    PaceRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    Sleep(0.3);
    // An optional, so that the load can begin after the child has started and end before it quits;
    // without `loaded` it stays empty and the reset below does nothing.
    std::optional<BusyCore> busy;
    if (loaded) {
        busy.emplace();
    }
    child.Send("pace " + std::to_string(kPaceTicks));
    // Waits up to 10 × 2 + 10 = 30 s for a series meant to last 10 s, so a slow run is still
    // measured instead of being reported as failed.
    const auto pace = child.Expect("pace", kPaceSeconds * 2 + 10);
    // Dropped before the answer is checked, so that neither the failure path nor the child's exit
    // runs under load.
    busy.reset();
    if (!pace) {
        Fail(program, "pacing");
        return run;
    }
    run.seconds = Number(*pace, "ns") / 1e9;
    run.lateMs = Number(*pace, "late_ns") / 1e6;
    run.ok = child.Quit() == 0;
    return run;
}

// Each round appends one run per program to every vector below, and the report only reads them.
// The suffix K marks Kenmei's runs, B those of the bare window.
class Ticks : public Family {
  public:
    explicit Ticks(const Programs& programs) : p_(programs) {}

    std::string Name() const override { return "ticks"; }
    int Rounds() const override { return kRuns; }

    // The two programs take turns within a round, so that a slow drift of the machine falls on
    // both. The four pacing runs alone take about 40 s a round, some 280 s over seven rounds.
    void Round(int round) override {
        Progress("cost per tick %d/%d ...", round + 1, kRuns);
        tickK_.push_back(MeasureTicks(p_.kenmei));
        tickB_.push_back(MeasureTicks(p_.baseline));
        Progress(" %.3f ms / %.3f ms\n", tickK_.back().cpuMs, tickB_.back().cpuMs);
        Progress("pacing %d/%d ...", round + 1, kRuns);
        paceK_.push_back(MeasurePace(p_.kenmei, false));
        paceB_.push_back(MeasurePace(p_.baseline, false));
        busyK_.push_back(MeasurePace(p_.kenmei, true));
        busyB_.push_back(MeasurePace(p_.baseline, true));
        Progress(" %.4f s / %.4f s, other core busy %.4f s / %.4f s\n", paceK_.back().seconds,
                 paceB_.back().seconds, busyK_.back().seconds, busyB_.back().seconds);
    }

    // Turns the collected runs into table rows of medians and into lines showing their spread.
    // Verdicts rest on Kenmei's figures; the bare window's serve for comparison.
    void Report(std::vector<Row>& rows, std::vector<std::string>& spread) const override {
        const auto cpuK = Collect(tickK_, [](auto& r) { return r.cpuMs; });
        const auto cpuB = Collect(tickB_, [](auto& r) { return r.cpuMs; });
        rows.push_back({"CPU per tick, 10,000 ticks", kOffscreen, Format("%.3f ms", Median(cpuK)),
                        Format("%.3f ms", Median(cpuB)), Ratio(Median(cpuK), Median(cpuB)),
                        "< 0.5 ms", Met(Median(cpuK) < kTickGoalMs)});
        const double areaK = Median(Collect(tickK_, [](auto& r) { return r.paintedArea; }));
        const double areaB = Median(Collect(tickB_, [](auto& r) { return r.paintedArea; }));
        const double allowedK = Median(Collect(tickK_, [](auto& r) { return r.allowedArea; }));
        // The maximum, not the median: one run with a stray or unpainted tick must fail the row,
        // while a median of seven would hide up to three such runs.
        const double outsideK = Max(Collect(tickK_, [](auto& r) { return r.outsideTicks; }));
        const double unpaintedK = Max(Collect(tickK_, [](auto& r) { return r.unpaintedTicks; }));
        // The verdict also asks for the full number of runs, because all_of is true for an empty
        // vector and would let a report without runs pass.
        rows.push_back(
            {"area repainted per tick", kOffscreen,
             Grouped(std::llround(areaK)) + " px (allowed " + Grouped(std::llround(allowedK)) + ")",
             Grouped(std::llround(areaB)) + " px", Ratio(areaK, areaB),
             "view's old and new rectangles + LabelLimit only",
             Met(tickK_.size() == static_cast<std::size_t>(kRuns) && outsideK == 0 &&
                 unpaintedK == 0 &&
                 std::all_of(tickK_.begin(), tickK_.end(), [](auto& r) { return r.ok; }))});

        // Adds one pacing row; `a` is judged against the goal and `b` only compared. The ratio has
        // four decimals because the differences are small: 10.02 s against 10.00 s is 1.0020.
        auto paceRow = [&](const char* figure, const std::vector<PaceRun>& a,
                           const std::vector<PaceRun>& b) {
            const double ma = Median(Collect(a, [](auto& r) { return r.seconds; }));
            const double mb = Median(Collect(b, [](auto& r) { return r.seconds; }));
            const bool met = std::abs(ma - kPaceSeconds) <= kPaceSeconds * kPaceTolerance;
            rows.push_back({figure, kOnScreen, Format("%.4f s", ma), Format("%.4f s", mb),
                            Ratio(ma, mb, "%.4f"), "10.000 s ± 0.3 %", Met(met)});
        };
        paceRow("100 real ticks, other core idle", paceK_, paceB_);
        paceRow("100 real ticks, other core busy", busyK_, busyB_);

        // `value` is a generic parameter, so each call can pass its own lambda to pick the figure;
        // Kenmei's range goes left of the bar.
        auto line = [&](const std::string& what, const std::vector<PaceRun>& a,
                        const std::vector<PaceRun>& b, auto value, const char* format) {
            spread.push_back(what + ": " + Range(Collect(a, value), format) + " | " +
                             Range(Collect(b, value), format));
        };
        spread.push_back("CPU per tick, offscreen (ms): " + Range(cpuK, "%.3f") + " | " +
                         Range(cpuB, "%.3f"));
        auto seconds = [](auto& r) { return r.seconds; };
        line("100 ticks, idle core (s)", paceK_, paceB_, seconds, "%.4f");
        line("100 ticks, busy core (s)", busyK_, busyB_, seconds, "%.4f");
        line(
            "worst tick lateness (ms)", paceK_, paceB_, [](auto& r) { return r.lateMs; }, "%.2f");
        // Only the first run with such ticks is described: its count is out of that run's kTicks,
        // not out of all rounds together.
        if (outsideK > 0) {
            for (const TickRun& r : tickK_) {
                if (r.outsideTicks > 0) {
                    spread.push_back("ticks that repainted beyond the view and LabelLimit: " +
                                     Format("%.0f", r.outsideTicks) + " of " +
                                     std::to_string(kTicks) + ", first at " + r.firstOutside);
                    break;
                }
            }
        }
    }

  private:
    Programs p_;
    std::vector<TickRun> tickK_, tickB_;
    std::vector<PaceRun> paceK_, paceB_, busyK_, busyB_;
};

}  // namespace

// The class is local to this file, so other code can obtain it only here, through the Family
// interface.
std::unique_ptr<Family> TicksFamily(const Programs& programs) {
    return std::make_unique<Ticks>(programs);
}

}  // namespace bench
