#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <map>
#include "ui/qtext.h"

#include "common/layout.h"
#include "common/texts.h"
#include "pixels.h"
#include "quiz/prefectures.h"
#include "ui/application.h"
#include "ui/errors.h"
#include "ui/title.h"
#include "windowfixture.h"

using kenmei::TFormMain;

namespace {

// Rows of `image` within `rect` that hold a pixel of `color`.
std::vector<int> InkRows(const QImage& image, QRect rect, QColor color) {
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) == color) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

const QColor kAqua(0, 255, 255);
const QColor kLime(0, 255, 0);
const QColor kLightGreen(128, 255, 128);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

QImage Shot(QWidget* widget, QRect rect = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

// A label as it must look: its ground, and each line of `lines` drawn in
// `font` and `ink`, centred across the label, line i with its top at
// `top` + i × `lineHeight`.
QImage LabelAsDrawn(QSize size, const QColor& ground, const QFont& font, const QColor& ink,
                    const QStringList& lines, int top, int lineHeight) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i) {
        painter.drawText(QRect(0, top + i * lineHeight, size.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, lines[i]);
    }
    return image;
}

}  // namespace

class TestFormMain : public QObject {
    Q_OBJECT

  private slots:
    // Every case starts with no window left over from the one before.
    void init() {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        }
    }

    void controlsAtTheReferenceClientArea_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("ImageAll") << "ImageAll" << QRect(185, 24, 800, 507);
        QTest::newRow("LabelBack") << "LabelBack" << QRect(422, 0, 475, 413);
        QTest::newRow("ImageJapan") << "ImageJapan" << QRect(0, 0, 422, 413);
        QTest::newRow("ImageOne") << "ImageOne" << QRect(349, 114, 200, 200);
        QTest::newRow("PanelMain") << "PanelMain" << QRect(0, 581, 897, 46);
        QTest::newRow("LabelTen") << "LabelTen" << QRect(385, 11, 115, 25);
        QTest::newRow("LabelLimit") << "LabelLimit" << QRect(561, 11, 115, 25);
        QTest::newRow("LabelAtari") << "LabelAtari" << QRect(222, 10, 115, 25);
        QTest::newRow("ButtonClose") << "ButtonClose" << QRect(799, 12, 75, 25);
        QTest::newRow("ButtonBegin") << "ButtonBegin" << QRect(49, 10, 75, 25);
        QTest::newRow("RadioGroupKenmei") << "RadioGroupKenmei" << QRect(0, 413, 897, 168);
    }
    void controlsAtTheReferenceClientArea() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        WindowFixture f;
        QCOMPARE(f.form->viewport()->size(), kenmei::kReferenceClientSize);
        auto* control = f.form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), rect);
    }

    void windowAndControlSettings() {
        WindowFixture f;
        TFormMain& form = *f.form;
        QCOMPARE(form.objectName(), QStringLiteral("FormMain"));
        // The outer size is fixed, but never larger than the screen's free
        // area (the offscreen screen is 800 pixels wide), and the framed
        // window lies inside that area.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(f.outerSize, kenmei::kOuterSize.boundedTo(available.size()));
        QVERIFY(available.contains(QRect(form.frameGeometry().topLeft(), f.outerSize)));
        QCOMPARE(form.windowTitle(), kenmei::QText(kenmei::texts::kWindowCaption));
        // Creation order is the stacking order.
        QStringList order;
        for (QObject* child : form.Client()->children()) {
            if (child->isWidgetType()) {
                order << child->objectName();
            }
        }
        QCOMPARE(order, (QStringList{"ImageAll", "LabelBack", "ImageJapan", "ImageOne", "PanelMain",
                                     "RadioGroupKenmei"}));
        QStringList onPanel;
        for (QObject* child : form.PanelMain()->children()) {
            onPanel << child->objectName();
        }
        QCOMPARE(onPanel, (QStringList{"LabelTen", "LabelLimit", "LabelAtari", "ButtonClose",
                                       "ButtonBegin"}));
        QVERIFY(!form.ImageAll()->isVisible());
        QCOMPARE(form.LabelBack()->Caption(), kenmei::QText(kenmei::texts::kInstructions));
        QCOMPARE(form.LabelTen()->Caption(), QStringLiteral("      点"));
        QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral("      秒"));
        QCOMPARE(form.LabelAtari()->Caption(), QStringLiteral("／"));
        QCOMPARE(form.ButtonBegin()->text(), QStringLiteral("開始 (&B)"));
        QCOMPARE(form.ButtonClose()->text(), QStringLiteral("終了 (&X)"));
        // Plain push buttons: neither is the window's default button, nor
        // becomes it with the focus; a press gives the start button the focus.
        for (QPushButton* button : {form.ButtonClose(), form.ButtonBegin()}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        QTest::mousePress(form.ButtonBegin(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form.ButtonBegin());
        QTest::mouseRelease(form.ButtonBegin(), Qt::LeftButton, {}, QPoint(-10, -10));
        QVERIFY(form.ButtonBegin()->isEnabled());  // released off the button: no click
        QVERIFY(!form.TimerTen()->Enabled());
        QCOMPARE(form.TimerTen()->Interval(), 100);
        QCOMPARE(form.RadioGroupKenmei()->ItemIndex(), -1);
        QVERIFY(form.ImageOne()->Picture().isNull());
        // The map is tinted before the window is first shown.
        const QImage map = kenmei::pictures::ToQImage(form.ImageJapan()->Picture().picture());
        QCOMPARE(map.pixelColor(0, 439), QColor(Qt::white));
        bool yellow = false;
        for (int y = 1; y < 439 && !yellow; ++y) {
            for (int x = 1; x < 439 && !yellow; ++x) {
                yellow = map.pixelColor(x, y) == QColor(255, 255, 0);
            }
        }
        QVERIFY(yellow);
    }

    void choiceCells_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("cellWidth");
        QTest::newRow("reference") << 897 << 110;
        QTest::newRow("905 wide") << 905 << 111;
    }
    void choiceCells() {
        QFETCH(int, clientWidth);
        QFETCH(int, cellWidth);
        WindowFixture f;
        f.form->resize(clientWidth, 627);
        QCoreApplication::processEvents();
        kenmei::TRadioGroup* list = f.form->RadioGroupKenmei();
        QCOMPARE(list->width(), clientWidth);
        QCOMPARE(list->Count(), 48);
        for (int i = 0; i < 48; ++i) {
            const QRect expected(8 + (i / 6) * cellWidth, 18 + (i % 6) * 24, cellWidth, 24);
            QCOMPARE(list->Choice(i)->geometry(), expected);
            QCOMPARE(list->Choice(i)->text(), kenmei::QText(kenmei::PrefectureEntry(i)));
        }
        QVERIFY(list->Choice(0)->text().isEmpty());
    }

    // The layout's table, which tools outside the program read, is the
    // window: every control and every choice cell stands where it says.
    void layoutTableIsTheWindow() {
        WindowFixture f;
        auto qrect = [](const kenmei::layout::Rect& r) {
            return QRect(r.x, r.y, r.width, r.height);
        };
        for (const kenmei::layout::Control& control : kenmei::layout::kControls) {
            const QString name = QString::fromUtf8(control.name.data(), control.name.size());
            auto* widget = f.form->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            QCOMPARE(widget->geometry(), qrect(control.rect));
            QCOMPARE(widget->mapTo(f.form->Client(), QPoint(0, 0)),
                     qrect(kenmei::layout::ClientRect(control)).topLeft());
        }
        kenmei::TRadioGroup* list = f.form->RadioGroupKenmei();
        QCOMPARE(list->Count(), kenmei::layout::kChoiceCount);
        for (int i = 0; i < list->Count(); ++i) {
            QCOMPARE(list->CellRect(i), qrect(kenmei::layout::ChoiceCell(i)));
            QCOMPARE(list->Choice(i)->geometry(), qrect(kenmei::layout::ChoiceCell(i)));
        }
    }

    void tallerClientArea() {
        WindowFixture f;
        f.form->resize(897, 727);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageJapan()->geometry(), QRect(0, 0, 422, 513));
        QCOMPARE(f.form->LabelBack()->geometry(), QRect(422, 0, 475, 513));
        QCOMPARE(f.form->RadioGroupKenmei()->geometry(), QRect(0, 513, 897, 168));
        QCOMPARE(f.form->PanelMain()->geometry(), QRect(0, 681, 897, 46));
        QCOMPARE(f.form->LabelBack()->BlockTop(), 151);
    }

    void scrollBarsFollowTheView() {
        WindowFixture f;
        f.form->resize(600, 627);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ContentsExtent(), QSize(549, 528));
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        f.ClickButton(f.form->ButtonBegin());
        f.Ticks(199);  // the view's right edge reaches 598
        QCoreApplication::processEvents();
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        f.Ticks(51);  // and passes 600
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageOne()->x(), 500);
        QVERIFY(f.form->horizontalScrollBar()->isVisible());
        QCOMPARE(f.form->Client()->width(), 700);
        QCOMPARE(f.form->RadioGroupKenmei()->width(), 700);
        // Lower than the view's bottom plus the bottom controls: a vertical bar.
        f.form->resize(897, 400);
        QCoreApplication::processEvents();
        QVERIFY(f.form->verticalScrollBar()->isVisible());
        QCOMPARE(f.form->PanelMain()->geometry().bottom() + 1, f.form->Client()->height());
    }

    // The extent the view reached while the contents fitted and nothing
    // scrolled is the one the scroll bars take when the window is made
    // smaller afterwards; and the bar goes when the next question brings the
    // view back to the left.
    void scrollBarsTakeTheExtentReachedWhileNothingScrolled() {
        WindowFixture f;
        QCoreApplication::processEvents();
        f.ClickButton(f.form->ButtonBegin());
        f.Ticks(200);  // the view's right edge at 600, inside the window
        QCoreApplication::processEvents();
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        QCOMPARE(f.form->ContentsExtent().width(), 600);
        f.form->resize(550, 627);
        QCoreApplication::processEvents();
        QVERIFY(f.form->horizontalScrollBar()->isVisible());
        QCOMPARE(f.form->Client()->width(), 600);
        f.ClickChoice(f.form->Game().AnswerCode());  // right: the next question at once
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageOne()->x(), 0);
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        QCOMPARE(f.form->Client()->width(), 550);
    }

    void labelTextBlocks() {
        WindowFixture f;
        kenmei::TLabel* back = f.form->LabelBack();
        QCOMPARE(back->Lines().size(), 10);
        QCOMPARE(back->LineHeight(), 21);
        QCOMPARE(back->BlockTop(), 101);
        QCOMPARE(f.form->LabelTen()->BlockTop(), 3);
        QCOMPARE(f.form->LabelTen()->LineHeight(), 19);

        // What the label draws: the text lines at 101, 164, 206, 248, 290
        // (a line, two empty lines, then a line every second line).
        const QImage image = back->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<int> red = InkRows(image, image.rect(), QColor(255, 0, 0));
        QVERIFY(!red.empty());
        QVERIFY2(red.front() >= 101, qPrintable(QString::number(red.front())));
        for (int line : {0, 3, 5, 7, 9}) {
            const int top = 101 + 21 * line;
            const bool inked = std::any_of(red.begin(), red.end(),
                                           [&](int y) { return y >= top && y < top + 21; });
            QVERIFY2(inked, qPrintable(QStringLiteral("line %1").arg(line)));
        }
        for (int line : {1, 2, 4, 6, 8}) {
            const int top = 101 + 21 * line;
            // Empty lines hold no ink, apart from descenders of the line above.
            const bool inked = std::any_of(red.begin(), red.end(),
                                           [&](int y) { return y >= top + 4 && y < top + 21; });
            QVERIFY2(!inked, qPrintable(QStringLiteral("line %1").arg(line)));
        }
    }

    void startPosition_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("one screen of 1024 x 768") << QSize(1024, 768) << QPoint(55, 51);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(503, 207);
        QTest::newRow("two screens of 1024 x 768 side by side")
            << QSize(2048, 768) << QPoint(567, 51);
        QTest::newRow("odd pixel left over") << QSize(1026, 770) << QPoint(56, 52);
        QTest::newRow("exactly the window") << QSize(913, 665) << QPoint(0, 0);
        QTest::newRow("smaller than the window") << QSize(800, 600) << QPoint(0, 0);
        QTest::newRow("narrower only") << QSize(640, 1024) << QPoint(0, 179);
    }
    void startPosition() {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, position);
        QCOMPARE(kenmei::StartPosition(desktop), position);
    }

    // The window is first shown centred on the whole desktop by its outer
    // size. A case runs on its own desktop and is skipped on the other; CTest
    // runs the two screens' case again on its own desktop, where the desktop
    // is wider than the primary screen, and fails that run if it is skipped.
    void windowStartsCentredOnTheDesktop_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("offscreen platform's one screen") << QSize(800, 800) << QPoint(0, 67);
        QTest::newRow("two screens side by side") << QSize(2048, 768) << QPoint(567, 51);
    }
    void windowStartsCentredOnTheDesktop() {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, position);
        const QSize here = QGuiApplication::primaryScreen()->virtualSize();
        if (here != desktop) {
            QSKIP(qPrintable(QStringLiteral("the desktop here is %1 x %2")
                                 .arg(here.width())
                                 .arg(here.height())));
        }
        WindowFixture f;
        QCOMPARE(f.form->pos(), position);
    }

    // The top of a label's text block, with the numbers of the layout: ten
    // 21-pixel lines in the instruction label, one 19-pixel status line.
    void blockTop_data() {
        QTest::addColumn<int>("labelHeight");
        QTest::addColumn<bool>("instructions");
        QTest::addColumn<int>("top");
        QTest::newRow("instructions, reference client area") << 413 << true << 101;
        QTest::newRow("instructions, 100 pixels taller") << 513 << true << 151;
        QTest::newRow("instructions taller than the label, truncated toward zero")
            << 185 << true << -12;
        QTest::newRow("status field") << 25 << false << 3;
        QTest::newRow("status field taller than the label") << 14 << false << -2;
    }
    void blockTop() {
        QFETCH(int, labelHeight);
        QFETCH(bool, instructions);
        QFETCH(int, top);
        kenmei::RegisterBundledFonts();
        kenmei::TLabel label(nullptr, QStringLiteral("Label"));
        label.setFont(instructions ? kenmei::MinchoFont(21, true) : kenmei::GothicFont(19));
        label.SetCaption(instructions ? kenmei::QText(kenmei::texts::kInstructions)
                                      : QStringLiteral(" 0／ 0"));
        label.resize(200, labelHeight);
        QCOMPARE(label.BlockTop(), top);
    }

    // The face and ground of every control that shows text.
    void controlFacesAndGrounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QPoint>("groundAt");  // a pixel of ground, in the client area
        QTest::addColumn<QColor>("ground");
        const QFont pGothic12 = kenmei::PGothicFont(12);
        const QFont pGothic16 = kenmei::PGothicFont(16);
        const QFont gothic19 = kenmei::GothicFont(19);
        const QFont mincho21 = kenmei::MinchoFont(21, true);
        const QColor none;
        QTest::newRow("window") << "FormMain" << pGothic12 << QPoint(0, 0) << none;
        QTest::newRow("PanelMain") << "PanelMain" << pGothic12 << QPoint(0, 0) << none;
        QTest::newRow("ButtonBegin") << "ButtonBegin" << pGothic12 << QPoint(0, 0) << none;
        QTest::newRow("ButtonClose") << "ButtonClose" << pGothic12 << QPoint(0, 0) << none;
        QTest::newRow("LabelBack") << "LabelBack" << mincho21 << QPoint(423, 1) << kAqua;
        QTest::newRow("LabelTen") << "LabelTen" << gothic19 << QPoint(386, 593) << kLime;
        QTest::newRow("LabelLimit") << "LabelLimit" << gothic19 << QPoint(562, 593) << kLightGreen;
        QTest::newRow("LabelAtari") << "LabelAtari" << gothic19 << QPoint(223, 592) << kLime;
        QTest::newRow("RadioGroupKenmei")
            << "RadioGroupKenmei" << pGothic16 << QPoint(4, 473) << kLime;
        QTest::newRow("choice 0") << "Choice0" << pGothic16 << QPoint(110, 442) << kLime;
        QTest::newRow("choice 47") << "Choice47" << pGothic16 << QPoint(887, 574) << kLime;
    }
    void controlFacesAndGrounds() {
        QFETCH(QString, name);
        QFETCH(QFont, font);
        QFETCH(QPoint, groundAt);
        QFETCH(QColor, ground);
        WindowFixture f;
        QWidget* control = name == u"FormMain" ? f.form.get() : f.form->findChild<QWidget*>(name);
        QVERIFY(control);
        const QFontInfo drawn(control->font());
        const QFontInfo expected(font);
        QCOMPARE(drawn.family(), expected.family());
        QCOMPARE(drawn.pixelSize(), expected.pixelSize());
        QCOMPARE(drawn.bold(), expected.bold());
        if (ground.isValid()) {
            QCOMPARE(Shot(f.form->Client()).pixelColor(groundAt), ground);
        }
    }

    // The bottom bar: the button face inside a raised one-pixel bevel, light
    // along the top and left edges, dark along the bottom and right, in the
    // desktop's colours (here each unlike the window's and unlike the others).
    void panelAsDrawn_data() {
        QTest::addColumn<QPoint>("at");  // on the bar of 897 x 46, clear of its controls
        QTest::addColumn<int>("role");
        QTest::newRow("ground") << QPoint(150, 20) << int(QPalette::Button);
        QTest::newRow("top edge") << QPoint(400, 0) << int(QPalette::Light);
        QTest::newRow("left edge") << QPoint(0, 20) << int(QPalette::Light);
        QTest::newRow("bottom edge") << QPoint(400, 45) << int(QPalette::Dark);
        QTest::newRow("right edge") << QPoint(896, 20) << int(QPalette::Dark);
    }
    void panelAsDrawn() {
        QFETCH(QPoint, at);
        QFETCH(int, role);
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QPalette desktop = original;
        desktop.setColor(QPalette::Button, QColor(192, 160, 128));
        desktop.setColor(QPalette::Light, QColor(255, 240, 200));
        desktop.setColor(QPalette::Dark, QColor(96, 64, 32));
        QApplication::setPalette(desktop);
        WindowFixture f;
        QCOMPARE(Shot(f.form->PanelMain()).pixelColor(at),
                 desktop.color(QPalette::ColorRole(role)));
    }

    // The client area's own ground, under every control: the window's colour.
    void clientAreaGround() {
        WindowFixture f;
        QWidget* client = f.form->Client();
        QImage ground(client->size(), QImage::Format_RGB32);
        ground.fill(Qt::black);
        client->render(&ground, {}, {}, QWidget::RenderFlags());  // without the controls
        QImage expected(client->size(), QImage::Format_RGB32);
        expected.fill(kAqua);
        QCOMPARE(ground, expected);
    }

    // The labels as drawn, pixel for pixel: ground, face, ink, and the exact
    // rows of their lines (the instruction lines from row 101, 21 apart; a
    // status text 3 pixels below its field's top).
    void labelsAsDrawn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inGame");
        QTest::newRow("LabelBack") << "LabelBack" << false;
        QTest::newRow("LabelTen before a game") << "LabelTen" << false;
        QTest::newRow("LabelLimit before a game") << "LabelLimit" << false;
        QTest::newRow("LabelAtari before a game") << "LabelAtari" << false;
        QTest::newRow("LabelTen") << "LabelTen" << true;
        QTest::newRow("LabelLimit") << "LabelLimit" << true;
        QTest::newRow("LabelAtari") << "LabelAtari" << true;
    }
    void labelsAsDrawn() {
        QFETCH(QString, name);
        QFETCH(bool, inGame);
        WindowFixture f;
        if (inGame) {
            f.ClickButton(f.form->ButtonBegin());
            f.Ticks(57);
        }
        struct Look {
            QFont font;
            QColor ground;
            QColor ink;
            QString text;
            int top;
            int lineHeight;
        };
        const QColor windowText = f.form->palette().color(QPalette::WindowText);
        const QFont gothic19 = kenmei::GothicFont(19);
        const std::map<QString, Look> looks = {
            {"LabelBack",
             {kenmei::MinchoFont(21, true), kAqua, kRed,
              kenmei::QText(kenmei::texts::kInstructions), 101, 21}},
            {"LabelTen", {gothic19, kLime, windowText, inGame ? "    0 点" : "      点", 3, 19}},
            {"LabelLimit",
             {gothic19, kLightGreen, windowText, inGame ? " 24.3 秒" : "      秒", 3, 19}},
            {"LabelAtari", {gothic19, kLime, windowText, inGame ? " 0／ 0" : "／", 3, 19}},
        };
        const Look& look = looks.at(name);
        auto* label = f.form->findChild<kenmei::TLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->Caption(), look.text);
        const QStringList lines = look.text.split(QLatin1Char('\r'));
        const QImage expected = LabelAsDrawn(label->size(), look.ground, look.font, look.ink, lines,
                                             look.top, look.lineHeight);
        const QString difference = FirstDifference(Shot(label), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // From the first question on, the seconds field copies each of its texts
    // as drawn once: every value of a question, shown down and then up again,
    // looks as freshly drawn, and so does each after the field's colours change.
    void secondsFieldEveryValueAsDrawn() {
        WindowFixture f;
        f.ClickButton(f.form->ButtonBegin());
        kenmei::TLabel* limit = f.form->LabelLimit();
        const std::string separator = f.form->Game().DecimalSeparator();
        const QFont gothic19 = kenmei::GothicFont(19);
        // The first value that looks otherwise, or "".
        auto showAll = [&](const QColor& ground, const QColor& ink, bool down) -> QString {
            for (int i = 0; i <= kenmei::kTicksPerQuestion; ++i) {
                const int ticks = down ? kenmei::kTicksPerQuestion - i : i;
                const QString text = QString::fromStdString(kenmei::FormatLimit(ticks, separator));
                limit->SetCaption(text);
                const QImage expected =
                    LabelAsDrawn(limit->size(), ground, gothic19, ink, {text}, 3, 19);
                const QString difference = FirstDifference(Shot(limit), expected);
                if (!difference.isEmpty()) {
                    return text + QStringLiteral(": ") + difference;
                }
            }
            return {};
        };
        const QColor windowText = f.form->palette().color(QPalette::WindowText);
        QString difference = showAll(kLightGreen, windowText, true);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        difference = showAll(kLightGreen, windowText, false);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        limit->SetColor(kYellow);
        limit->SetTextColor(kRed);
        difference = showAll(kYellow, kRed, true);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The map in the window: unscaled from the control's top-left corner,
    // yellow land, the sea left out over the aqua ground, cut at the
    // control's edges; LabelBack's ground to its right.
    void mapAsDrawn_data() {
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<int>("mapHeight");
        QTest::newRow("reference client area") << 627 << 413;
        QTest::newRow("taller: all 440 rows and ground below") << 727 << 513;
    }
    void mapAsDrawn() {
        QFETCH(int, clientHeight);
        QFETCH(int, mapHeight);
        WindowFixture f;
        f.form->resize(897, clientHeight);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageJapan()->geometry(), QRect(0, 0, 422, mapHeight));
        const QImage map =
            kenmei::pictures::ToQImage(kenmei::pictures::LoadCountryMap());  // black land on white
        const QImage shot = Shot(f.form->Client(), QRect(0, 0, 450, mapHeight));
        QImage expected(shot.size(), QImage::Format_RGB32);
        expected.fill(kAqua);
        for (int y = 0; y < std::min(440, mapHeight); ++y) {
            for (int x = 0; x < 422; ++x) {
                if (map.pixelColor(x, y) == Qt::black) {
                    expected.setPixelColor(x, y, kYellow);
                }
            }
        }
        const QString difference = FirstDifference(shot, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The silhouette view, where a game moves it over the map and over the
    // instructions, in the window as grabbed at scale 1: each pixel of its
    // square is the tile's pixel doubled where the tile is not white, and
    // elsewhere exactly what lies beneath (the map, the text, the ground), as
    // grabbed with the view hidden.
    void viewShowsOnlyItsSilhouette_data() {
        QTest::addColumn<int>("ticks");  // of the first question: the view's left is twice that
        QTest::addColumn<QList<QColor>>("beneath");  // colours beneath that must show through
        QTest::newRow("over the map") << 40 << QList<QColor>{kYellow, kAqua};
        QTest::newRow("over the map's edge and the text") << 190 << QList<QColor>{kYellow, kRed};
        QTest::newRow("over the text") << 230 << QList<QColor>{kRed, kAqua};
    }
    void viewShowsOnlyItsSilhouette() {
        QFETCH(int, ticks);
        QFETCH(QList<QColor>, beneath);
        WindowFixture f;
        kenmei::TFormMain& form = *f.form;
        QCOMPARE(form.devicePixelRatioF(), 1.0);
        form.SeedDraws(3);
        f.ClickButton(form.ButtonBegin());
        f.Ticks(ticks);
        const QRect square(form.ImageOne()->mapTo(&form, QPoint(0, 0)), QSize(200, 200));
        QCOMPARE(square, QRect(2 * ticks, 20, 200, 200));
        const QImage shot = Shot(&form, square);
        form.ImageOne()->hide();
        const QImage under = Shot(&form, square);
        form.ImageOne()->show();
        const QImage view = ExpectedView(TestAtlas(), form.Game().AnswerCode());
        const QRgb key = view.pixel(0, 199);
        QCOMPARE(key, qRgb(255, 255, 255));
        int drawn = 0;
        std::vector<int> showingThrough(beneath.size());
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QRgb want = view.pixel(x, y) == key ? under.pixel(x, y) : view.pixel(x, y);
                if (shot.pixel(x, y) != want) {
                    QFAIL(qPrintable(QStringLiteral("view pixel %1,%2 (tile %3): %4, expected %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(view.pixel(x, y), 8, 16)
                                         .arg(shot.pixel(x, y), 8, 16)
                                         .arg(want, 8, 16)));
                }
                drawn += view.pixel(x, y) == key ? 0 : 1;
                const auto colour =
                    std::find(beneath.begin(), beneath.end(), under.pixelColor(x, y));
                if (view.pixel(x, y) == key && colour != beneath.end()) {
                    ++showingThrough[std::size_t(colour - beneath.begin())];
                }
            }
        }
        // The square holds silhouette, and enough of each colour beneath.
        QVERIFY2(drawn >= 400, qPrintable(QString::number(drawn)));
        for (qsizetype i = 0; i < beneath.size(); ++i) {
            QVERIFY2(showingThrough[std::size_t(i)] >= 100,
                     qPrintable(QStringLiteral("%1 pixels of %2 show through")
                                    .arg(showingThrough[std::size_t(i)])
                                    .arg(beneath[i].name())));
            qInfo("%d pixels of %s show through", showingThrough[std::size_t(i)],
                  qPrintable(beneath[i].name()));
        }
    }

    void timerStartsAFreshPeriodOnlyWhenTurnedOn() {
        kenmei::TTimer timer(nullptr, QStringLiteral("TimerTen"), 100);
        QStringList calls;
        int nextId = 1;
        timer.StartSystemTimer = [&](QObject*, int ms) {
            calls << QStringLiteral("start %1").arg(ms);
            return nextId++;
        };
        timer.StopSystemTimer = [&](QObject*, int id) {
            calls << QStringLiteral("stop %1").arg(id);
        };
        int ticks = 0;
        QObject::connect(&timer, &kenmei::TTimer::timeout, [&] { ++ticks; });

        timer.SetEnabled(true);
        timer.SetEnabled(true);  // already on: the running period goes on
        QTimerEvent stale(99);
        QCoreApplication::sendEvent(&timer, &stale);
        QTimerEvent tick(1);
        QCoreApplication::sendEvent(&timer, &tick);
        timer.SetEnabled(false);
        QCoreApplication::sendEvent(&timer, &tick);  // no tick after it is off
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        QCOMPARE(calls, (QStringList{"start 100", "stop 1", "start 100"}));
        QCOMPARE(ticks, 1);

        timer.SetEnabled(false);
        timer.StartSystemTimer = [](QObject*, int) { return 0; };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, timer.SetEnabled(true));
        QVERIFY(timer.Enabled());
        QVERIFY(!timer.Running());
    }

    // The title from the program file's path, and the run's title, which
    // falls back to the program's own name where the path gives none.
    void titleDerivation_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("runTitle");
        QTest::newRow("GAME.EXE") << "GAME.EXE"
                                  << "Game"
                                  << "Game";
        QTest::newRow("the program") << "/usr/local/bin/kenmei"
                                     << "Kenmei"
                                     << "Kenmei";
        QTest::newRow("folders and dots") << "/opt/My.Games/QUIZ.v2.EXE"
                                          << "Quiz"
                                          << "Quiz";
        QTest::newRow("backslashes") << "C:\\Games\\kenMEI.exe"
                                     << "Kenmei"
                                     << "Kenmei";
        QTest::newRow("one letter") << "/bin/q"
                                    << "Q"
                                    << "Q";
        QTest::newRow("no name before the dot") << "/bin/.hidden"
                                                << ""
                                                << "Kenmei";
        QTest::newRow("empty path") << ""
                                    << ""
                                    << "Kenmei";
    }
    void titleDerivation() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, runTitle);
        QCOMPARE(kenmei::DeriveApplicationTitle(path), title);
        kenmei::SetApplicationTitle(path);  // no other case here reads it
        QCOMPARE(kenmei::ApplicationTitle(), runTitle);
    }

    void errorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("Japanese") << "タイマーを取得できません"
                                  << "タイマーを取得できません.";
        QTest::newRow("letter") << "Out of memory"
                                << "Out of memory.";
        QTest::newRow("ends in a dot") << "Done."
                                       << "Done.";
        QTest::newRow("ends in !") << "Stop!"
                                   << "Stop!";
        QTest::newRow("ends in -") << "a-"
                                   << "a-";
        QTest::newRow("ends in a digit") << "code 7"
                                         << "code 7.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(kenmei::ErrorText(message), text);
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
