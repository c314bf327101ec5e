// Two thousand whole games in one window: nothing may pile up. Live objects
// are counted after the 100th game and again after the last; the heap's
// floor is taken over the 25 games after the 100th and the last 25.
#include <malloc.h>
#include <unistd.h>
#include <QPixmapCache>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "gamestate.h"
#include "ui/application.h"
#include "windowfixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define KENMEI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KENMEI_ASAN 1
#endif
#endif

namespace {

constexpr std::uint32_t kSeed = 4711;
constexpr int kGames = 2000;
constexpr int kFirstCount = 100;
// The heap is counted every fourth game over this many games from the first
// count on, and over as many at the end; the least of each is its floor.
constexpr int kFloorGames = 100;

// Closes each reveal box from within its own loop, as soon as it is up.
class RevealCloser : public QObject {
  public:
    RevealCloser() { qApp->installEventFilter(this); }
    ~RevealCloser() override { qApp->removeEventFilter(this); }
    int closed = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QPointer<QMessageBox> guard(box);
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard) {
                        ++closed;
                        guard->defaultButton()->click();
                    }
                });
            }
        }
        return false;
    }
};

struct Census {
    qsizetype objects;  // QObjects under the application and the window
    qsizetype widgets;
    qsizetype windows;
    std::size_t heapInUse;
};

qsizetype CountObjects(const QObject* root) {
    return 1 + root->findChildren<QObject*>().size();
}

// Heap counts that say what the program holds. glibc's per-thread cache keeps
// up to seven freed blocks of each small size off its free lists, and mallinfo
// counts them as in use: which blocks sit there depends on what was freed last,
// and moved two counts of the same state apart by 10 to 110 kilobytes (Debian
// 12, Qt 6.4). The test runs with that cache off, the same on every release:
// it starts itself again with the tunable set.
void CountFreedBlocksAsFree(char** argv) {
#if defined(__GLIBC__) && !defined(KENMEI_ASAN)
    constexpr const char* kOff = "glibc.malloc.tcache_count=0";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kOff)) {
        return;
    }
    const std::string value = tunables && *tunables ? std::string(tunables) + ":" + kOff : kOff;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    qFatal("tst_soak: cannot start itself again with %s", kOff);
#else
    (void)argv;
#endif
}

Census Take(const kenmei::TFormMain& form) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QPixmapCache::clear();  // the style's pixmaps, flushed by a clock of its own
    Census c{};
    c.objects = CountObjects(qApp) + CountObjects(&form);
    c.widgets = QApplication::allWidgets().size();
    c.windows = QGuiApplication::allWindows().size();
#ifndef KENMEI_ASAN
    const struct mallinfo2 info = mallinfo2();
    c.heapInUse = info.uordblks + info.hblkhd;
