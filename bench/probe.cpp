/*
 * Measures a Qt program from inside its own process, on orders read as lines from standard input.
 * An event filter on the application counts paints, timer events and update requests before their
 * receivers get them, while orders are queued by the reader and carried out from the event loop.
 * Ticks are either watched as the real timer delivers them or sent by hand; both ways pass through
 * the same filter, with separate state for pacing and for collecting painted regions. One order
 * clears the idle counters and a later one reads them.
 */
#include "bench/probe.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif
// Under callgrind the counts are dumped at the first paint and at the marks
// of "pace", so that each stretch can be read on its own.

namespace kenmei::bench {

namespace {

constexpr qint64 kTickNs = 100'000'000;  // both programs tick every 100 ms

qint64 Clock(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 Wall() {
    return Clock(CLOCK_MONOTONIC);
}

qint64 Cpu() {
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}

// The resident set of this process now.
qint64 ResidentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long long size = 0;
    long long resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    // statm counts pages: 2560 resident pages of 4096 bytes give 10240. A file that cannot be
    // opened or read gives 0.
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// The rectangles of a QRegion do not overlap, so the sum counts no pixel twice.
qint64 Area(const QRegion& region) {
    qint64 area = 0;
    for (const QRect& rect : region) {
        area += static_cast<qint64>(rect.width()) * rect.height();
    }
    return area;
}

std::string N(qint64 value) {
    return std::to_string(value);
}

// One line to the driver, written at once.
void Say(const std::string& line) {
    const std::string out = line + "\n";
    const char* at = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        // write may take only part of the line, so the loop goes on from where it stopped. An
        // interrupted call is repeated; other failures drop the rest of the line without a word.
        const ssize_t n = ::write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

class Probe : public QObject {
  public:
    // The application is the parent and so owns the probe; it must exist before the probe is made.
    Probe(const Subject& subject, qint64 t0) : QObject(qApp), subject_(subject), t0_(t0) {
        qApp->installEventFilter(this);
        input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input_, &QSocketNotifier::activated, this, [this] { Read(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                if (watched->isWidgetType()) {
                    Painted(static_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event));
                }
                break;
            case QEvent::Timer:
                // Counts timer events of the whole program, not only the ticks. The check below
                // compares the id as well, since one object can run several timers.
                ++timers_;
                if (watched == subject_.ticker &&
                    static_cast<QTimerEvent*>(event)->timerId() == subject_.tickerId()) {
                    Ticked();
                }
                break;
            case QEvent::UpdateRequest:
                ++updates_;
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void Painted(QWidget* widget, QPaintEvent* event) {
        if (widget->window() != subject_.window) {
            return;
        }
        ++paints_;
        if (collecting_) {
            const QRegion region =
                event->region().translated(widget->mapTo(subject_.window, QPoint(0, 0)));
            painted_ |= region;
            // Overlapping paints count again here but not in painted_: a parent and a child both
            // painting the same 10 x 10 area add 200 to the sum and 100 to the region.
            paintedSum_ += Area(region);
        }
        if (!firstPaint_) {
            // The whole window is painted and handed to the screen before
            // the event loop comes back to this.
            firstPaint_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const qint64 now = Wall();
                    // Nothing when the program does not run under callgrind.
                    CALLGRIND_DUMP_STATS_AT("first paint");
                    Say("paint ns=" + N(now - t0_) + " at=" + N(now) + " cpu_ns=" + N(Cpu()));
                },
                Qt::QueuedConnection);
        }
    }

    // Called from the filter, so before the ticker has handled the tick: the answers go out ahead
    // of the drawing this tick causes.
    void Ticked() {
        if (paceLeft_ <= 0) {
            return;
        }
        const qint64 now = Wall();
        ++paceCount_;
        // Lateness is taken against the grid from the start, not against the previous tick: the
        // third tick is due at 300 ms, and at 304 ms it is 4 ms late. An early tick changes
        // nothing, as the worst value starts at 0.
        paceLate_ = std::max(paceLate_, now - (paceStart_ + paceCount_ * kTickNs));
        if (paceCount_ == paceMark_) {
            CALLGRIND_DUMP_STATS_AT("pace mark");
            Say("paced n=" + N(paceCount_));
        }
        if (--paceLeft_ == 0) {
            CALLGRIND_DUMP_STATS_AT("pace end");
            Say("pace ns=" + N(now - paceStart_) + " late_ns=" + N(paceLate_));
        }
    }

    void Read() {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) {  // the driver is gone
            input_->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        if (n < 0) {
            return;
        }
        pending_.append(buffer, n);
        qsizetype end;
        // A read can end in mid-line: if it brings the line mark and then the letters rep, mark is
        // queued and rep waits in pending_ for its remainder.
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QByteArray line = pending_.left(end).trimmed();
            pending_.remove(0, end + 1);
            // Out of the notifier's activation: a command may run the event loop.
            QMetaObject::invokeMethod(
                this, [this, line] { Command(line); }, Qt::QueuedConnection);
        }
    }

    void Command(const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray& verb = words.value(0);
        // value() gives an empty word past the end, and toInt makes that 0, so pace, ticks or
        // games without a positive count falls through to the error answer.
        const int count = words.value(1).toInt();
        if (verb == "mark") {
            markCpu_ = Cpu();
            markWall_ = Wall();
            paints_ = timers_ = updates_ = 0;
            Say("marked");
        } else if (verb == "report") {
            const qint64 cpu = Cpu() - markCpu_;
            const qint64 wall = Wall() - markWall_;
            Say("idle cpu_ns=" + N(cpu) + " wall_ns=" + N(wall) + " paints=" + N(paints_) +
                " timers=" + N(timers_) + " updates=" + N(updates_));
        } else if (verb == "pace" && count > 0) {
            paceCount_ = 0;
            paceLate_ = 0;
            subject_.startTicking();
            // The timer is started last thing in startTicking.
            paceStart_ = Wall();
            paceLeft_ = count;
            // "pace 200 100" marks tick 100. A missing second number is 0 and becomes 1, and one
            // above the count becomes the count, so the mark falls within the ticks asked for.
            paceMark_ = std::clamp(words.value(2).toInt(), 1, count);
        } else if (verb == "ticks" && count > 0) {
            RunTicks(count);
        } else if (verb == "games" && count > 0 && subject_.playGames) {
            subject_.playGames(
                count, [](int game) { Say("played n=" + N(game) + " rss_kb=" + N(ResidentKb())); });
        } else if (verb == "quit") {
            QCoreApplication::quit();
        } else {
            Say("error unknown=" + line.toStdString());
        }
    }

    // `count` ticks delivered as the timer delivers them, each followed by the
    // repaint it causes. Only the tick and its repaint are timed; whatever
    // keeps the ticks coming is not. Timers are left out of the event
    // processing so that the running timer adds no ticks of its own.
    void RunTicks(int count) {
        constexpr auto kFlags = QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers;
        qint64 cpu = 0;
        qint64 wall = 0;
        qint64 paintedArea = 0;
        qint64 paintedSum = 0;
        qint64 allowedArea = 0;
        qint64 outsideArea = 0;
        int outsideTicks = 0;
        int unpaintedTicks = 0;
        QRect firstOutside;
        if (subject_.tickerId() == 0) {
            subject_.startTicking();
        }
        for (int i = 0; i < count; ++i) {
            subject_.keepTicking();
            QCoreApplication::processEvents(kFlags);
            const int id = subject_.tickerId();
            if (id == 0) {
                Say("ticks error=timer-off at=" + N(i));
                return;
            }
            const QRegion before = subject_.changing();
            painted_ = QRegion();
            paintedSum_ = 0;
            collecting_ = true;

            const qint64 cpu0 = Cpu();
            const qint64 wall0 = Wall();
            QTimerEvent tick(id);
            // sendEvent runs the handler at once, which is why the event can live on the stack;
            // the repaint it asks for comes in the processEvents after it.
            QCoreApplication::sendEvent(subject_.ticker, &tick);
            QCoreApplication::processEvents(kFlags);
            cpu += Cpu() - cpu0;
            wall += Wall() - wall0;

            collecting_ = false;
            // A 200 x 200 picture moved from x = 10 to x = 12 may repaint columns 10 to 211, which
            // is 202 x 200 = 40400 pixels; paint beyond that is outside.
            const QRegion allowed = before | subject_.changing();
            const QRegion outside = painted_ - allowed;
            paintedArea += Area(painted_);
            paintedSum += paintedSum_;
            allowedArea += Area(allowed);
            if (painted_.isEmpty()) {
                ++unpaintedTicks;
            }
            if (!outside.isEmpty()) {
                if (outsideTicks == 0) {
                    firstOutside = outside.boundingRect();
                }
                ++outsideTicks;
                outsideArea += Area(outside);
            }
        }
        // Areas and times are totals over the ticks, not averages. With nothing painted outside,
        // first_outside reads 0,0,0x0.
        Say("ticks n=" + N(count) + " cpu_ns=" + N(cpu) + " wall_ns=" + N(wall) +
            " painted=" + N(paintedArea) + " painted_sum=" + N(paintedSum) +
            " allowed=" + N(allowedArea) + " outside=" + N(outsideArea) +
            " outside_ticks=" + N(outsideTicks) + " unpainted_ticks=" + N(unpaintedTicks) +
            " first_outside=" + N(firstOutside.x()) + "," + N(firstOutside.y()) + "," +
            N(firstOutside.width()) + "x" + N(firstOutside.height()));
    }

    // A copy, but its pointers and callbacks still refer to the program's own objects, which have
    // to live as long as orders can come.
    Subject subject_;
    qint64 t0_;
    QSocketNotifier* input_ = nullptr;
    QByteArray pending_;

    bool firstPaint_ = false;
    qint64 paints_ = 0;
    qint64 timers_ = 0;
    qint64 updates_ = 0;
    qint64 markCpu_ = 0;
    qint64 markWall_ = 0;

    bool collecting_ = false;
    QRegion painted_;
    qint64 paintedSum_ = 0;

    // Ticks still to come for the pace order. At 0 Ticked returns at once, so ticks before or
    // after a pace leave its figures alone.
    int paceLeft_ = 0;
    int paceMark_ = 1;
    int paceCount_ = 0;
    qint64 paceStart_ = 0;
    qint64 paceLate_ = 0;
};

}  // namespace

void AttachProbe(const Subject& subject, int argc, char** argv) {
    qint64 t0 = 0;
    const std::string flag = "--t0=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0) {
            t0 = std::strtoll(arg.c_str() + flag.size(), nullptr, 10);
        }
    }
    if (t0 <= 0) {
        return;  // not started by the benchmark driver: no probe
    }
    new Probe(subject, t0);
}

// mapTo needs window to be an ancestor of widget. The full rectangle is given, even where
// something hides part of it.
QRegion RegionIn(const QWidget* widget, const QWidget* window) {
    return QRegion(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

}  // namespace kenmei::bench
