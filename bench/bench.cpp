// The benchmark driver behind `make bench`. It runs the benchmark build of
// Kenmei (kenmei_benchapp: the program's own sources with the probe of
// probe.h) and the baseline window (kenmei_baseline) alternately, A B A B,
// and prints one table of medians with each goal marked as met or not.
//
// Start-up, memory, idle and pacing run on a virtual X server that the driver
// starts and stops itself; the cost per tick runs on Qt's offscreen platform.
// Output of the programs on standard error goes to bench.log beside the driver.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QResource>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- What is measured, and the goals ----

constexpr int kRuns = 7;                // runs of each program for each figure
constexpr int kStartupRuns = 21;        // start-up runs are short: more of them
constexpr int kTicks = 10'000;          // ticks per run of the cost per tick
constexpr int kPaceTicks = 100;         // real ticks per pacing run: 10 s
constexpr double kIdleSeconds = 10.0;   // idle period per run
constexpr double kSettleSeconds = 1.0;  // after the first paint, before the idle period

constexpr double kStartupRatioGoal = 1.3;
constexpr double kMemoryExtraGoalMiB = 8.0;
constexpr double kIdleGoalMsPerS = 1.0;
constexpr double kTickGoalMs = 0.5;
constexpr double kPaceSeconds = 10.0;
constexpr double kPaceTolerance = 0.003;
constexpr double kCheckToleranceMs = 25.0;

// The virtual screen; both windows are centred on it and the outside check
// watches its centre pixel, which both windows cover.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// ---- Clocks and small helpers ----

long long Mono() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void Sleep(double seconds) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Min(const std::vector<double>& v) {
    return v.empty() ? std::nan("") : *std::min_element(v.begin(), v.end());
}

double Max(const std::vector<double>& v) {
    return v.empty() ? std::nan("") : *std::max_element(v.begin(), v.end());
}