#endif
    return c;
}

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenBoxes(); }

    void twoThousandGamesLeaveNothingBehind() {
        WindowFixture f;
        kenmei::TFormMain& form = *f.form;
        form.SeedDraws(kSeed);
        RevealCloser closer;
        std::mt19937 rng(kSeed);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };

        // A choice is pressed as the keyboard presses it; a mouse press would
        // also repaint the window at once, forty thousand times over.
        auto choose = [&](int index) { form.RadioGroupKenmei()->Choice(index)->click(); };

        std::array<bool, kenmei::kPrefectureEntries> revealed{};
        Census first{};
        // The heap's floor early and late: the toolkit keeps some of the
        // style's button pictures (Qt 6.4's Fusion, 7.2 to 7.7 kilobytes
        // each) alive at one count and not at the next, also after its pixmap
        // cache is cleared. What the program leaves behind is in every count
        // from then on and lifts the floor.
        std::size_t earlyFloor = SIZE_MAX;
        std::size_t lateFloor = SIZE_MAX;
        int right = 0;
        int wrong = 0;
        int timeOuts = 0;
        for (int game = 1; game <= kGames; ++game) {
            if (game % 2) {
                f.Key(Qt::Key_B);
            } else {
                f.ClickButton(form.ButtonBegin());
            }
            QVERIFY(form.Game().Playing());
            for (int q = 1; q <= 20; ++q) {
                const int kind = uniform(0, 99);
                const int code = form.Game().AnswerCode();
                // Before the first count every prefecture's reveal box has been
                // shown once, so that the font caches hold all its glyphs.
                const bool firstReveal = !revealed[code];
                revealed[code] = true;
                if (firstReveal) {
                    choose(0);
                    ++wrong;
                } else if (kind < 1) {
                    f.Ticks(300);
                    ++timeOuts;
                } else if (kind < 5) {
                    f.Ticks(uniform(0, 4));
                    choose(uniform(0, 1) ? 0 : code % 47 + 1);
                    ++wrong;
                } else {
                    f.Ticks(uniform(0, 4));
                    choose(code);
                    ++right;
                }
            }
            QVERIFY(!form.Game().Playing());
            QCOMPARE(int(form.Game().QuestionCount()), 20);
            if (game % 4 == 0) {
                QCoreApplication::processEvents();  // the window is painted now and then
            }
            if (game == kFirstCount) {
                first = Take(form);
            }
            if (game % 4 == 0 && game >= kFirstCount && game < kFirstCount + kFloorGames) {
                earlyFloor = std::min(earlyFloor, Take(form).heapInUse);
            } else if (game % 4 == 0 && game > kGames - kFloorGames) {
                lateFloor = std::min(lateFloor, Take(form).heapInUse);
            }
        }
        const Census last = Take(form);
        QCOMPARE(closer.closed, wrong + timeOuts);
        qInfo(
            "%d games: %d right, %d wrong, %d timed out; %lld objects, %lld widgets, %lld windows",
            kGames, right, wrong, timeOuts, static_cast<long long>(last.objects),
            static_cast<long long>(last.widgets), static_cast<long long>(last.windows));
        QCOMPARE(last.objects, first.objects);
        QCOMPARE(last.widgets, first.widgets);
        QCOMPARE(last.windows, first.windows);
#ifdef KENMEI_ASAN
        qInfo("heap use not measured: AddressSanitizer replaces malloc");
#else
        lateFloor = std::min(lateFloor, last.heapInUse);
        qInfo("heap in use: at least %zu bytes over games %d to %d, %zu over games %d to %d",
              earlyFloor, kFirstCount, kFirstCount + kFloorGames - 1, lateFloor,
              kGames - kFloorGames + 1, kGames);
        // Anything the program left behind once a game, or once a reveal box
        // (about one a game), would keep at least 32 bytes each time (a block
        // of 48): 86 kilobytes over the 1,800 games between the two floors.
        // Allowed: 4 bytes a game, and four of the toolkit's steps. A plain Qt
        // 6.4 program that shows and closes a box 4,000 times keeps about a
        // byte a box. Qt 6.4 also keeps the style's button pictures two at a
        // time (13.6 to 14.6 kilobytes a step) now and then for good, and
        // more often on a loaded machine: the floor rose by 0 to 4 such steps
        // over these games in 18 runs on Debian 12 (fresh, and with many
        // packages; six at a time), and by at most 4 over 8,000 games.
        constexpr std::size_t kToolkitSteps = 4 * 14'600;
        const std::size_t bound =
            4 * std::size_t(kGames - kFloorGames - kFirstCount) + kToolkitSteps;
        QVERIFY2(lateFloor <= earlyFloor + bound,
                 qPrintable(QStringLiteral("the heap's floor rose from %1 to %2 bytes")
                                .arg(earlyFloor)
                                .arg(lateFloor)));
#endif
    }
};

int main(int argc, char** argv) {
    CountFreedBlocksAsFree(argv);
    kenmei::TApplication app(argc, argv);
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
