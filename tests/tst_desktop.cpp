// What a desktop does around the window: message boxes closed in every way,
// the boxes' look, the desktop's palette, light or dark.
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "answers.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/focus.h"
#include "ui/framewatch.h"
#include "ui/messages.h"
#include "ui/platform.h"
#include "ui/title.h"
#include "ui/titlebar.h"
#include "windowfixture.h"

namespace {

// Closes the next message box that comes up in the given way, remembering
// what it looked like.
class OneWayCloser : public QObject {
  public:
    explicit OneWayCloser(QString way) : way_(std::move(way)) {}
    int closed = 0;
    QRect okRect, labelRect, boxRect;
    QRect framedBox;  // the box with its frame, on the screen, as it came up
    Qt::WindowFlags flags;
    qint64 iconKey = 0;

  private:
    void Close(QMessageBox* box) {
        QAbstractButton* ok = box->defaultButton();
        okRect = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        labelRect = label->contentsRect().translated(label->mapTo(box, QPoint(0, 0)));
        boxRect = box->rect();
        framedBox = box->frameGeometry();
        flags = box->windowFlags();
        iconKey = box->windowIcon().cacheKey();
        ++closed;
        if (way_ == QLatin1String("OK")) {
            ok->click();
        } else if (way_ == QLatin1String("Escape") || way_ == QLatin1String("Return") ||
                   way_ == QLatin1String("Space")) {
            const Qt::Key key = way_ == QLatin1String("Escape")   ? Qt::Key_Escape
                                : way_ == QLatin1String("Return") ? Qt::Key_Return
                                                                  : Qt::Key_Space;
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
        } else {
            box->close();  // the title bar's close box, Alt+F4
        }
    }
    QString way_;
    ModalBoxCloser closer_{[this](QMessageBox& box) { Close(&box); }};
};

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT

