// The keyboard and focus rules on a bare window: two buttons and a choice
// list, nothing of the quiz.

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "ui/focus.h"
#include "ui/radiogroup.h"
#include "windowfixture.h"

namespace {

// Builds a real window with two buttons and a four-item choice list, hands them to FocusRules, and
// drives it with simulated key presses. A test calls Key, which types into whatever holds the
// focus, and then reads the outcome through Focused, the application's focus widget or click
// spies. The tests know controls by object name, so quit and begin get one, and the list's choices
// answer to Choice0 to Choice3. The constructor ends with the window itself focused, shown and
// activated, so each test starts with no control selected.
struct BareWindow {
    QWidget window;
    QPushButton* quit = new QPushButton(QStringLiteral("&X"), &window);
    QPushButton* begin = new QPushButton(QStringLiteral("&B"), &window);
    kenmei::TRadioGroup* list = new kenmei::TRadioGroup(&window, QStringLiteral("list"), {});
    // Declared last, so it is destroyed first, while the controls it was given still exist; those
    // are children of the window, which deletes them.
    std::unique_ptr<kenmei::FocusRules> rules;

    BareWindow() {
        quit->setObjectName(QStringLiteral("quit"));
        begin->setObjectName(QStringLiteral("begin"));
        begin->move(100, 0);
        list->setGeometry(0, 40, 400, 200);
        list->SetColumns(2);
        list->SetItems(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        // Marks a choice that is neither first nor last, so a test can tell entering the list at
        // the marked choice from entering at either end.
        list->SetItemIndex(2);
        // A button's default focus policy comes from the style; setting it makes both reachable by
        // Tab and by click on every platform.
        for (QWidget* control : {static_cast<QWidget*>(quit), static_cast<QWidget*>(begin)}) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
        rules = std::make_unique<kenmei::FocusRules>(&window, quit, begin, list);
        // Before the window is shown this only records the wish; the focus arrives when the window
        // becomes active.
        window.setFocus(Qt::OtherFocusReason);
        window.show();
        ActivateNow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // With no focus widget in the application, the key goes to the window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key, mods);
    }

    // Asks the window, not the application, so the answer holds even while the window is inactive.
    // It is empty when nothing has the focus and also when the unnamed window has it.
    QString Focused() const {
        QWidget* focus = window.focusWidget();
        return focus ? focus->objectName() : QString();
    }
};

}  // namespace

class TestFocus : public QObject {
    Q_OBJECT

  private slots:
    // Keys typed from the window itself holding the focus: t Tab, T Shift+Tab,
    // b Backtab, c Ctrl+Tab, > Right, < Left, v Down, ^ Up; - the start button
    // disabled first. Where the focus ends.
    void keysMoveTheFocus_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Tab") << "t"
                             << "quit";
        QTest::newRow("Tab twice") << "tt"
                                   << "begin";
        QTest::newRow("Tab to the marked choice") << "ttt"
                                                  << "Choice2";
        QTest::newRow("Tab round") << "tttt"
                                   << "quit";
        QTest::newRow("Shift+Tab") << "T"
                                   << "Choice2";
        QTest::newRow("Backtab") << "b"
                                 << "Choice2";
        // The list is a single tab stop: the second step back leaves Choice2 for begin, not for
        // Choice1.
        QTest::newRow("Backtab twice") << "bb"
                                       << "begin";
        QTest::newRow("Ctrl+Tab is not Tab") << "tc"
                                             << "quit";
        QTest::newRow("arrows among the buttons") << "t>"
                                                  << "begin";
        // Right goes from quit to begin, the first Left returns to quit, and the second wraps
        // round to begin.
        QTest::newRow("arrows among the buttons, round") << "t><<"
                                                         << "begin";
        QTest::newRow("arrows among the choices") << "Tv"
                                                  << "Choice3";
        QTest::newRow("arrows among the choices, round") << "Tvv"
                                                         << "Choice0";
        // From the marked Choice2 up through Choice1 and Choice0, then round to Choice3.
        QTest::newRow("arrows among the choices, back") << "T^^^"
                                                        << "Choice3";
        QTest::newRow("a disabled button is left out") << "-tt"
                                                       << "Choice2";
        // With begin disabled, quit is the only button left, so Right stays on it.
        QTest::newRow("and by the arrows") << "-t>"
                                           << "quit";
    }
    void keysMoveTheFocus() {
        QFETCH(QString, keys);
        QFETCH(QString, focused);
        // A new window for each row, so no focus or disabled button carries over.
        BareWindow w;
        for (const QChar k : keys) {
            switch (k.toLatin1()) {
                case 't':
                    w.Key(Qt::Key_Tab);
                    break;
                case 'T':
                    w.Key(Qt::Key_Tab, Qt::ShiftModifier);
                    break;
                case 'b':
                    w.Key(Qt::Key_Backtab);
                    break;
                case 'c':
                    w.Key(Qt::Key_Tab, Qt::ControlModifier);
                    break;
                case '>':
                    w.Key(Qt::Key_Right);
                    break;
                case '<':
                    w.Key(Qt::Key_Left);
                    break;
                case 'v':
                    w.Key(Qt::Key_Down);
                    break;
                case '^':
                    w.Key(Qt::Key_Up);
                    break;
                case '-':
                    w.rules->SetEnabled(w.begin, false);
                    break;
                default:
                    QFAIL("unknown key");
            }
        }
        QCOMPARE(w.Focused(), focused);
    }

    // B and X press their buttons, alone or with Alt, whatever holds the
    // focus; Enter presses the focused button; a disabled button stays still.
    void keysPressTheButtons() {
        BareWindow w;
        QSignalSpy quit(w.quit, &QPushButton::clicked);
        QSignalSpy begin(w.begin, &QPushButton::clicked);
        w.Key(Qt::Key_B);
        w.Key(Qt::Key_X, Qt::AltModifier);
        QCOMPARE(begin.size(), 1);
        QCOMPARE(quit.size(), 1);
        // Tab lands on quit only if the two letter presses left neither button focused, so the
        // Return below also checks that.
        w.Key(Qt::Key_Tab);
        w.Key(Qt::Key_Return);
        QCOMPARE(quit.size(), 2);
        w.rules->SetEnabled(w.begin, false);
        w.Key(Qt::Key_B);
        QCOMPARE(begin.size(), 1);
    }

    // A disabled control gives the focus to the window itself; when a box
    // closes, a control that holds the focus keeps it, and with none the first
    // tab stop gets it.
    void focusWhenTheWindowComesBack() {
        BareWindow w;
        w.begin->setFocus();
        w.rules->SetEnabled(w.begin, false);
        // Compared by pointer because Focused gives an empty name for the window and for no focus
        // alike. Qt on its own would pass the focus on to the next control.
        QCOMPARE(QApplication::focusWidget(), &w.window);
        w.rules->BoxClosed();
        QCOMPARE(w.Focused(), QStringLiteral("quit"));
        // Choice3 is neither the first tab stop nor the choice marked at the start, so staying
        // there shows that the focus was left alone.
        w.list->Choice(3)->setFocus();
        w.rules->BoxClosed();
        QCOMPARE(w.Focused(), QStringLiteral("Choice3"));
    }
};

QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
