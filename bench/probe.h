#pragma once

#include <QObject>
#include <QRegion>
#include <QWidget>
#include <functional>

// The measuring probe that the benchmark builds of the programs carry: the
// build of Kenmei made for the benchmarks (kenmei_benchapp) and the baseline
// window. The shipped program has none of it.
//
// The probe takes its orders from the benchmark driver, one line at a time on
// standard input, and answers on standard output:
//
//   (unasked)  paint ns=N at=T cpu_ns=C   first paint of the window, N ns after
//                                  the process start given by --t0=T0
//                                  (CLOCK_MONOTONIC), with C ns of CPU time used;
//                                  under callgrind its counts are dumped then
//   mark       marked              starts counting for an idle period
//   report     idle cpu_ns=C wall_ns=W paints=P timers=T updates=U
//   pace N [M] paced n=M          the Mth (default the first) of N real timer
//                                  ticks has come
//              pace ns=W late_ns=L   the Nth: wall time from the timer's start,
//                                  worst lateness
//   ticks N    ticks cpu_ns=C ... N ticks delivered by hand, each followed by
//                                  the repaint it causes
//   games N    played n=G rss_kb=R   after each of N whole games played by
//                                  hand (Kenmei only), the resident set then
//   quit                           ends the program
//
// Reading standard input costs nothing while no order comes: the probe starts
// no timer of its own.
namespace kenmei::bench {

struct Subject {
    // The top-level window.
    QWidget* window = nullptr;
    // The object whose timer events are the ticks, and its running timer's id.
    QObject* ticker = nullptr;
    std::function<int()> tickerId;
    // Starts the 100 ms ticks (the start button, or the baseline's countdown).
    std::function<void()> startTicking;
    // Run before each tick delivered by hand, outside the measurement: keeps
    // the ticks coming (a question that is about to time out is answered).
    std::function<void()> keepTicking;
    // The part of the window that a tick is allowed to repaint, in window
    // coordinates, as it stands now; a tick may repaint what it was before
    // the tick and what it is after.
    std::function<QRegion()> changing;
    // Plays `count` whole games, calling `played` with the number of each game
    // once it has ended. Kenmei only; empty for the other programs.
    std::function<void(int count, const std::function<void(int game)>& played)> playGames;
};

// Installs the probe for `subject`, reading the command line of the
// benchmark build (--t0=NANOSECONDS). Call before the window is shown.
void AttachProbe(const Subject& subject, int argc, char** argv);

// The rectangle of `widget` in the coordinates of `window`.
QRegion RegionIn(const QWidget* widget, const QWidget* window);

}  // namespace kenmei::bench
