#include "ui/application.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <exception>

#include "ui/fonts.h"
#include "ui/qtext.h"
#include "ui/texts.h"

namespace kenmei {

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath;
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + QLatin1Char('.');
    }
    return message;
}

namespace {

QString& Title() {
    static QString title;
    return title;
}

// A message box that stands in the middle of the screen.
class CentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QSize size = frameGeometry().size();
            move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
        }
    }
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    // The message boxes are the only text in the application's own font: it
    // gets the bundled Gothic behind it when the first box is needed, not
    // while the window is starting.
    static const bool fallback =
        (RegisterBundledFonts(), UseBundledFallbackForApplicationFont(), true);
    (void)fallback;
    CentredMessageBox box;
    box.setObjectName(icon == QMessageBox::Critical ? QStringLiteral("ErrorBox")
                                                    : QStringLiteral("RevealBox"));
    box.setWindowTitle(Title());
    box.setIcon(icon);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    box.setWindowIcon(QIcon(none));  // no icon in the title bar
    QPushButton* ok = box.addButton(QText(texts::kOkButton), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

QString ApplicationTitle() {
    return Title();
}

void ShowRevealBox(const QString& text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& message) {
    ShowBox(QMessageBox::Critical, ErrorText(message));
}

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Not the display name: Qt would add that to the main window's caption.
    Title() = ApplicationTitle(applicationFilePath());
    setApplicationName(Title());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
    return false;
}

}  // namespace kenmei
