/*
 * Supplies the benchmark driver with its clock, statistics, parsing of text and /proc files, and
 * table formatting, and keeps the list of child processes to end on a signal. Missing figures
 * travel as NaN: Number, Median, Min and Max yield it, and Format turns it into a dash. Track and
 * Untrack fill and clear a fixed table, which EndChildrenAndExit walks when the driver is
 * interrupted.
 */
#include "bench/driver.h"

#include <sys/stat.h>
#include <QDir>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "bench/children.h"

namespace bench {

long long Mono() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void Sleep(double seconds) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    // A signal cuts nanosleep short and leaves the unslept time in ts, so each retry waits only
    // for the remainder.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Takes a copy, because sorting in place would disturb the caller's order of runs.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle pair: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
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
        // A comma precedes a digit when the digits left form whole groups of three: in 12345 that
        // is i = 2, with three left.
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
        // Only the first '=' splits, so a value may hold others; a word without one is dropped,
        // and a repeated key keeps its last value.
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos) {
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return fields;
}

// An absent key gives NaN, but text that does not parse as a number gives 0.
double Number(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::nan("") : std::strtod(found->second.c_str(), nullptr);
}

// Reads to the end of the stream instead of asking for the size, which /proc files report as 0. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The value of `key` in a file of "key: value" (or "key=value") lines,
// blanks around the separator left out.
std::string FieldOf(const std::string& text, const std::string& key, char separator) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(separator);
        if (at == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, at);
        // For an all-blank name the search returns npos, and npos + 1 wraps to 0, so the whole
        // name is erased.
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name == key) {
            std::string value = line.substr(at + 1);
            // Double quotes are trimmed along with blanks, since os-release may quote its values.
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
        // The first number in schedstat is the time spent on the CPU, in nanoseconds. A thread
        // that ends before its file is read adds 0.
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

namespace {

// Children still running, ended if the driver itself is stopped.
constexpr int kMaxChildren = 8;
// A slot of 0 is free. The signal handler reads this table too, hence volatile and a plain array.
volatile pid_t g_children[kMaxChildren] = {};

}  // namespace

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

// Runs as a signal handler, so it keeps to kill and _exit, which are async-signal-safe. The exit
// code follows the shell's custom: SIGINT (2) gives 130.
void EndChildrenAndExit(int signal) {
    for (auto& slot : g_children) {
        if (slot > 0) {
            kill(slot, SIGKILL);
        }
    }
    _exit(128 + signal);
}

// ---- The table ----

std::string Met(bool met) {
    return met ? "**met**" : "**missed**";
}

// The test b > 0 rejects NaN as well as zero; a NaN in a reaches Format and becomes a dash there.
std::string Ratio(double a, double b, const char* format) {
    return b > 0 ? Format(format, a / b) : "–";
}

// Goes to standard error, which keeps progress messages out of the table on standard output.
void Progress(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

std::string Range(const std::vector<double>& values, const char* format) {
    return Format(format, Min(values)) + " – " + Format(format, Max(values));
}

void Fail(const Program& program, const char* what) {
    std::fprintf(stderr, "  %s: %s failed (see %s)\n", program.name.c_str(), what, g_log.c_str());
}

}  // namespace bench
