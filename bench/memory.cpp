// Memory and idle: the peak resident set with the window shown, and what the
// program does while it waits for the player (CPU time, timer and paint
// events), Kenmei against the bare window on the virtual X server.

#include <cstdlib>
#include <string>

#include "bench/children.h"
#include "bench/driver.h"

namespace bench {

namespace {

// A run sleeps for 11.1 s in all, 1.0 + 0.1 + 10.0, and a round runs both programs, so seven
// rounds take at least 155 s.
constexpr int kRuns = 7;
constexpr double kIdleSeconds = 10.0;   // idle period per run
constexpr double kSettleSeconds = 1.0;  // after the first paint, before the idle period
constexpr double kExtraGoalMiB = 8.0;
constexpr double kIdleGoalMsPerS = 1.0;

// The figures are filled in before ok is decided, so a run whose program then quits with a
// non-zero code holds real numbers and is still not ok. A run that fails earlier leaves them at 0.
struct IdleRun {
    bool ok = false;
    double rssMiB = 0;  // peak resident set, the window shown for 11 s
    double idleMsPerS = 0;
    double paints = 0;
    double timers = 0;
};

// VmHWM is the kernel's high-water mark for the resident set, so one reading late in the run
// covers start-up as well. strtod stops at the unit after the number: 51200 kB gives 50.0 MiB. An
// empty field gives 0.
double PeakRssMiB(pid_t pid) {
    const std::string hwm = FieldOf(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
    return std::strtod(hwm.c_str(), nullptr) / 1024.0;  // kB
}

IdleRun MeasureIdle(const Program& program) {
    IdleRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    Sleep(kSettleSeconds);
    // The probe counts events from "mark" to "report"; the CPU time is read
    // from outside in between, while the program sleeps.
    child.Send("mark");
    if (!child.Expect("marked", 10)) {
        Fail(program, "idle mark");
        return run;
    }
    // The answer to the mark can arrive before the program is back in its event loop; the pause
    // keeps the rest of that work out of the first CPU reading.
    Sleep(0.1);
    const long long cpu0 = ProcessCpuNs(child.Pid());
    const long long wall0 = Mono();
    Sleep(kIdleSeconds);
    const long long cpu1 = ProcessCpuNs(child.Pid());
    const long long wall1 = Mono();
    child.Send("report");
    const auto idle = child.Expect("idle", 10);
    if (!idle) {
        Fail(program, "idle report");
        return run;
    }
    // Read before Quit: the /proc entry goes away with the process.
    run.rssMiB = PeakRssMiB(child.Pid());
    // Nanoseconds of CPU over nanoseconds of wall time, times 1000, is milliseconds per second: 5
    // ms used in 10 s gives 0.5. Dividing by the measured wall time allows for a sleep that
    // overran.
    run.idleMsPerS = static_cast<double>(cpu1 - cpu0) / static_cast<double>(wall1 - wall0) * 1000.0;
    run.paints = Number(*idle, "paints");
    run.timers = Number(*idle, "timers");
    run.ok = child.Quit() == 0;
    return run;
}

class Memory : public Family {
  public:
    explicit Memory(const Programs& programs) : p_(programs) {}

    std::string Name() const override { return "memory"; }
    int Rounds() const override { return kRuns; }

    void Round(int round) override {
        Progress("memory and idle %d/%d ...", round + 1, kRuns);
        runsK_.push_back(MeasureIdle(p_.kenmei));
        runsB_.push_back(MeasureIdle(p_.baseline));
        Progress(" %.1f MiB / %.1f MiB\n", runsK_.back().rssMiB, runsB_.back().rssMiB);
    }

    void Report(std::vector<Row>& rows, std::vector<std::string>& spread) const override {
        const auto rssK = Collect(runsK_, [](auto& r) { return r.rssMiB; });
        const auto rssB = Collect(runsB_, [](auto& r) { return r.rssMiB; });
        const double k = Median(rssK);
        const double b = Median(rssB);
        // The goal is on the difference of the medians, not on their ratio: 58.0 against 51.5 MiB
        // gives +6.5 MiB and is met.
        rows.push_back({"peak resident set after first paint", kOnScreen, Format("%.1f MiB", k),
                        Format("%.1f MiB", b), Format("%+.1f MiB", k - b), "≤ baseline + 8 MiB",
                        Met(k - b <= kExtraGoalMiB)});

        const auto idleK = Collect(runsK_, [](auto& r) { return r.idleMsPerS; });
        const auto idleB = Collect(runsB_, [](auto& r) { return r.idleMsPerS; });
        // The ratio is only shown; the goal is an absolute limit on Kenmei's own median.
        rows.push_back({"idle CPU over 10 s, window shown", kOnScreen,
                        Format("%.3f ms/s", Median(idleK)), Format("%.3f ms/s", Median(idleB)),
                        Ratio(Median(idleK), Median(idleB)), "< 1 ms/s",
                        Met(Median(idleK) < kIdleGoalMsPerS)});
        // The worst run counts here, not the median, so one stray event in a single run is enough
        // to miss the goal.
        const double timersK = Max(Collect(runsK_, [](auto& r) { return r.timers; }));
        const double timersB = Max(Collect(runsB_, [](auto& r) { return r.timers; }));
        const double paintsK = Max(Collect(runsK_, [](auto& r) { return r.paints; }));
        const double paintsB = Max(Collect(runsB_, [](auto& r) { return r.paints; }));
        rows.push_back({"idle timer events / paint events, most in a run", kOnScreen,
                        Format("%.0f", timersK) + Format(" / %.0f", paintsK),
                        Format("%.0f", timersB) + Format(" / %.0f", paintsB), "", "none",
                        Met(timersK == 0 && paintsK == 0)});
        spread.push_back("peak RSS (MiB): " + Range(rssK, "%.1f") + " | " + Range(rssB, "%.1f"));
        spread.push_back("idle CPU (ms/s): " + Range(idleK, "%.3f") + " | " + Range(idleB, "%.3f"));
    }

  private:
    Programs p_;
    std::vector<IdleRun> runsK_, runsB_;
};

}  // namespace

std::unique_ptr<Family> MemoryFamily(const Programs& programs) {
    return std::make_unique<Memory>(programs);
}

}  // namespace bench
