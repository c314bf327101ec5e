#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "common/texts.h"
#include "ui/choice.h"
#include "ui/label.h"
#include "ui/notice.h"
#include "ui/panel.h"
#include "ui/qtext.h"
#include "ui/radiogroup.h"

namespace kenmei {

QString EmptyChoiceAccessibleName() {
    return QText(texts::kEmptyChoiceName);
}

QString ChoiceAccessibleName(int index, const QString& text) {
    return QString::fromStdString(texts::ChoiceAccessibleName(index, text.toStdString()));
}

QString CaptionAccessibleText(const QString& caption) {
    return TLabel::AccessibleText(caption);
}

namespace {

// " (&B)" at the end of a button's caption: the key it marks.
const QRegularExpression& KeyInCaption() {
    static const QRegularExpression key(QStringLiteral("\\s*\\(&(.)\\)$"));
    return key;
}

}  // namespace

QString ButtonAccessibleName(const QString& caption) {
    QString name = caption;
    name.remove(KeyInCaption());
    name.remove(QLatin1Char('&'));
    return name;
}

QString ButtonKey(const QString& caption) {
    const QRegularExpressionMatch key = KeyInCaption().match(caption);
    return key.hasMatch() ? key.captured(1).toUpper() : QString();
}

QString UnpaddedText(const QString& text) {
    return QString::fromStdString(texts::UnpaddedText(text.toStdString()));
}

QString SpokenStatus(const QString& text) {
    return QString::fromStdString(texts::SpokenStatus(text.toStdString()));
}

namespace {

// A label: static text whose text and name are its caption.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return Text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // The text interface: read-only, no selection, the caret at the start.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = Text();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

  private:
    QString Text() const {
        return CaptionAccessibleText(static_cast<TLabel*>(widget())->Caption());
    }
};

// The choice list: a grouping named by its caption.
class RadioGroupAccessible : public QAccessibleWidget {
  public:
    explicit RadioGroupAccessible(TRadioGroup* group)
        : QAccessibleWidget(group, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<TRadioGroup*>(widget())->Caption();
        }
        return QAccessibleWidget::text(t);
    }
};

// A button that assistive technology presses. Pressing it is a click, which
// comes from the event loop as for Qt's own buttons, so that the caller has
// its answer before a message box can open; a disabled button offers none.
class PressableAccessible : public QAccessibleWidget {
  public:
    PressableAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    QStringList actionNames() const override {
        QStringList names;
        if (Pressable()->isEnabled()) {
            names << pressAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            if (Pressable()->isEnabled()) {
                Pressable()->animateClick();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

  private:
    QAbstractButton* Pressable() const { return static_cast<QAbstractButton*>(widget()); }
};

// A choice: a radio button, checked while it is the marked choice. Pressing it
// is a click on it, with the list's rules: the marked choice raises nothing.
class ChoiceAccessible : public PressableAccessible {
  public:
    explicit ChoiceAccessible(TChoice* choice)
        : PressableAccessible(choice, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return ChoiceAccessibleName(Choice()->Index(), Choice()->text());
        }
        return PressableAccessible::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = PressableAccessible::state();
        s.checkable = true;
        s.checked = Choice()->isChecked();
        return s;
    }

  private:
    TChoice* Choice() const { return static_cast<TChoice*>(widget()); }
};

// A button of the window: named by its caption without its key, which is its
// key binding instead (typed alone, or with Alt).
class ButtonAccessible : public PressableAccessible {
  public:
    explicit ButtonAccessible(QPushButton* button)
        : PressableAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return ButtonAccessibleName(Button()->text());
        }
        if (t == QAccessible::Accelerator) {
            return ButtonKey(Button()->text());
        }
        return PressableAccessible::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = PressableAccessible::state();
        s.pressed = Button()->isDown();
        return s;
    }

    // AT-SPI's form: the mnemonic, the path to it (none), the accelerator.
    QStringList keyBindingsForAction(const QString& actionName) const override {
        const QString key = ButtonKey(Button()->text());
        if (actionName != pressAction() || key.isEmpty()) {
            return {};
        }
        return {QStringLiteral("Alt+") + key, QString(), key};
    }

  private:
    QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
};

// An announcement: a notification named by its text.
class NoticeAccessible : public QAccessibleWidget {
  public:
    explicit NoticeAccessible(TNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}
};

bool Is(const QString& className, const QMetaObject& meta) {
    return className == QLatin1StringView(meta.className());
}

// The class of the program's main window.
const QMetaObject*& WindowClass() {
    static const QMetaObject* window = nullptr;
    return window;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (Is(className, TChoice::staticMetaObject)) {
        return new ChoiceAccessible(static_cast<TChoice*>(widget));
    }
    if (Is(className, TLabel::staticMetaObject)) {
        return new LabelAccessible(static_cast<TLabel*>(widget));
    }
    if (Is(className, TRadioGroup::staticMetaObject)) {
        return new RadioGroupAccessible(static_cast<TRadioGroup*>(widget));
    }
    if (Is(className, TNotice::staticMetaObject)) {
        return new NoticeAccessible(static_cast<TNotice*>(widget));
    }
    if (qobject_cast<QPushButton*>(widget) && qobject_cast<TPanel*>(widget->parentWidget())) {
        return new ButtonAccessible(static_cast<QPushButton*>(widget));
    }
    if (WindowClass() && Is(className, *WindowClass())) {
        // The main window: a frame, named by its caption (the window title).
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility(const QMetaObject& window) {
    WindowClass() = &window;
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

}  // namespace kenmei
