// Two thousand whole games in one window: nothing may pile up. Live objects
// and heap use are counted after the 100th game and again after the last.
#include <malloc.h>
#include <QPixmapCache>
#include <QTest>
#include <array>
#include <random>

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

Census Take(const kenmei::TFormMain& form) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QPixmapCache::clear();  // the style's pixmaps, flushed by a clock of its own
    Census c{};
    c.objects = CountObjects(qApp) + CountObjects(&form);
    c.widgets = QApplication::allWidgets().size();
    c.windows = QGuiApplication::allWindows().size();
#ifndef KENMEI_ASAN
    c.heapInUse = mallinfo2().uordblks;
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
        qInfo("heap in use: %zu bytes after game %d, %zu after game %d", first.heapInUse,
              kFirstCount, last.heapInUse, kGames);
        // The toolkit's caches (glyphs, fonts) still settle a little after the
        // 100th game, by some kilobytes. Anything the program left behind
        // once a game, or once a reveal box, would keep at least 32 bytes
        // each time: 50 to 60 kilobytes over these 1,900 games.
        const std::size_t bound = 16 * std::size_t(kGames - kFirstCount);
        QVERIFY2(last.heapInUse <= first.heapInUse + bound,
                 qPrintable(QStringLiteral("heap grew from %1 to %2 bytes")
                                .arg(first.heapInUse)
                                .arg(last.heapInUse)));
#endif
    }
};

int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
