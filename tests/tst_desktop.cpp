// What a desktop does around the window: message boxes closed in every way,
// the boxes' look, the desktop's palette, light or dark.
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "ui/application.h"
#include "windowfixture.h"

namespace {

// Closes the next message box that comes up in the given way, remembering
// what it looked like.
class OneWayCloser : public QObject {
  public:
    explicit OneWayCloser(QString way) : way_(std::move(way)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    int closed = 0;
    QRect okRect, labelRect, boxRect;
    Qt::WindowFlags flags;
    qint64 iconKey = 0;

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == last_) {
            return;
        }
        last_ = box;
        QAbstractButton* ok = box->defaultButton();
        okRect = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        labelRect = label->contentsRect().translated(label->mapTo(box, QPoint(0, 0)));
        boxRect = box->rect();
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
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

int WrongFor(int code) {
    return code == 1 ? 2 : 1;
}

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT

  private slots:
    void focusAfterABox_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"OK", "Escape", "Return", "Space", "close box"}) {
            QTest::newRow(way) << QString::fromLatin1(way);
        }
    }
    // The clicked choice holds the focus as the box closes, and the next
    // question disables the list: nothing holds the focus, so Enter and Space
    // do nothing however late the window system reports the activation. Tab
    // then finds the quit button.
    void focusAfterABox() {
        QFETCH(QString, way);
        WindowFixture f;
        f.form->SeedDraws(7);
        f.ClickButton(f.form->ButtonBegin());
        OneWayCloser closer(way);
        f.ClickChoice(WrongFor(f.form->Game().AnswerCode()));
        QCOMPARE(closer.closed, 1);
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        // The window system's own report of the activation, as it comes late.
        QApplication::setActiveWindow(f.form.get());
        QCoreApplication::processEvents();
        QVERIFY(QApplication::focusWidget() != f.form->ButtonClose());
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_Space);
        QVERIFY(f.form->isVisible());
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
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
        QApplication::setActiveWindow(f.form.get());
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

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
