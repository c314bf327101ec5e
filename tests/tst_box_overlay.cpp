// The message box drawn inside its window, where the window system cannot be
// told that a box is modal (Wayland with Qt 6.4): whatever the player does to
// the window while the box is up reaches neither the window nor the game,
// the keyboard stays with the box, and its keys close it.
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/overlaybox.h"
#include "ui/title.h"
#include "ui/titlebar.h"
#include "windowfixture.h"

namespace {

// What the player does to the window beside the box, through the window as
// the window system delivers it.
enum class Poke { ClickStart, ClickChoice, Wheel, KeyB, KeyX, AltX, Tab, Down, Reactivate, Close };

QPoint CentreIn(QWidget* window, QWidget* widget) {
    return widget->mapTo(window, widget->rect().center());
}

void Do(Poke poke, WindowFixture& f) {
    QWindow* window = f.form->windowHandle();
    switch (poke) {
        case Poke::ClickStart:
            QTest::mouseClick(window, Qt::LeftButton, {},
                              CentreIn(f.form.get(), f.form->ButtonBegin()));
            break;
        case Poke::ClickChoice:
            QTest::mouseClick(window, Qt::LeftButton, {},
                              CentreIn(f.form.get(), f.form->RadioGroupKenmei()->Choice(1)));
            break;
        case Poke::Wheel: {
            // To the widget under the pointer, as the window hands it on.
            const QPoint at = CentreIn(f.form.get(), f.form->RadioGroupKenmei());
            QWidget* under = f.form->childAt(at);
            QWheelEvent wheel(under->mapFrom(f.form.get(), QPointF(at)),
                              window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -360),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
            break;
        }
        case Poke::KeyB:
            QTest::keyClick(window, Qt::Key_B);
            break;
        case Poke::KeyX:
            QTest::keyClick(window, Qt::Key_X);
            break;
        case Poke::AltX:
            QTest::keyClick(window, Qt::Key_X, Qt::AltModifier);
            break;
        case Poke::Tab:
            QTest::keyClick(window, Qt::Key_Tab);
            break;
        case Poke::Down:
            QTest::keyClick(window, Qt::Key_Down);
            break;
        case Poke::Reactivate:
            // The window system takes the activation away and gives it back,
            // as a compositor does around a click.
            ActivateNow(nullptr);
            QCoreApplication::processEvents();
            ActivateNow(f.form.get());
            break;
        case Poke::Close:
            window->close();  // as the title bar's close box asks
            break;
    }
    QCoreApplication::processEvents();
}

// The box up inside the window, if any.
QMessageBox* BoxIn(QWidget* window) {
    for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Poke)

class TestBoxOverlay : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!BoxesInsideWindowAnywhere()) {
            QSKIP("this Qt release draws the boxes as windows of their own everywhere");
        }
    }
    void init() { kenmei::RegisterBundledFonts(); }

    // The player clicks, scrolls and types at the window while the box is
    // up, then closes the box with one of its keys, typed at the window.
    void windowBeneathTakesNothing_data() {
        QTest::addColumn<Poke>("poke");
        QTest::addColumn<int>("closeKey");
        QTest::newRow("click on the start button, Enter")
            << Poke::ClickStart << int(Qt::Key_Return);
        QTest::newRow("click on a choice, Space") << Poke::ClickChoice << int(Qt::Key_Space);
        QTest::newRow("wheel, Escape") << Poke::Wheel << int(Qt::Key_Escape);
        QTest::newRow("B, Enter") << Poke::KeyB << int(Qt::Key_Return);
        QTest::newRow("X, Space") << Poke::KeyX << int(Qt::Key_Space);
        QTest::newRow("Alt+X, Escape") << Poke::AltX << int(Qt::Key_Escape);
        QTest::newRow("Tab, Enter") << Poke::Tab << int(Qt::Key_Return);
        QTest::newRow("Down, Space") << Poke::Down << int(Qt::Key_Space);
        QTest::newRow("window activated again, Enter") << Poke::Reactivate << int(Qt::Key_Return);
        QTest::newRow("window asked to close, Escape") << Poke::Close << int(Qt::Key_Escape);
    }
    void windowBeneathTakesNothing() {
        QFETCH(Poke, poke);
        QFETCH(int, closeKey);
        const ScopedWindowRules inside(RulesWithBoxesInside(true));
        WindowFixture f;
        // Small enough for the window to scroll.
        f.form->resize(600, 400);
        QCoreApplication::processEvents();
        f.form->ButtonBegin()->setFocus();
        const int scrolled = f.form->verticalScrollBar()->value();

        QPointer<QMessageBox> box;
        bool upAfterPoke = false;
        bool focusInBox = false;
        QString focusAfterPoke = QStringLiteral("nothing");
        bool closedByKey = false;
        QTimer::singleShot(0, [&] {
            box = BoxIn(f.form.get());
            QVERIFY(box);
            Do(poke, f);
            upAfterPoke = box && box->isVisible();
            QWidget* focus = QApplication::focusWidget();
            focusInBox =
                focus && focus->window() == f.form.get() && kenmei::InsideMessageBox(focus);
            if (focus) {
                focusAfterPoke = QString::fromLatin1(focus->metaObject()->className());
            }
            QTest::keyClick(f.form->windowHandle(), Qt::Key(closeKey));
            closedByKey = !box || !box->isVisible();
            if (box) {
                box->close();
            }
        });
        kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));

        QVERIFY(upAfterPoke);
        QVERIFY2(focusInBox, qPrintable(focusAfterPoke));
        QVERIFY(closedByKey);
        // Nothing reached the window or the game.
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.form->Game().Playing());
        QCOMPARE(f.form->RadioGroupKenmei()->ItemIndex(), -1);
        QCOMPARE(f.form->verticalScrollBar()->value(), scrolled);
        // The focus is back where it was, and the box is gone.
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonBegin());
        QTRY_VERIFY(!f.form->findChild<QWidget*>(QStringLiteral("BoxOverlay")));
    }

    // The box stands in the middle of the window, framed, under its caption,
    // its text and OK centred; the title bar's close box closes it.
    void boxStandsCentredInTheWindow() {
        const ScopedWindowRules inside(RulesWithBoxesInside(true));
        WindowFixture f;
        QRect framed, window, ok, label, closeBox;
        bool closedByCloseBox = false;
        QTimer::singleShot(0, [&] {
            QCoreApplication::processEvents();  // the box lays itself out
            QMessageBox* box = BoxIn(f.form.get());
            QVERIFY(box);
            QVERIFY(!box->isWindow());
            QCOMPARE(box->windowTitle(), kenmei::ApplicationTitle());
            framed = box->geometry().marginsAdded(kenmei::BoxOverlay::Frame());
            window = f.form->rect();
            QAbstractButton* button = box->defaultButton();
            ok = QRect(button->mapTo(f.form.get(), QPoint()), button->size());
            auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            label = text->contentsRect().translated(text->mapTo(f.form.get(), QPoint()));
            // The close box: at the caption bar's right end.
            const QPoint cross(framed.right() - 8 - 9, framed.top() + 3 + 13);
            QTest::mouseClick(f.form->windowHandle(), Qt::LeftButton, {}, cross);
            closedByCloseBox = !box->isVisible();
            if (!closedByCloseBox) {
                box->close();
            }
        });
        kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
        QVERIFY(window.contains(framed));
        QVERIFY(qAbs(framed.center().x() - window.center().x()) <= 1);
        QVERIFY(qAbs(framed.center().y() - window.center().y()) <= 1);
        QVERIFY(qAbs(ok.center().x() - framed.center().x()) <= 1);
        QVERIFY(qAbs(label.center().x() - framed.center().x()) <= 1);
        QVERIFY(ok.top() > label.top());
        QVERIFY(framed.width() >= kenmei::TitleBarWidth(kenmei::ApplicationTitle()));
        QVERIFY(closedByCloseBox);
    }

    // The window's tests that close boxes by what is up find a box drawn
    // inside the window too: a whole wrong answer goes on to the next
    // question once the box is closed.
    void gameGoesOnAfterTheBox() {
        const ScopedWindowRules inside(RulesWithBoxesInside(true));
        WindowFixture f;
        BoxCloser boxes;
        f.ClickButton(f.form->ButtonBegin());
        f.ClickChoice(0);  // never the answer
        QCOMPARE(boxes.seen.size(), 1u);
        QCOMPARE(boxes.seen[0].title, kenmei::ApplicationTitle());
        QVERIFY(boxes.seen[0].text.endsWith(QStringLiteral(" でした")));
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        QVERIFY(f.form->TimerTen()->Running());
    }
};

QTEST_MAIN(TestBoxOverlay)
#include "tst_box_overlay.moc"