  private slots:
    // However the box is closed, and whatever the window system reports
    // afterwards (nothing, one activation however late, Qt's own, the same
    // one twice, a deactivation first, a deactivation and an activation in
    // answer to the program's own request), the clicked choice held the focus
    // as the box closed and the next question disabled the list: nothing
    // holds the focus, so Enter and Space do nothing, and Tab then finds the
    // quit button. After the player has used the window, a switch away and
    // back is real and gives the quit button the focus.
    void focusAfterABox_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<bool>("ruleApplied");
        for (const char* way : {"OK", "Escape", "Return", "Space", "close box"}) {
            QTest::addRow("%s, Qt's activation", way) << QString::fromLatin1(way) << "Q" << false;
        }
        QTest::newRow("no report") << "OK" << QString() << false;
        QTest::newRow("one late activation") << "OK"
                                             << "A" << false;
        QTest::newRow("the activation twice") << "OK"
                                              << "AA" << false;
        QTest::newRow("deactivation, then activation") << "OK"
                                                       << "DA" << false;
        QTest::newRow("activation, deactivation, activation") << "OK"
                                                              << "ADA" << false;
        QTest::newRow("used, then away and back") << "OK"
                                                  << "uDA" << true;
    }
    void focusAfterABox() {
        QFETCH(QString, way);
        QFETCH(QString, reports);
        QFETCH(bool, ruleApplied);
        WindowFixture f;
        f.form->SeedDraws(7);
        f.ClickButton(f.form->ButtonBegin());
        OneWayCloser closer(way);
        f.ClickChoice(WrongFor(f.form->Game().AnswerCode()));
        QCOMPARE(closer.closed, 1);
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        for (const QChar report : reports) {
            if (report == u'u') {
                // A click on the map: it changes no focus.
                QTest::mouseClick(f.form->ImageJapan(), Qt::LeftButton, {}, QPoint(5, 5));
            } else if (report == u'Q') {
                ActivateNow(f.form.get());
            } else {
                QEvent event(report == u'A' ? QEvent::WindowActivate : QEvent::WindowDeactivate);
                QCoreApplication::sendEvent(f.form.get(), &event);
            }
        }
        QCoreApplication::processEvents();
        if (ruleApplied) {
            QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
            return;
        }
        QVERIFY(QApplication::focusWidget() != f.form->ButtonClose());
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_Space);
        QVERIFY(f.form->isVisible());
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
    }

    // The rule's decisions, report by report: A activation, D deactivation,
    // B a box closed, U the window used. 1 where the rule is applied.
    void activationRule_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("applied");
        QTest::newRow("first showing") << "A"
                                       << "1";
        QTest::newRow("switch away and back") << "ADA"
                                              << "1-1";
        QTest::newRow("activation said twice") << "AA"
                                               << "10";
        QTest::newRow("box: late report") << "ABA"
                                          << "1-0";
        QTest::newRow("box: report after a deactivation") << "ABDA"
                                                          << "1--0";
        QTest::newRow("box: reports flapping") << "ABDADADA"
                                               << "1--0-0-0";
        QTest::newRow("box: report, used, then away and back") << "ABDAUDA"
                                                               << "1--0--1";
        QTest::newRow("box: used before the report") << "ADBUA"
                                                     << "1---1";
        QTest::newRow("box: report never, then away and back") << "ABDDA"
                                                               << "1---0";
    }
    void activationRule() {
        QFETCH(QString, events);
        QFETCH(QString, applied);
        kenmei::ActivationRule rule;
        QString got;
        for (const QChar e : events) {
            if (e == u'A') {
                got += rule.Activated() ? u'1' : u'0';
                continue;
            }
            if (e == u'D') {
                rule.Deactivated();
            } else if (e == u'B') {
                rule.BoxClosed();
            } else {
                rule.Used();
            }
            got += u'-';
        }
        QCOMPARE(got, applied);
    }

    // What each platform lets the program do, with Qt 6.4 (Debian 12) and
    // Qt 6.8 (Debian 13).
    void windowRules_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QVersionNumber>("toolkit");
        QTest::addColumn<bool>("places");
        QTest::addColumn<bool>("frameLate");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("drawsTitleBars");
        QTest::addColumn<bool>("reclaimsKeyboard");
        QTest::addColumn<bool>("boxesInside");
        const QVersionNumber qt64(6, 4, 2), qt68(6, 8, 2);
        QTest::newRow("X11") << "xcb" << qt64 << true << true << true << false << false << false;
        QTest::newRow("X11, Qt 6.8")
            << "xcb" << qt68 << true << true << true << false << false << false;
        QTest::newRow("Wayland") << "wayland" << qt64 << false << false << false << true << false
                                 << true;
        QTest::newRow("Wayland, EGL")
            << "wayland-egl" << qt64 << false << false << false << true << false << true;
        QTest::newRow("Wayland, Qt 6.8")
            << "wayland" << qt68 << false << false << false << true << true << false;
        QTest::newRow("Windows") << "windows" << qt64 << true << false << true << false << false
                                 << false;
        QTest::newRow("macOS") << "cocoa" << qt64 << true << false << true << false << false
                               << false;
        QTest::newRow("offscreen")
            << "offscreen" << qt64 << true << false << true << false << false << false;
    }
    void windowRules() {
        QFETCH(QString, platform);
        QFETCH(QVersionNumber, toolkit);
        QFETCH(bool, places);
        QFETCH(bool, frameLate);
        QFETCH(bool, asks);
        QFETCH(bool, drawsTitleBars);
        QFETCH(bool, reclaimsKeyboard);
        QFETCH(bool, boxesInside);
        const kenmei::WindowRules rules = kenmei::WindowRulesFor(platform, toolkit);
        QCOMPARE(rules.placesWindows, places);
        QCOMPARE(rules.frameComesLate, frameLate);
        QCOMPARE(rules.asksForActivation, asks);
        QCOMPARE(rules.toolkitDrawsTitleBars, drawsTitleBars);
        QCOMPARE(rules.boxReclaimsKeyboard, reclaimsKeyboard);
        QCOMPARE(rules.boxesInsideWindow, boxesInside);
    }

    // The keyboard goes to the window under a box, as a compositor that is
    // not told the box is modal hands it to whatever is clicked. Where the
    // platform may do that, the box takes the keyboard back and Enter closes
    // it; elsewhere nothing asks for it, and the keys stay blocked.
    void keyboardBackToTheBox_data() {
        QTest::addColumn<bool>("reclaims");
        QTest::newRow("the box takes it back") << true;
        QTest::newRow("nothing takes it back") << false;
    }
    void keyboardBackToTheBox() {
        QFETCH(bool, reclaims);
        const kenmei::WindowRules original = kenmei::Platform();
        kenmei::WindowRules rules = original;
        rules.boxReclaimsKeyboard = reclaims;
        kenmei::OverridePlatform(rules);
        {
            WindowFixture f;
            QPointer<QMessageBox> box;
            QWindow* focusAfterClick = nullptr;
            bool closedByEnter = false;
            QTimer poll;
            poll.setInterval(5);
            int step = 0;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (step == 0) {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible()) {
                        return;
                    }
                    QVERIFY(QTest::qWaitForWindowActive(box));
                    // The compositor gives the keyboard to the clicked window.
                    f.form->windowHandle()->requestActivate();
                    ++step;
                } else if (step == 1) {
                    focusAfterClick = QGuiApplication::focusWindow();
                    QTest::keyClick(focusAfterClick, Qt::Key_Return);
                    closedByEnter = !box->isVisible();
                    box->close();
                    ++step;
                }
            });
            poll.start();
            kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
            poll.stop();
            QVERIFY(focusAfterClick);
            QCOMPARE(focusAfterClick == f.form->windowHandle(), !reclaims);
            QCOMPARE(closedByEnter, reclaims);
        }
        kenmei::OverridePlatform(original);
    }

    // Of the platform's messages, only the one that says nothing to the player
    // is left off standard error.
    void idlePlatformMessages_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("idle");
        const QString leave = QStringLiteral(
            "virtual void QtWaylandClient::QWaylandTextInputv3::zwp_text_input_v3_leave("
            "wl_surface*) Got leave event for surface %1 focused surface 0x55db326e8160");
        const QString textInput = QStringLiteral("qt.qpa.wayland.textinput");
        QTest::newRow("a box's surface left after it is gone (Qt 6.8, mutter 48)")
            << textInput << leave.arg(QStringLiteral("0x0")) << true;
        QTest::newRow("another surface left")
            << textInput << leave.arg(QStringLiteral("0x55d0c1b00a10")) << false;
        QTest::newRow("entered without leaving")
            << textInput
            << QStringLiteral(
                   "virtual void QtWaylandClient::QWaylandTextInputv3::"
                   "zwp_text_input_v3_enter(wl_surface*) Got enter event without "
                   "leaving a surface  0x55d0c1a0e6f0")
            << false;
        QTest::newRow("the same words in another category")
            << QStringLiteral("qt.qpa.wayland") << leave.arg(QStringLiteral("0x0")) << false;
        QTest::newRow("no category") << QString() << leave.arg(QStringLiteral("0x0")) << false;
        QTest::newRow("the compositor is gone")
            << QStringLiteral("qt.qpa.wayland")
            << QStringLiteral("The Wayland connection broke. Did the Wayland compositor die?")
            << false;
    }
    void idlePlatformMessages() {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(bool, idle);
        const QByteArray name = category.toLatin1();
        QCOMPARE(
            kenmei::IsIdlePlatformMessage(category.isEmpty() ? nullptr : name.constData(), text),
            idle);
    }

    // The frame that a window manager draws, from what it reports.
    void drawnFrame_data() {
        QTest::addColumn<QMargins>("reported");
        QTest::addColumn<QMargins>("drawn");
        QTest::newRow("openbox") << QMargins(1, 20, 1, 5) << QMargins(1, 20, 1, 5);
        QTest::newRow("Windows") << QMargins(8, 31, 8, 8) << QMargins(8, 31, 8, 8);
        QTest::newRow("a tall title bar") << QMargins(4, 48, 4, 4) << QMargins(4, 48, 4, 4);
        QTest::newRow("weston, shadow counted in") << QMargins(38, 59, 38, 38) << QMargins();
        QTest::newRow("none") << QMargins() << QMargins();
    }
    void drawnFrame() {
        QFETCH(QMargins, reported);
        QFETCH(QMargins, drawn);
        QCOMPARE(kenmei::DrawnFrame(reported), drawn);
    }

    // Where the program may not place its windows, it leaves the main window
    // where the window system put it; the boxes are the window's transients,
    // and where Qt draws the title bars a box is wide enough for Qt's bar to
    // show the caption in full.
    void waylandRules() {
        const kenmei::WindowRules original = kenmei::Platform();
        kenmei::OverridePlatform(kenmei::WindowRulesFor(u"wayland", QVersionNumber(6, 8)));
        {
            WindowFixture f;
            QCOMPARE(f.form->pos(), QPoint(0, 0));
            OneWayCloser closer(QStringLiteral("OK"));
            QWidget* parent = nullptr;
            QTimer::singleShot(0,
                               [&] { parent = QApplication::activeModalWidget()->parentWidget(); });
            kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
            QCOMPARE(closer.closed, 1);
            QCOMPARE(parent, f.form.get());
            QCOMPARE(kenmei::ApplicationTitle(), QStringLiteral("Tst_desktop"));
            QVERIFY(closer.boxRect.width() >=
                    kenmei::ToolkitTitleBarWidth(kenmei::ApplicationTitle()));
        }
        kenmei::OverridePlatform(original);
    }

    // The framed box stands centred on the screen, where the frame is known at
    // once and where it comes late (the box then follows it a while).
    void boxStandsCentred_data() {
        QTest::addColumn<bool>("frameLate");
        QTest::newRow("frame known as the box shows") << false;
        QTest::newRow("frame reported late") << true;
    }
    void boxStandsCentred() {
        QFETCH(bool, frameLate);
        const kenmei::WindowRules original = kenmei::Platform();
        kenmei::WindowRules rules = original;
        rules.frameComesLate = frameLate;
        kenmei::OverridePlatform(rules);
        {
            WindowFixture f;
            OneWayCloser closer(QStringLiteral("OK"));
            kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
            QCOMPARE(closer.closed, 1);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QVERIFY2(qAbs(closer.framedBox.center().x() - screen.center().x()) <= 1 &&
                         qAbs(closer.framedBox.center().y() - screen.center().y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(closer.framedBox.x())
                                    .arg(closer.framedBox.y())
                                    .arg(closer.framedBox.width())
                                    .arg(closer.framedBox.height())));
        }
        kenmei::OverridePlatform(original);
    }

    // As the error box closes the window becomes active again: a control that
    // holds the focus keeps it; with none, the quit button gets it.
    void focusAfterAnErrorBox_data() {
        QTest::addColumn<bool>("beginFocused");
        QTest::newRow("the start button keeps the focus") << true;
        QTest::newRow("nothing focused: the quit button") << false;
    }
    void focusAfterAnErrorBox() {
        QFETCH(bool, beginFocused);
        WindowFixture f;
        f.form->ButtonBegin()->setFocus();
        if (!beginFocused) {
            f.Key(Qt::Key_Return);  // starting disables the focused button
            QVERIFY(!f.form->ButtonBegin()->isEnabled());
        }
        OneWayCloser closer(QStringLiteral("OK"));
        kenmei::ShowErrorBox(QStringLiteral("x"));
        QCOMPARE(closer.closed, 1);
        ActivateNow(f.form.get());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(),
                 beginFocused ? f.form->ButtonBegin() : f.form->ButtonClose());
    }

    // One OK centred under the text, wide enough for the caption, a close
    // box and no other title-bar button, the same empty icon every time.
    void boxLook() {
        WindowFixture f;
        qint64 firstIcon = 0;
        for (int round = 0; round < 2; ++round) {
            OneWayCloser closer(QStringLiteral("OK"));
            kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
            QCOMPARE(closer.closed, 1);
            QVERIFY(qAbs(closer.okRect.center().x() - closer.boxRect.center().x()) <= 1);
            QVERIFY(qAbs(closer.labelRect.center().x() - closer.boxRect.center().x()) <= 1);
            QVERIFY(closer.okRect.top() > closer.labelRect.top());
            QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
            titleFont.setBold(true);
            const QFontMetrics metrics(titleFont);
            QVERIFY(closer.boxRect.width() >=
                    metrics.horizontalAdvance(kenmei::ApplicationTitle()) + 6 * metrics.height());
            QVERIFY(closer.flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(closer.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint)));
            if (round == 0) {
                firstIcon = closer.iconKey;
            } else {
                QCOMPARE(closer.iconKey, firstIcon);
            }
        }
    }

    void textColourOnGrounds_data() {
        QTest::addColumn<QColor>("desktopText");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("expected");
        const QColor lime(0, 255, 0), lightGreen(128, 255, 128), black(Qt::black);
        QTest::newRow("black on lime") << black << lime << black;
        QTest::newRow("dark blue on lime") << QColor(0, 0, 96) << lime << QColor(0, 0, 96);
        QTest::newRow("white on lime") << QColor(Qt::white) << lime << black;
        QTest::newRow("light grey on light green") << QColor(220, 220, 220) << lightGreen << black;
        // Contrast with lime of (90, 90, 90): 5.0; of (110, 110, 110): 3.7.
        QTest::newRow("dark grey on lime") << QColor(90, 90, 90) << lime << QColor(90, 90, 90);
        QTest::newRow("mid grey on lime") << QColor(110, 110, 110) << lime << black;
    }
    void textColourOnGrounds() {
        QFETCH(QColor, desktopText);
        QFETCH(QColor, ground);
        QFETCH(QColor, expected);
        QCOMPARE(kenmei::TextColourOn(ground, desktopText), expected);
    }

    // The texts on the green grounds follow the desktop's palette while it
    // reads there; the bottom bar and its buttons take the desktop's colours,
    // not the window's aqua.
    void desktopPalette() {
        const QPalette original = QApplication::palette();
        WindowFixture f;
        auto textColours = [&] {
            return QList<QColor>{
                f.form->LabelTen()->TextColor(), f.form->LabelLimit()->TextColor(),
                f.form->LabelAtari()->TextColor(),
                f.form->RadioGroupKenmei()->palette().color(QPalette::WindowText),
                f.form->RadioGroupKenmei()->Choice(1)->palette().color(QPalette::WindowText)};
        };
        const QColor aqua(0, 255, 255);
        for (QWidget* w : {static_cast<QWidget*>(f.form->PanelMain()),
                           static_cast<QWidget*>(f.form->ButtonBegin()),
                           static_cast<QWidget*>(f.form->ButtonClose())}) {
            QCOMPARE(w->palette().color(QPalette::Window), original.color(QPalette::Window));
            QCOMPARE(w->palette().color(QPalette::Button), original.color(QPalette::Button));
            QVERIFY(w->palette().color(QPalette::Window) != aqua);
        }

        QPalette blueText = original;
        blueText.setColor(QPalette::WindowText, QColor(0, 0, 96));
        QApplication::setPalette(blueText);
        QCoreApplication::processEvents();
        for (const QColor& c : textColours()) {
            QCOMPARE(c, QColor(0, 0, 96));
        }

        QPalette dark = original;
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        dark.setColor(QPalette::Button, QColor(50, 50, 50));
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        for (const QColor& c : textColours()) {
            QCOMPARE(c, QColor(Qt::black));
        }
        QCOMPARE(f.form->ButtonBegin()->palette().color(QPalette::Button), QColor(50, 50, 50));
        QCOMPARE(f.form->RadioGroupKenmei()->palette().color(QPalette::Window), QColor(0, 255, 0));
        QApplication::setPalette(original);
    }
};

// The program's own application object, so that the boxes carry a title
// ("Tst_desktop", from the test's file name) as they do in the program.
int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop.moc"