std::string Format(const char* format, double value) {
    if (std::isnan(value)) {
        return "–";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// 12345 -> "12,345"
std::string Grouped(long long value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    if (value < 0) {
        out.push_back('-');
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return out;
}

// "verb a=1 b=2" -> {verb: "", a: "1", b: "2"}; the verb is under "".
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    std::string word;
    bool first = true;
    while (in >> word) {
        if (first) {
            fields[""] = word;
            first = false;
            continue;
        }
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos) {
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return fields;
}

double Number(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::nan("") : std::strtod(found->second.c_str(), nullptr);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The value of `key` in a file of "key: value" (or "key=value") lines,
// blanks around the separator left out.
std::string FieldOf(const std::string& text, const std::string& key, char separator = ':') {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(separator);
        if (at == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, at);
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name == key) {
            std::string value = line.substr(at + 1);
            value.erase(0, value.find_first_not_of(" \t\""));
            value.erase(value.find_last_not_of(" \t\"") + 1);
            return value;
        }
    }
    return {};
}

// CPU time used so far by every thread of a process, in nanoseconds, read
// from outside so that the process is not woken.
long long ProcessCpuNs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    for (const QString& task :
         QDir(QString::fromStdString(dir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::istringstream in(ReadFile(dir + "/" + task.toStdString() + "/schedstat"));
        long long onCpu = 0;
        in >> onCpu;
        total += onCpu;
    }
    return total;
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// ---- Child processes ----

// Children still running, ended if the driver itself is stopped.
constexpr int kMaxChildren = 8;
volatile pid_t g_children[kMaxChildren] = {};

void Track(pid_t pid) {
    for (auto& slot : g_children) {
        if (slot == 0) {
            slot = pid;
            return;
        }
    }
}

void Untrack(pid_t pid) {
    for (auto& slot : g_children) {
        if (slot == pid) {
            slot = 0;
        }
    }
}

void EndChildrenAndExit(int signal) {
    for (auto& slot : g_children) {
        if (slot > 0) {
            kill(slot, SIGKILL);
        }
    }
    _exit(128 + signal);
}

std::string g_log;      // standard error of every child
std::string g_display;  // the virtual X server

using Env = std::vector<std::pair<std::string, std::string>>;

class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // Starts `path` with `args`; with `stamp`, the moment of the exec is
    // passed as --t0=NANOSECONDS (CLOCK_MONOTONIC) for the probe.
    bool Start(const std::string& path, const std::vector<std::string>& args, const Env& env,
               bool stamp) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            return false;
        }
        // Everything the child needs is made before the fork, so that the
        // moment stamped is right before the exec.
        std::vector<std::string> words{path};
        words.insert(words.end(), args.begin(), args.end());
        char stampWord[64] = "--t0=0";
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        if (stamp) {
            argv.push_back(stampWord);
        }
        argv.push_back(nullptr);

        startedAt_ = Mono();
        const pid_t pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            const int log = open(g_log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (log >= 0) {
                dup2(log, STDERR_FILENO);
            }
            for (const auto& [name, value] : env) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            if (stamp) {
                std::snprintf(stampWord, sizeof stampWord, "--t0=%lld", Mono());
            }
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        pid_ = pid;
        Track(pid);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        return true;
    }

    pid_t Pid() const { return pid_; }
    long long StartedAt() const { return startedAt_; }

    bool Send(const std::string& line) {
        const std::string out = line + "\n";
        return in_ >= 0 && write(in_, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    }

    // The next line the child prints, or nothing after `seconds`.
    std::optional<std::string> ReadLine(double seconds) {
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const long long left = deadline - Mono();
            if (left <= 0 || out_ < 0) {
                return std::nullopt;
            }
            pollfd fd{out_, POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left / 1'000'000 + 1));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The next line that starts with `verb`, skipping others.
    std::optional<std::map<std::string, std::string>> Expect(const std::string& verb,
                                                             double seconds) {
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        for (;;) {
            const double left = static_cast<double>(deadline - Mono()) / 1e9;
            const std::optional<std::string> line = ReadLine(std::max(left, 0.0));
            if (!line) {
                return std::nullopt;
            }
            auto fields = Fields(*line);
            if (fields[""] == verb) {
                return fields;
            }
        }
    }

    // Waits for the child to end; ends it after `seconds`. Its exit code, or -1.
    int Finish(double seconds) {
        if (pid_ <= 0) {
            return -1;
        }
        const long long deadline = Mono() + static_cast<long long>(seconds * 1e9);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Mono() > deadline) {
                Kill();
                return -1;
            }
            Sleep(0.01);
        }
        Untrack(pid_);
        pid_ = -1;
        Close();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Asks the probe to end the program, and waits for it.
    int Quit() {
        Send("quit");
        return Finish(10);
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            Untrack(pid_);
            pid_ = -1;
        }
        Close();
    }

  private:
    void Close() {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    long long startedAt_ = 0;
    std::string buffer_;
};

// A process that keeps one core busy until it is ended.
class BusyCore {
  public:
    BusyCore() {
        pid_ = fork();
        if (pid_ == 0) {
            volatile unsigned long spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }
        if (pid_ > 0) {
            Track(pid_);
        }
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;
    ~BusyCore() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            Untrack(pid_);
        }
    }

  private:
    pid_t pid_ = -1;
};

// The virtual X server on which the windows are shown.
class VirtualScreen {
  public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        const std::string fd = std::to_string(fds[1]);
        const std::string size =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int log = open(g_log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (log >= 0) {
                dup2(log, STDOUT_FILENO);
                dup2(log, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(),
                   "-nolisten", "tcp", "-br", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        Track(pid_);
        std::string number;
        pollfd poller{fds[0], POLLIN, 0};
        while (poll(&poller, 1, 20'000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        g_display = ":" + number;
        return true;
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            Untrack(pid_);
        }
    }

  private:
    pid_t pid_ = -1;
};

Env OnScreen() {
    return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", g_display}};
}

Env Offscreen() {
    return {{"QT_QPA_PLATFORM", "offscreen"}};
}

// ---- The runs ----

struct Program {
    std::string name;
    std::string path;
};

struct StartupRun {
    bool ok = false;
    double startupMs = 0;  // process start to first paint
    double cpuMs = 0;      // CPU time used by then
};

struct IdleRun {
    bool ok = false;
    double rssMiB = 0;  // peak resident set, the window shown for 11 s
    double idleMsPerS = 0;
    double paints = 0;
    double timers = 0;
};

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

double PeakRssMiB(pid_t pid) {
    const std::string hwm = FieldOf(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
    return std::strtod(hwm.c_str(), nullptr) / 1024.0;  // kB
}

void Fail(const Program& program, const char* what) {
    std::fprintf(stderr, "  %s: %s failed (see %s)\n", program.name.c_str(), what, g_log.c_str());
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
    run.rssMiB = PeakRssMiB(child.Pid());
    run.idleMsPerS = static_cast<double>(cpu1 - cpu0) / static_cast<double>(wall1 - wall0) * 1000.0;
    run.paints = Number(*idle, "paints");
    run.timers = Number(*idle, "timers");
    run.ok = child.Quit() == 0;
    return run;
}

TickRun MeasureTicks(const Program& program) {
    TickRun run;
    Child child;
    if (!child.Start(program.path, {}, Offscreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    child.Send("ticks " + std::to_string(kTicks));
    const auto ticks = child.Expect("ticks", 600);
    if (!ticks || ticks->count("error")) {
        Fail(program, "ticks");
        return run;
    }
    const double n = Number(*ticks, "n");
    run.cpuMs = Number(*ticks, "cpu_ns") / n / 1e6;
    run.paintedArea = Number(*ticks, "painted") / n;
    run.allowedArea = Number(*ticks, "allowed") / n;
    run.outsideTicks = Number(*ticks, "outside_ticks");
    run.unpaintedTicks = Number(*ticks, "unpainted_ticks");
    run.firstOutside = ticks->count("first_outside") ? ticks->at("first_outside") : "";
    run.ok = child.Quit() == 0;
    return run;
}

PaceRun MeasurePace(const Program& program, bool loaded) {
    PaceRun run;
    Child child;
    if (!child.Start(program.path, {}, OnScreen(), true) || !child.Expect("paint", 30)) {
        Fail(program, "start");
        return run;
    }
    Sleep(0.3);
    std::optional<BusyCore> busy;
    if (loaded) {
        busy.emplace();
    }
    child.Send("pace " + std::to_string(kPaceTicks));
    const auto pace = child.Expect("pace", kPaceSeconds * 2 + 10);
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

// ---- What the table says about the machine and the files ----

std::string MachineLine() {
    const std::string cpuinfo = ReadFile("/proc/cpuinfo");
    const std::string model = FieldOf(cpuinfo, "model name");
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const double memGiB =
        std::strtod(FieldOf(ReadFile("/proc/meminfo"), "MemTotal").c_str(), nullptr) / 1048576.0;
    const std::string os = FieldOf(ReadFile("/etc/os-release"), "PRETTY_NAME", '=');
    utsname un{};
    uname(&un);
    char line[512];
    std::snprintf(line, sizeof line, "%s, %ld cores, %.0f GiB; %s, Linux %s; Qt %s", model.c_str(),
                  cores, memGiB, os.c_str(), un.release, qVersion());
    return line;
}

std::string LoadAverage() {
    std::istringstream in(ReadFile("/proc/loadavg"));
    std::string one;
    std::string five;
    in >> one >> five;
    return one + " / " + five;
}

struct Assets {
    long long stored = 0;
    long long plain = 0;
    int files = 0;
};

// The assets embedded in the program, as stored in it and unpacked.
Assets EmbeddedAssets() {
    Assets assets;
    QDirIterator it(QStringLiteral(":/kenmei"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QResource resource(it.next());
        assets.stored += resource.size();
        assets.plain += resource.uncompressedSize();
        ++assets.files;
    }
    return assets;
}

// ---- The table ----

struct Row {
    std::string figure, kenmei, baseline, ratio, goal, met;
};

std::string Met(bool met) {
    return met ? "**met**" : "**missed**";
}

std::string Ratio(double a, double b, const char* format = "%.2f") {
    return b > 0 ? Format(format, a / b) : "–";
}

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

void Progress(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Progress(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const long long began = Mono();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, EndChildrenAndExit);
    std::signal(SIGTERM, EndChildrenAndExit);

    const Program kenmei{"kenmei", KENMEI_BENCH_APP};
    const Program baseline{"baseline", KENMEI_BENCH_BASELINE};
    const std::string shipped = KENMEI_BENCH_SHIPPED;
    const std::string watcher = KENMEI_BENCH_WATCH;
    {
        std::string self = argc > 0 ? argv[0] : "kenmei_bench";
        const std::size_t slash = self.rfind('/');
        g_log =
            (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/bench.log";
        std::remove(g_log.c_str());
    }

    const std::string machine = MachineLine();
    const std::string loadBefore = LoadAverage();
    VirtualScreen screen;
    if (!screen.Start()) {
        std::fprintf(stderr, "kenmei_bench: the virtual X server (Xvfb) did not start\n");
        return 1;
    }
    Progress("Benchmarks on %s (display %s); programs' messages in %s\n", machine.c_str(),
             g_display.c_str(), g_log.c_str());

    // Once: the start-up figure checked against a watcher outside the program.
    Progress("start-up, checked once on screen ...\n");
    const CheckRun checkK = CheckStartup(kenmei, watcher);
    const CheckRun checkB = CheckStartup(baseline, watcher);

    std::vector<StartupRun> startK, startB;
    for (int i = 0; i < kStartupRuns; ++i) {
        Progress("\rstart-up %d/%d ...", i + 1, kStartupRuns);
        startK.push_back(MeasureStartup(kenmei));
        startB.push_back(MeasureStartup(baseline));
    }
    Progress(" done\n");

    if (argc > 1 && std::string(argv[1]) == "--startup-only") {
        // A quick look at the start-up figure alone, while working on it.
        std::vector<double> k, b, kc, bc;
        for (std::size_t i = 0; i < startK.size(); ++i) {
            kc.push_back(startK[i].cpuMs);
            bc.push_back(startB[i].cpuMs);
            k.push_back(startK[i].startupMs);
            b.push_back(startB[i].startupMs);
        }
        std::printf("start-up median: kenmei %.1f ms, baseline %.1f ms, ratio %.2f; CPU %.1f / %.1f ms\n",
                    Median(k), Median(b), Median(k) / Median(b), Median(kc), Median(bc));
        return 0;
    }

    std::vector<IdleRun> idleRunsK, idleRunsB;
    for (int i = 0; i < kRuns; ++i) {
        Progress("memory and idle %d/%d ...", i + 1, kRuns);
        idleRunsK.push_back(MeasureIdle(kenmei));
        idleRunsB.push_back(MeasureIdle(baseline));
        Progress(" %.1f MiB / %.1f MiB\n", idleRunsK.back().rssMiB, idleRunsB.back().rssMiB);
    }

    std::vector<TickRun> tickK, tickB;
    for (int i = 0; i < kRuns; ++i) {
        Progress("cost per tick %d/%d ...", i + 1, kRuns);
        tickK.push_back(MeasureTicks(kenmei));
        tickB.push_back(MeasureTicks(baseline));
        Progress(" %.3f ms / %.3f ms\n", tickK.back().cpuMs, tickB.back().cpuMs);
    }

    std::vector<PaceRun> paceK, paceB, busyK, busyB;
    for (int i = 0; i < kRuns; ++i) {
        Progress("pacing %d/%d ...", i + 1, kRuns);
        paceK.push_back(MeasurePace(kenmei, false));
        paceB.push_back(MeasurePace(baseline, false));
        busyK.push_back(MeasurePace(kenmei, true));
        busyB.push_back(MeasurePace(baseline, true));
        Progress(" %.4f s / %.4f s, other core busy %.4f s / %.4f s\n", paceK.back().seconds,
                 paceB.back().seconds, busyK.back().seconds, busyB.back().seconds);
    }

    // ---- Medians and goals ----
    std::vector<Row> rows;

    const double startupK = Median(Collect(startK, [](auto& r) { return r.startupMs; }));
    const double startupB = Median(Collect(startB, [](auto& r) { return r.startupMs; }));
    rows.push_back({"start-up: process start to first paint", Format("%.1f ms", startupK),
                    Format("%.1f ms", startupB), Ratio(startupK, startupB), "≤ 1.3 × baseline",
                    Met(startupK <= kStartupRatioGoal * startupB)});
    const double startCpuK = Median(Collect(startK, [](auto& r) { return r.cpuMs; }));
    const double startCpuB = Median(Collect(startB, [](auto& r) { return r.cpuMs; }));
    rows.push_back({"start-up: CPU time used by the first paint", Format("%.1f ms", startCpuK),
                    Format("%.1f ms", startCpuB), Ratio(startCpuK, startCpuB), "–", "–"});

    const bool checkOk = checkK.ok && checkB.ok && Agrees(checkK) && Agrees(checkB);
    auto checkCell = [](const CheckRun& c) {
        return c.ok ? Format("%.1f ms", c.seenMs) + Format(" (recorded %.1f)", c.recordedMs)
                    : std::string("failed");
    };
    rows.push_back({"start-up, once, seen on screen from outside", checkCell(checkK),
                    checkCell(checkB), "", "seen 0 to 25 ms after recorded", Met(checkOk)});

    const double rssK = Median(Collect(idleRunsK, [](auto& r) { return r.rssMiB; }));
    const double rssB = Median(Collect(idleRunsB, [](auto& r) { return r.rssMiB; }));
    rows.push_back({"peak resident set after first paint", Format("%.1f MiB", rssK),
                    Format("%.1f MiB", rssB), Format("%+.1f MiB", rssK - rssB),
                    "≤ baseline + 8 MiB", Met(rssK - rssB <= kMemoryExtraGoalMiB)});

    const double idleK = Median(Collect(idleRunsK, [](auto& r) { return r.idleMsPerS; }));
    const double idleB = Median(Collect(idleRunsB, [](auto& r) { return r.idleMsPerS; }));
    const double timersK = Max(Collect(idleRunsK, [](auto& r) { return r.timers; }));
    const double timersB = Max(Collect(idleRunsB, [](auto& r) { return r.timers; }));
    const double paintsK = Max(Collect(idleRunsK, [](auto& r) { return r.paints; }));
    const double paintsB = Max(Collect(idleRunsB, [](auto& r) { return r.paints; }));
    rows.push_back({"idle CPU over 10 s, window shown", Format("%.3f ms/s", idleK),
                    Format("%.3f ms/s", idleB), Ratio(idleK, idleB), "< 1 ms/s",
                    Met(idleK < kIdleGoalMsPerS)});
    rows.push_back({"idle timer events / paint events, most in a run",
                    Format("%.0f", timersK) + Format(" / %.0f", paintsK),
                    Format("%.0f", timersB) + Format(" / %.0f", paintsB), "", "none",
                    Met(timersK == 0 && paintsK == 0)});

    const double tickCpuK = Median(Collect(tickK, [](auto& r) { return r.cpuMs; }));
    const double tickCpuB = Median(Collect(tickB, [](auto& r) { return r.cpuMs; }));
    rows.push_back({"CPU per tick, 10,000 ticks, offscreen", Format("%.3f ms", tickCpuK),
                    Format("%.3f ms", tickCpuB), Ratio(tickCpuK, tickCpuB), "< 0.5 ms",
                    Met(tickCpuK < kTickGoalMs)});
    const double areaK = Median(Collect(tickK, [](auto& r) { return r.paintedArea; }));
    const double areaB = Median(Collect(tickB, [](auto& r) { return r.paintedArea; }));
    const double allowedK = Median(Collect(tickK, [](auto& r) { return r.allowedArea; }));
    const double outsideK = Max(Collect(tickK, [](auto& r) { return r.outsideTicks; }));
    const double unpaintedK = Max(Collect(tickK, [](auto& r) { return r.unpaintedTicks; }));
    rows.push_back(
        {"area repainted per tick",
         Grouped(std::llround(areaK)) + " px (allowed " + Grouped(std::llround(allowedK)) + ")",
         Grouped(std::llround(areaB)) + " px", Ratio(areaK, areaB),
         "view's old and new rectangles + LabelLimit only",
         Met(tickK.size() == static_cast<std::size_t>(kRuns) && outsideK == 0 && unpaintedK == 0 &&
             std::all_of(tickK.begin(), tickK.end(), [](auto& r) { return r.ok; }))});

    auto paceRow = [&](const char* figure, const std::vector<PaceRun>& a,
                       const std::vector<PaceRun>& b) {
        const std::vector<double> sa = Collect(a, [](auto& r) { return r.seconds; });
        const std::vector<double> sb = Collect(b, [](auto& r) { return r.seconds; });
        const double ma = Median(sa);
        const double mb = Median(sb);
        const bool met = std::abs(ma - kPaceSeconds) <= kPaceSeconds * kPaceTolerance;
        rows.push_back({figure, Format("%.4f s", ma), Format("%.4f s", mb), Ratio(ma, mb, "%.4f"),
                        "10.000 s ± 0.3 %", Met(met)});
    };
    paceRow("100 real ticks, other core idle", paceK, paceB);
    paceRow("100 real ticks, other core busy", busyK, busyB);

    const long long fileK = FileSize(shipped);
    const long long fileB = FileSize(baseline.path);
    rows.push_back({"program file (shipped `kenmei`)", Grouped(fileK / 1024) + " KiB",
                    Grouped(fileB / 1024) + " KiB",
                    Ratio(static_cast<double>(fileK), static_cast<double>(fileB)), "–", "–"});
    const Assets assets = EmbeddedAssets();
    rows.push_back(
        {"embedded assets (" + std::to_string(assets.files) + " files, as stored)",
         Grouped(assets.stored / 1024) + " KiB (" + Grouped(assets.plain / 1024) + " KiB unpacked)",
         "0 KiB", "", "–", "–"});

    // ---- Print ----
    std::printf("\nMachine: %s\n", machine.c_str());
    std::printf("Load average (1 / 5 min) before: %s, after: %s\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf(
        "Medians of %d runs each (start-up: %d), kenmei and baseline alternating; %d s "
        "in all.\n\n",
        kRuns, kStartupRuns, static_cast<int>((Mono() - began) / 1'000'000'000));
    std::printf("| figure | kenmei | baseline | kenmei vs baseline | goal | |\n");
    std::printf("|---|--:|--:|--:|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.kenmei.c_str(),
                    row.baseline.c_str(), row.ratio.c_str(), row.goal.c_str(), row.met.c_str());
    }

    // The spread of every figure, for a second look.
    std::printf("\nRanges (min – max over the runs), kenmei | baseline:\n");
    auto range = [](const std::vector<double>& v, const char* format) {
        return Format(format, Min(v)) + " – " + Format(format, Max(v));
    };
    auto line = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b,
                    const char* format) {
        std::printf("  %-28s %s | %s\n", what, range(a, format).c_str(), range(b, format).c_str());
    };
    line("start-up (ms)", Collect(startK, [](auto& r) { return r.startupMs; }),
         Collect(startB, [](auto& r) { return r.startupMs; }), "%.1f");
    line("start-up CPU time (ms)", Collect(startK, [](auto& r) { return r.cpuMs; }),
         Collect(startB, [](auto& r) { return r.cpuMs; }), "%.1f");
    line("peak RSS (MiB)", Collect(idleRunsK, [](auto& r) { return r.rssMiB; }),
         Collect(idleRunsB, [](auto& r) { return r.rssMiB; }), "%.1f");
    line("idle CPU (ms/s)", Collect(idleRunsK, [](auto& r) { return r.idleMsPerS; }),
         Collect(idleRunsB, [](auto& r) { return r.idleMsPerS; }), "%.3f");
    line("CPU per tick (ms)", Collect(tickK, [](auto& r) { return r.cpuMs; }),
         Collect(tickB, [](auto& r) { return r.cpuMs; }), "%.3f");
    line("100 ticks, idle core (s)", Collect(paceK, [](auto& r) { return r.seconds; }),
         Collect(paceB, [](auto& r) { return r.seconds; }), "%.4f");
    line("100 ticks, busy core (s)", Collect(busyK, [](auto& r) { return r.seconds; }),
         Collect(busyB, [](auto& r) { return r.seconds; }), "%.4f");
    line("worst tick lateness (ms)", Collect(paceK, [](auto& r) { return r.lateMs; }),
         Collect(paceB, [](auto& r) { return r.lateMs; }), "%.2f");
    if (outsideK > 0) {
        for (const TickRun& r : tickK) {
            if (r.outsideTicks > 0) {
                std::printf(
                    "  ticks that repainted beyond the view and LabelLimit: %.0f of %d, "
                    "first at %s\n",
                    r.outsideTicks, kTicks, r.firstOutside.c_str());
                break;
            }
        }
    }
    return 0;
}
