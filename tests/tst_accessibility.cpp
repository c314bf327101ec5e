// What assistive technology reads of the window: roles, names, states and the
// notifications, as Qt's accessibility framework hands them to a bridge.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "common/texts.h"
#include "quiz/prefectures.h"
#include "ui/accessibility.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/qtext.h"
#include "ui/title.h"
#include "windowfixture.h"

using kenmei::TChoice;
using kenmei::TLabel;
using kenmei::TRadioGroup;

namespace {

// One notification, copied out of the event that carried it.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed;  // StateChanged
    QString removed;             // TextUpdated
    QString inserted;            // TextUpdated
};

std::vector<Heard>& HeardEvents() {
    static std::vector<Heard> heard;
    return heard;
}

void Record(QAccessibleEvent* event) {
    Heard h{event->type(), event->object(), {}, {}, {}};
    if (event->type() == QAccessible::StateChanged) {
        h.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    } else if (event->type() == QAccessible::TextUpdated) {
        auto* text = static_cast<QAccessibleTextUpdateEvent*>(event);
        h.removed = text->textRemoved();
        h.inserted = text->textInserted();
    }
    HeardEvents().push_back(h);
}

std::vector<Heard> HeardFor(const QObject* object, QAccessible::Event type) {
    std::vector<Heard> found;
    for (const Heard& h : HeardEvents()) {
        if (h.object == object && h.type == type) {
            found.push_back(h);
        }
    }
    return found;
}

// Switches Qt's accessibility on or off as a bridge does when a reader starts
// or stops listening; the offscreen platform has no bridge of its own.
void SetReaderListening(bool listening) {
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(listening);
    QCOMPARE(QAccessible::isActive(), listening);
}

QAccessibleInterface* Interface(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface) {
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    }
    return iface;
}

QString Name(QObject* object) {
    return Interface(object)->text(QAccessible::Name);
}

bool Checked(QObject* object) {
    return Interface(object)->state().checked;
}

// A choice list of its own, with the entries of the program's list.
struct ChoiceList {
    TRadioGroup group{nullptr, QStringLiteral("List"),
                      kenmei::QText(kenmei::texts::kChoiceListCaption)};
    int clicks = 0;

    ChoiceList() {
        QStringList items;
        for (std::string_view entry : kenmei::kPrefectures) {
            items << kenmei::QText(entry);
        }
        group.resize(897, 168);
        group.SetColumns(8);
        group.SetItems(items);
        QObject::connect(&group, &kenmei::TRadioGroup::clicked, [this] { ++clicks; });
        group.show();
    }

    std::vector<int> CheckedChoices() const {
        std::vector<int> checked;
        for (int i = 0; i < group.Count(); ++i) {
            if (Checked(group.Choice(i))) {
                checked.push_back(i);
            }
        }
        return checked;
    }

