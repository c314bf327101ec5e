// Start-up: from the exec of the process to the first paint of its window on
// the virtual X server, Kenmei against the bare window; once also seen on the
// screen from outside, and once counted in instructions under callgrind.

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bench/children.h"
#include "bench/driver.h"

namespace bench {

namespace {

constexpr int kRuns = 21;  // start-up runs are short: more of them
constexpr double kRatioGoal = 1.10;
constexpr double kCheckToleranceMs = 25.0;

struct StartupRun {
    bool ok = false;
    double startupMs = 0;  // process start to first paint
    double cpuMs = 0;      // CPU time used by then
};

struct CheckRun {
    bool ok = false;
    double recordedMs = 0;
    double seenMs = 0;
};

// The screen shows the window after the program has painted it, less the
// watcher's polling step, and not much later: what remains is the X server's
// work on the picture.
bool Agrees(const CheckRun& check) {
    const double late = check.seenMs - check.recordedMs;
    return check.ok && late >= -1.0 && late <= kCheckToleranceMs;
}

StartupRun MeasureStartup(const Program& program) {
    StartupRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true)) {
        Fail(program, "start");
        return run;
    }
    const auto paint = child.Expect("paint", 30);
    if (!paint) {
        Fail(program, "first paint");
        return run;
    }
    run.startupMs = Number(*paint, "ns") / 1e6;
    run.cpuMs = Number(*paint, "cpu_ns") / 1e6;
    run.ok = child.Quit() == 0;
    return run;
}

// The start-up figure once more, this time also seen from outside: a watcher
// on the same X server notes when the centre of the screen first changes from
// the bare root window to the program's window.
CheckRun CheckStartup(const Program& program, const std::string& watcher) {
    CheckRun run;
    Child watch;
    const std::vector<std::string> centre{std::to_string(kScreenWidth / 2),
                                          std::to_string(kScreenHeight / 2)};
    if (!watch.Start(watcher, centre, OnScreen(), false) || !watch.Expect("ready", 30)) {
        Fail(program, "screen watcher");
        return run;
    }
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true)) {
        Fail(program, "start");
        return run;
    }
    const auto paint = child.Expect("paint", 30);
    const auto seen = watch.Expect("seen", 30);
    if (!paint || !seen) {
        Fail(program, "outside check");
        return run;
    }
    run.recordedMs = Number(*paint, "ns") / 1e6;
    run.seenMs = (Number(*seen, "at") - static_cast<double>(child.StartedAt())) / 1e6;
    watch.Finish(5);
    run.ok = child.Quit() == 0;
    return run;
}

std::string OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = dirs.substr(at, end - at) + "/" + tool;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        at = end + 1;
    }
    return {};
}

// Instructions from the exec to the first paint, counted by callgrind (the
// probe has callgrind dump its counts at the first paint); NaN where
// valgrind is not installed.
double Instructions(const Program& program) {
    const std::string valgrind = OnPath("valgrind");
    QTemporaryDir dir;
    if (valgrind.empty() || !dir.isValid()) {
        return std::nan("");
    }
    const std::string out = dir.path().toStdString() + "/callgrind";
    Child child;
    if (!child.Start(valgrind,
                     {"--tool=callgrind", "--callgrind-out-file=" + out, "--dump-instr=no",
                      "--compress-strings=no", program.path},
                     OnScreen(), true) ||
        !child.Expect("paint", 300)) {
        Fail(program, "callgrind");
        return std::nan("");
    }
    child.Quit();
    // The first dump is the one at the first paint.
    const std::string counts = ReadFile(out + ".1");
    const std::string total =
        FieldOf(counts, "summary").empty() ? FieldOf(counts, "totals") : FieldOf(counts, "summary");
    return total.empty() ? std::nan("") : std::strtod(total.c_str(), nullptr);
}

class Startup : public Family {
  public:
    explicit Startup(const Programs& programs) : p_(programs) {}

    std::string Name() const override { return "startup"; }
    int Rounds() const override { return kRuns; }

    void Round(int round) override {
        if (round == 0) {
            Progress("start-up, checked once on screen ...\n");
            checkK_ = CheckStartup(p_.kenmei, p_.watcher);
            checkB_ = CheckStartup(p_.baseline, p_.watcher);
            Progress("start-up under callgrind ...");
            instrK_ = Instructions(p_.kenmei);
            instrB_ = Instructions(p_.baseline);
            Progress(" %.1f M / %.1f M instructions\n", instrK_ / 1e6, instrB_ / 1e6);
        }
        Progress("start-up %d/%d ...", round + 1, kRuns);
        runsK_.push_back(MeasureStartup(p_.kenmei));
        runsB_.push_back(MeasureStartup(p_.baseline));
        Progress(" %.1f ms / %.1f ms\n", runsK_.back().startupMs, runsB_.back().startupMs);
    }

    void Report(std::vector<Row>& rows, std::vector<std::string>& spread) const override {
        const auto startupK = Collect(runsK_, [](auto& r) { return r.startupMs; });
        const auto startupB = Collect(runsB_, [](auto& r) { return r.startupMs; });
        const double k = Median(startupK);
        const double b = Median(startupB);
        rows.push_back({"start-up: process start to first paint", kOnScreen, Format("%.1f ms", k),
                        Format("%.1f ms", b), Ratio(k, b), "≤ 1.10 × baseline",
                        Met(k <= kRatioGoal * b)});
        const auto cpuK = Collect(runsK_, [](auto& r) { return r.cpuMs; });
        const auto cpuB = Collect(runsB_, [](auto& r) { return r.cpuMs; });
        rows.push_back({"start-up: CPU time used by the first paint", kOnScreen,
                        Format("%.1f ms", Median(cpuK)), Format("%.1f ms", Median(cpuB)),
                        Ratio(Median(cpuK), Median(cpuB)), "–", "–"});
        const bool counted = !std::isnan(instrK_) && !std::isnan(instrB_);
        rows.push_back({"start-up: instructions to the first paint (callgrind, once)", kOnScreen,
                        counted ? Format("%.1f M", instrK_ / 1e6) : "not counted",
                        counted ? Format("%.1f M", instrB_ / 1e6) : "(no valgrind)",
                        counted ? Ratio(instrK_, instrB_) : "", "–", "–"});
        const bool checkOk = checkK_.ok && checkB_.ok && Agrees(checkK_) && Agrees(checkB_);
        auto checkCell = [](const CheckRun& c) {
            return c.ok ? Format("%.1f ms", c.seenMs) + Format(" (recorded %.1f)", c.recordedMs)
                        : std::string("failed");
        };
        rows.push_back({"start-up, once, seen on screen from outside", kOnScreen,
                        checkCell(checkK_), checkCell(checkB_), "",
                        "seen 0 to 25 ms after recorded", Met(checkOk)});
        spread.push_back("start-up (ms): " + Range(startupK, "%.1f") + " | " +
                         Range(startupB, "%.1f"));
        spread.push_back("start-up CPU time (ms): " + Range(cpuK, "%.1f") + " | " +
                         Range(cpuB, "%.1f"));
    }

  private:
    Programs p_;
    std::vector<StartupRun> runsK_, runsB_;
    CheckRun checkK_, checkB_;
    double instrK_ = std::nan("");
    double instrB_ = std::nan("");
};

}  // namespace

std::unique_ptr<Family> StartupFamily(const Programs& programs) {
    return std::make_unique<Startup>(programs);
}

}  // namespace bench
