// What the benchmark driver and its families of figures share: clocks, small
// helpers for numbers and files, the programs measured, and the rows of the
// table. The families (start-up, memory, ticks and pacing, on-screen play)
// each live in a file of their own; bench.cpp runs them in turn and prints the
// table.
#pragma once

#include <sys/types.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The virtual screen; every window is centred on it.
inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;

// ---- Clocks and small helpers ----

long long Mono();  // CLOCK_MONOTONIC, ns
void Sleep(double seconds);

double Median(std::vector<double> values);
double Min(const std::vector<double>& v);
double Max(const std::vector<double>& v);

std::string Format(const char* format, double value);  // "–" for NaN
std::string Grouped(long long value);                  // 12345 -> "12,345"

// "verb a=1 b=2" -> {verb: "", a: "1", b: "2"}; the verb is under "".
std::map<std::string, std::string> Fields(const std::string& line);
double Number(const std::map<std::string, std::string>& fields, const std::string& key);

std::string ReadFile(const std::string& path);
// The value of `key` in a file of "key: value" (or "key=value") lines,
// blanks around the separator left out.
std::string FieldOf(const std::string& text, const std::string& key, char separator = ':');
// CPU time used so far by every thread of a process, in nanoseconds, read
// from outside so that the process is not woken.
long long ProcessCpuNs(pid_t pid);
long long FileSize(const std::string& path);

void Progress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- The programs ----

struct Program {
    std::string name;
    std::string path;
};

struct Programs {
    Program kenmei;    // the benchmark build of Kenmei
    Program baseline;  // the bare window
    Program peer;      // the window that moves a picture
    std::string shipped;
    std::string watcher;
};

void Fail(const Program& program, const char* what);

// ---- The table ----

struct Row {
    std::string figure, where, kenmei, other, ratio, goal, met;
};

inline constexpr const char* kOffscreen = "offscreen";
inline constexpr const char* kOnScreen = "on screen";

std::string Met(bool met);
std::string Ratio(double a, double b, const char* format = "%.2f");

// The values of the runs that succeeded.
template <typename T, typename F>
std::vector<double> Collect(const std::vector<T>& runs, F value) {
    std::vector<double> values;
    for (const T& run : runs) {
        if (run.ok) {
            values.push_back(value(run));
        }
    }
    return values;
}

// "min – max" of `values`.
std::string Range(const std::vector<double>& values, const char* format);

// One family of figures. The driver runs round 0 of every family, then round
// 1, and so on, so that a machine that gets busier slows every family alike;
// within a round each family runs its programs alternately.
class Family {
  public:
    virtual ~Family() = default;
    virtual std::string Name() const = 0;
    virtual int Rounds() const = 0;
    virtual void Round(int round) = 0;
    // The family's rows of the table, and lines on the spread of its figures.
    virtual void Report(std::vector<Row>& rows, std::vector<std::string>& spread) const = 0;
};

std::unique_ptr<Family> StartupFamily(const Programs& programs);
std::unique_ptr<Family> MemoryFamily(const Programs& programs);
std::unique_ptr<Family> TicksFamily(const Programs& programs);
std::unique_ptr<Family> OnScreenFamily(const Programs& programs);

}  // namespace bench