    void Press(int index) {
        QAccessibleActionInterface* action = Interface(group.Choice(index))->actionInterface();
        QVERIFY(action);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        // The click comes from the event loop, as for Qt's own buttons, when
        // the choice is let up again.
        QTRY_VERIFY_WITH_TIMEOUT(!group.Choice(index)->isDown(), 30000);
    }
};

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        kenmei::InstallAccessibility(kenmei::TFormMain::staticMetaObject);
        QAccessible::installUpdateHandler(Record);
        SetReaderListening(true);
    }
    void init() { HeardEvents().clear(); }

    // ---- Roles and names in the window ----

    void controlsByRoleAndName_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("the window") << "FormMain" << int(QAccessible::Window)
                                    << kenmei::QText(kenmei::texts::kWindowCaption);
        QTest::newRow("the choice list") << "RadioGroupKenmei" << int(QAccessible::Grouping)
                                         << QStringLiteral("都道府県　ＪＩＳコード");
        QTest::newRow("score") << "LabelTen" << int(QAccessible::StaticText)
                               << QStringLiteral("      点");
        QTest::newRow("seconds") << "LabelLimit" << int(QAccessible::StaticText)
                                 << QStringLiteral("      秒");
        QTest::newRow("right answers")
            << "LabelAtari" << int(QAccessible::StaticText) << QStringLiteral("／");
        QTest::newRow("instructions")
            << "LabelBack" << int(QAccessible::StaticText)
            << QStringLiteral(
                   "開始ボタンを押してください\n\n\n都道府県のシルエットが現れます\n\n"
                   "下のリストの中から正しい名前を\n\n選んでクリックしてください\n\n"
                   "ただし，島や湖は消えています");
        QTest::newRow("start button")
            << "ButtonBegin" << int(QAccessible::PushButton) << QStringLiteral("開始");
        QTest::newRow("quit button")
            << "ButtonClose" << int(QAccessible::PushButton) << QStringLiteral("終了");
    }
    void controlsByRoleAndName() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        WindowFixture f;
        QObject* object =
            control == "FormMain" ? f.form.get() : f.form->findChild<QObject*>(control);
        QVERIFY(object);
        QAccessibleInterface* iface = Interface(object);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        if (role == QAccessible::StaticText) {
            // Its text is its name, through the text interface.
            QAccessibleTextInterface* text = iface->textInterface();
            QVERIFY(text);
            QCOMPARE(text->characterCount(), name.size());
            QCOMPARE(text->text(0, text->characterCount()), name);
            QVERIFY(iface->state().readOnly);
        }
    }

    // A button's key is its key binding, in AT-SPI's form (mnemonic, path,
    // accelerator): typed with Alt or alone. Pressing it is a click.
    void buttonKeysAreKeyBindings_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::newRow("start button") << "ButtonBegin"
                                      << "B";
        QTest::newRow("quit button") << "ButtonClose"
                                     << "X";
    }
    void buttonKeysAreKeyBindings() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        WindowFixture f;
        auto* button = f.form->findChild<QPushButton*>(control);
        QVERIFY(button);
        QAccessibleInterface* iface = Interface(button);
        QCOMPARE(iface->text(QAccessible::Accelerator), key);
        QAccessibleActionInterface* action = iface->actionInterface();
        QVERIFY(action);
        const QString press = QAccessibleActionInterface::pressAction();
        QCOMPARE(action->actionNames().value(0), press);
        QCOMPARE(action->keyBindingsForAction(press),
                 (QStringList{QStringLiteral("Alt+") + key, QString(), key}));
        // On screen the caption keeps its key, underlined.
        QVERIFY(button->text().endsWith(QStringLiteral(" (&") + key + QLatin1Char(')')));
    }

    void choicesAreRadioButtonsInTheList() {
        WindowFixture f;
        TRadioGroup* list = f.form->RadioGroupKenmei();
        QAccessibleInterface* group = Interface(list);
        QCOMPARE(group->childCount(), 48);
        const QRegularExpression named(QStringLiteral("^\\d\\d \\S+$"));
        for (int i = 0; i < 48; ++i) {
            QAccessibleInterface* choice = group->child(i);
            QCOMPARE(choice->object(), list->Choice(i));
            QCOMPARE(choice->role(), QAccessible::RadioButton);
            QCOMPARE(choice->parent()->object(), list);
            QVERIFY(choice->state().checkable);
            if (i > 0) {
                const QString name = choice->text(QAccessible::Name);
                QVERIFY2(named.match(name).hasMatch(), qPrintable(name));
                QVERIFY(name.startsWith(QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0'))));
            }
        }
    }

    void choiceNames_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("the empty choice") << 0 << QStringLiteral("空の選択肢");
        QTest::newRow("three characters") << 1 << QStringLiteral("01 北海道");
        QTest::newRow("Tokyo") << 13 << QStringLiteral("13 東京都");
        QTest::newRow("four characters") << 14 << QStringLiteral("14 神奈川県");
        QTest::newRow("Wakayama") << 30 << QStringLiteral("30 和歌山県");
        QTest::newRow("Kagoshima") << 46 << QStringLiteral("46 鹿児島県");
        QTest::newRow("the last") << 47 << QStringLiteral("47 沖縄県");
    }
    void choiceNames() {
        QFETCH(int, index);
        QFETCH(QString, name);
        ChoiceList list;
        QCOMPARE(Name(list.group.Choice(index)), name);
        // On screen the entries keep their padding.
        QCOMPARE(list.group.ItemText(index), kenmei::QText(kenmei::kPrefectures.at(index)));
    }

    // ---- The checked state, with the list's own rules ----

    void checkedStateFollowsTheSelection() {
        ChoiceList list;
        QVERIFY(list.CheckedChoices().empty());

        QTest::mouseClick(list.group.Choice(5), Qt::LeftButton);
        QCOMPARE(list.CheckedChoices(), std::vector<int>{5});
        QCOMPARE(list.clicks, 1);
        QCOMPARE(HeardFor(list.group.Choice(5), QAccessible::StateChanged).size(), 1u);
        QVERIFY(HeardFor(list.group.Choice(5), QAccessible::StateChanged)[0].changed.checked);

        QTest::mouseClick(list.group.Choice(13), Qt::LeftButton);
        QCOMPARE(list.CheckedChoices(), std::vector<int>{13});
        QCOMPARE(list.clicks, 2);
        QCOMPARE(HeardFor(list.group.Choice(5), QAccessible::StateChanged).size(), 2u);

        // A click on the marked choice changes nothing and raises nothing.
        HeardEvents().clear();
        QTest::mouseClick(list.group.Choice(13), Qt::LeftButton);
        QCOMPARE(list.CheckedChoices(), std::vector<int>{13});
        QCOMPARE(list.clicks, 2);
        QVERIFY(HeardFor(list.group.Choice(13), QAccessible::StateChanged).empty());

        // Cleared by the program: unchecked, and no click.
        list.group.SetItemIndex(-1);
        QVERIFY(list.CheckedChoices().empty());
        QCOMPARE(list.clicks, 2);
        QCOMPARE(HeardFor(list.group.Choice(13), QAccessible::StateChanged).size(), 1u);
    }

    void pressActionIsAClick() {
        ChoiceList list;
        list.Press(7);
        QCOMPARE(list.CheckedChoices(), std::vector<int>{7});
        QCOMPARE(list.clicks, 1);
        list.Press(0);
        QCOMPARE(list.CheckedChoices(), std::vector<int>{0});
        QCOMPARE(list.clicks, 2);
        list.Press(0);  // the marked choice
        QCOMPARE(list.CheckedChoices(), std::vector<int>{0});
        QCOMPARE(list.clicks, 2);

        // A disabled list offers no press, and pressing does nothing.
        list.group.setEnabled(false);
        QAccessibleActionInterface* action = Interface(list.group.Choice(9))->actionInterface();
        QVERIFY(!action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!list.group.Choice(9)->isDown());  // no click on its way
        QCOMPARE(list.CheckedChoices(), std::vector<int>{0});
        QCOMPARE(list.clicks, 2);
    }

    // ---- Captions that change are announced ----

    void captionChangeIsAnnounced() {
        TLabel label(nullptr, QStringLiteral("Label"));
        label.SetCaption(QStringLiteral("  30.0秒"));
        HeardEvents().clear();

        label.SetCaption(QStringLiteral("  29.9秒"));
        const auto texts = HeardFor(&label, QAccessible::TextUpdated);
        QCOMPARE(texts.size(), 1u);
        QCOMPARE(texts[0].removed, QStringLiteral("  30.0秒"));
        QCOMPARE(texts[0].inserted, QStringLiteral("  29.9秒"));
        QCOMPARE(HeardFor(&label, QAccessible::NameChanged).size(), 1u);
        QCOMPARE(Name(&label), QStringLiteral("  29.9秒"));

        // The same caption again is no change.
        HeardEvents().clear();
        label.SetCaption(QStringLiteral("  29.9秒"));
        QVERIFY(HeardEvents().empty());

        // Line breaks reach the reader as line feeds.
        label.SetCaption(QStringLiteral("a\r\rb\r\nc"));
        QCOMPARE(HeardFor(&label, QAccessible::TextUpdated).back().inserted,
                 QStringLiteral("a\n\nb\nc"));
        QCOMPARE(Name(&label), QStringLiteral("a\n\nb\nc"));
    }

    // The seconds field is renamed at every tick, and tells no text changes:
    // ten a second fill a screen reader's queue.
    void secondsFieldIsRenamedEveryTick() {
        WindowFixture f;
        f.ClickButton(f.form->ButtonBegin());
        HeardEvents().clear();
        f.Ticks(3);
        QVERIFY(HeardFor(f.form->LabelLimit(), QAccessible::TextUpdated).empty());
        QCOMPARE(HeardFor(f.form->LabelLimit(), QAccessible::NameChanged).size(), 3u);
        QCOMPARE(Name(f.form->LabelLimit()), f.form->LabelLimit()->Caption());
        // The other status fields still tell their text changes.
        f.form->LabelAtari()->SetCaption(QStringLiteral("  1／1"));
        QCOMPARE(HeardFor(f.form->LabelAtari(), QAccessible::TextUpdated).size(), 1u);
        // A new question clears the choice list: no choice stays checked.
        for (int i = 0; i < 48; ++i) {
            QVERIFY(!Checked(f.form->RadioGroupKenmei()->Choice(i)));
        }
    }

    // ---- What the window says beyond its controls ----

    // The texts as a listener hears them: the layout's spaces left out.
    void spokenTexts_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("status");
        QTest::newRow("reveal, three characters")
            << QStringLiteral("47 沖 縄 県 でした") << QStringLiteral("47 沖縄県でした") << false;
        QTest::newRow("reveal, four characters")
            << QStringLiteral("14 神奈川県 でした") << QStringLiteral("14 神奈川県でした") << false;
        QTest::newRow("error text") << QStringLiteral("タイマーを取得できません.")
                                    << QStringLiteral("タイマーを取得できません.") << false;
        QTest::newRow("score") << QStringLiteral("    0 点") << QStringLiteral("0点") << true;
        QTest::newRow("full score")
            << QStringLiteral("26000 点") << QStringLiteral("26000点") << true;
        QTest::newRow("seconds") << QStringLiteral("  5.0 秒") << QStringLiteral("5.0秒") << true;
        QTest::newRow("right answers")
            << QStringLiteral(" 3／ 7") << QStringLiteral("3／7") << true;
    }
    void spokenTexts() {
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        QFETCH(bool, status);
        QCOMPARE(status ? kenmei::SpokenStatus(shown) : kenmei::UnpaddedText(shown), spoken);
    }

    // Each text is shown to assistive technology as a notification that
    // nothing draws, one notification after another.
    void announcementsAreNotifications() {
        WindowFixture f;
        HeardEvents().clear();
        f.ClickButton(f.form->ButtonBegin());
        std::vector<Heard> shown;
        for (const Heard& h : HeardEvents()) {
            if (h.type == QAccessible::ObjectShow) {
                shown.push_back(h);
            }
        }
        QCOMPARE(shown.size(), 2u);
        QVERIFY(shown[0].object != shown[1].object);
        QStringList names;
        for (const Heard& h : shown) {
            QAccessibleInterface* notice = Interface(h.object);
            QCOMPARE(notice->role(), QAccessible::Notification);
            QCOMPARE(notice->parent()->object(), f.form.get());
            QVERIFY(!static_cast<QWidget*>(h.object)->isVisible());
            names << notice->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("0／0"), QStringLiteral("0点")}));
    }

    // What a listener hears through one game: the score and the right answers
    // as they change, the chosen name before the score it brings, the
    // seconds at ten and each of the last five, never every tenth.
    void gameIsAnnounced() {
        WindowFixture f;
        BoxCloser closer;
        QStringList beforeBox;
        closer.whileUp = [&] { beforeBox = f.form->Announcer().Announced(); };
        const auto heardSince = [&](qsizetype before) {
            return f.form->Announcer().Announced().mid(before);
        };
        f.ClickButton(f.form->ButtonBegin());
        QCOMPARE(heardSince(0), (QStringList{QStringLiteral("0／0"), QStringLiteral("0点")}));

        // A right answer: the name, the score, the right answers.
        qsizetype before = f.form->Announcer().Announced().size();
        int code = f.form->Game().AnswerCode();
        QString name =
            kenmei::ChoiceAccessibleName(code, f.form->RadioGroupKenmei()->ItemText(code));
        f.Ticks(57);
        f.ClickChoice(code);
        QCOMPARE(heardSince(before),
                 (QStringList{name, QStringLiteral("1243点"), QStringLiteral("1／1")}));

        // A wrong answer: the name is in the box's words (see
        // revealBoxIsAnAlert); the right answers follow the box.
        code = f.form->Game().AnswerCode() % 47 + 1;
        before = f.form->Announcer().Announced().size();
        f.ClickChoice(code);
        QTRY_COMPARE(closer.seen.size(), 1u);
        QCOMPARE(beforeBox.mid(before), QStringList{});
        QCOMPARE(heardSince(before), QStringList{QStringLiteral("1／2")});

        // A time-out.
        before = f.form->Announcer().Announced().size();
        f.Ticks(300);
        QTRY_COMPARE(closer.seen.size(), 2u);
        QCOMPARE(beforeBox.mid(before),
                 (QStringList{QStringLiteral("10.0秒"), QStringLiteral("5.0秒"),
                              QStringLiteral("4.0秒"), QStringLiteral("3.0秒"),
                              QStringLiteral("2.0秒"), QStringLiteral("1.0秒")}));
    }

    // A question disables the choice list and enables it again within one
    // event: a listener hears nothing of that, and the list is enabled.
    void newQuestionSaysNothingOfTheChoices() {
        WindowFixture f;
        HeardEvents().clear();
        f.ClickButton(f.form->ButtonBegin());
        QCoreApplication::processEvents();
        TRadioGroup* list = f.form->RadioGroupKenmei();
        for (int i = 0; i < list->Count(); ++i) {
            for (const Heard& h : HeardFor(list->Choice(i), QAccessible::StateChanged)) {
                QVERIFY2(!h.changed.disabled, qPrintable(list->Choice(i)->objectName()));
            }
            QVERIFY(list->Choice(i)->isEnabled());
        }
    }

    // ---- The message boxes stay alerts ----

    // Its text is read without the list's padding, and read with the OK
    // button that takes the focus (as its description, with the title and
    // the name chosen; the text is the button's label, so that a reader of
    // the whole box reads it once).
    void revealBoxIsAnAlert() {
        WindowFixture f;
        BoxCloser closer;
        QAccessible::Role role = QAccessible::NoRole;
        QString text, labelName, description;
        bool labelsButton = false;
        closer.whileUp = [&] {
            QWidget* box = QApplication::activeModalWidget();
            role = Interface(box)->role();
            auto* message = qobject_cast<QMessageBox*>(box);
            QVERIFY(message);
            text = message->text();
            auto* label = message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            labelName = Interface(label)->text(QAccessible::Name);
            QAccessibleInterface* ok = Interface(message->defaultButton());
            description = ok->text(QAccessible::Description);
            for (const auto& relation : Interface(label)->relations(QAccessible::AllRelations)) {
                labelsButton |= relation.first->object() == message->defaultButton();
            }
        };
        f.ClickButton(f.form->ButtonBegin());
        const int code = f.form->Game().AnswerCode();
        f.ClickChoice(0);  // never the answer
        QTRY_VERIFY(!closer.seen.empty());
        QCOMPARE(role, QAccessible::AlertMessage);
        QVERIFY(text.endsWith(QStringLiteral(" でした")));
        const QString spoken =
            kenmei::ChoiceAccessibleName(code, f.form->RadioGroupKenmei()->ItemText(code)) +
            QStringLiteral("でした");
        QCOMPARE(labelName, spoken);
        QCOMPARE(description,
                 kenmei::ApplicationTitle() + QStringLiteral(" 空の選択肢ではなく ") + spoken);
        QVERIFY(labelsButton);
    }

    // Drawn inside its window (where the window system cannot be told that a
    // box is modal) as on a window of its own, the box reads the same: an
    // alert named by its caption, with its text and one OK button, inside
    // the program's window; its coming up is announced.
    void revealBoxReadsTheSameInsideTheWindow_data() {
        QTest::addColumn<bool>("inside");
        QTest::newRow("a window of its own") << false;
        if (BoxesInsideWindowAnywhere()) {
            QTest::newRow("inside the main window") << true;
        }
    }
    void revealBoxReadsTheSameInsideTheWindow() {
        QFETCH(bool, inside);
        kenmei::SetApplicationTitle(QStringLiteral("/usr/games/kenmei"));
        const ScopedWindowRules rules(RulesWithBoxesInside(inside));
        {
            WindowFixture f;
            QAccessible::Role role = QAccessible::NoRole;
            QString name, value, buttons;
            bool inWindow = false;
            int alerts = 0;
            ModalBoxCloser closer([&](QMessageBox& box) {
                QAccessibleInterface* iface = Interface(&box);
                role = iface->role();
                name = iface->text(QAccessible::Name);
                value = iface->text(QAccessible::Value);
                std::function<void(QAccessibleInterface*)> findButtons =
                    [&](QAccessibleInterface* at) {
                        for (int i = 0; i < at->childCount(); ++i) {
                            QAccessibleInterface* child = at->child(i);
                            if (child->role() == QAccessible::Button) {
                                buttons += child->text(QAccessible::Name);
                            }
                            findButtons(child);
                        }
                    };
                findButtons(iface);
                for (QAccessibleInterface* up = iface->parent(); up; up = up->parent()) {
                    inWindow = inWindow || up->object() == f.form.get();
                }
                alerts = static_cast<int>(HeardFor(&box, QAccessible::Alert).size());
                box.defaultButton()->click();
            });
            HeardEvents().clear();
            kenmei::ShowRevealBox(QStringLiteral("01 北 海 道 でした"));
            QCOMPARE(role, QAccessible::AlertMessage);
            QCOMPARE(name, QStringLiteral("Kenmei"));
            QCOMPARE(value, QStringLiteral("01 北 海 道 でした"));
            QCOMPARE(buttons, QStringLiteral("OK"));
            QCOMPARE(inWindow, inside);
            QCOMPARE(alerts, 1);
        }
    }

    void errorBoxIsAnAlert() {
        BoxCloser closer;
        QAccessible::Role role = QAccessible::NoRole;
        closer.whileUp = [&] { role = Interface(QApplication::activeModalWidget())->role(); };
        kenmei::ShowErrorBox(QStringLiteral("エラー"));
        QCOMPARE(closer.seen.size(), 1u);
        QCOMPARE(role, QAccessible::AlertMessage);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
