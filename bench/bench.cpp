// The benchmark driver behind `make bench`. It runs the benchmark build of
// Kenmei (kenmei_benchapp: the program's own libraries with the probe of
// probe.h) against the bare window (kenmei_baseline) and, for the cost of a
// tick on screen, the moving-image peer (kenmei_peer), alternately, and
// prints one table of medians with each goal marked as met or not.
//
// The figures come in families, each in a file of its own: start-up
// (startup.cpp), memory and idle (memory.cpp), ticks and pacing (ticks.cpp)
// and on-screen play (onscreen.cpp). Round 0 of every family runs first, then
// round 1, and so on. Most figures are taken on a virtual X server that the
// driver starts and stops itself; the table says which are offscreen.
//
//   kenmei_bench [FAMILY...]   only the families named (startup, memory,
//                              ticks, onscreen); all of them by default
//
// Output of the programs on standard error goes to bench.log beside the driver.

#include <sys/utsname.h>
#include <unistd.h>
#include <QDirIterator>
#include <QResource>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/children.h"
#include "bench/driver.h"

namespace {

using namespace bench;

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

}  // namespace

int main(int argc, char** argv) {
    const long long began = Mono();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, EndChildrenAndExit);
    std::signal(SIGTERM, EndChildrenAndExit);

    const Programs programs{{"kenmei", KENMEI_BENCH_APP},
                            {"baseline", KENMEI_BENCH_BASELINE},
                            {"peer", KENMEI_BENCH_PEER},
                            KENMEI_BENCH_SHIPPED,
                            KENMEI_BENCH_WATCH};
    {
        std::string self = argc > 0 ? argv[0] : "kenmei_bench";
        const std::size_t slash = self.rfind('/');
        g_log =
            (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/bench.log";
        std::remove(g_log.c_str());
    }

    std::vector<std::unique_ptr<Family>> all;
    all.push_back(StartupFamily(programs));
    all.push_back(MemoryFamily(programs));
    all.push_back(TicksFamily(programs));
    all.push_back(OnScreenFamily(programs));
    std::vector<std::unique_ptr<Family>> families;
    for (auto& family : all) {
        const bool named = std::any_of(argv + 1, argv + argc,
                                       [&](const char* arg) { return family->Name() == arg; });
        if (argc <= 1 || named) {
            families.push_back(std::move(family));
        }
    }
    if (families.empty()) {
        std::fprintf(stderr, "usage: %s [startup] [memory] [ticks] [onscreen]\n", argv[0]);
        return 2;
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

    int rounds = 0;
    for (const auto& family : families) {
        rounds = std::max(rounds, family->Rounds());
    }
    for (int round = 0; round < rounds; ++round) {
        for (const auto& family : families) {
            if (round < family->Rounds()) {
                family->Round(round);
            }
        }
    }

    std::vector<Row> rows;
    std::vector<std::string> spread;
    for (const auto& family : families) {
        family->Report(rows, spread);
    }
    if (argc <= 1) {
        const long long fileK = FileSize(programs.shipped);
        const long long fileB = FileSize(programs.baseline.path);
        rows.push_back({"program file (shipped `kenmei`)", "–", Grouped(fileK / 1024) + " KiB",
                        Grouped(fileB / 1024) + " KiB",
                        Ratio(static_cast<double>(fileK), static_cast<double>(fileB)), "–", "–"});
        const Assets assets = EmbeddedAssets();
        rows.push_back({"embedded assets (" + std::to_string(assets.files) + " files, as stored)",
                        "–",
                        Grouped(assets.stored / 1024) + " KiB (" + Grouped(assets.plain / 1024) +
                            " KiB unpacked)",
                        "0 KiB", "", "–", "–"});
    }

    std::printf("\nMachine: %s\n", machine.c_str());
    std::printf("Load average (1 / 5 min) before: %s, after: %s\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf(
        "Medians, kenmei and the other program alternating; %d s in all. \"on screen\": the "
        "xcb platform on Xvfb; \"offscreen\": Qt's offscreen platform.\n\n",
        static_cast<int>((Mono() - began) / 1'000'000'000));
    std::printf("| figure | where | kenmei | baseline (or other) | kenmei vs other | goal | |\n");
    std::printf("|---|---|--:|--:|--:|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.where.c_str(),
                    row.kenmei.c_str(), row.other.c_str(), row.ratio.c_str(), row.goal.c_str(),
                    row.met.c_str());
    }
    std::printf("\nRanges (min – max over the runs), kenmei | other:\n");
    for (const std::string& line : spread) {
        std::printf("  %s\n", line.c_str());
    }
    return 0;
}
