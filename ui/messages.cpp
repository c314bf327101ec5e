#include "ui/messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/texts.h"
#include "ui/qtext.h"

namespace kenmei {

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

QtMessageHandler& QtHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

std::vector<HeldMessage>& Held() {
    static std::vector<HeldMessage> held;
    return held;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        Held().push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The platform's first warning says why, "could not connect to display
    // :57" for instance; Qt's closing words only say that no platform could
    // be had. Another warning (of the locale, say) is taken only where the
    // platform said nothing.
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    const HeldMessage* said = nullptr;
    for (const HeldMessage& message : Held()) {
        if (message.type == QtDebugMsg || message.type == QtInfoMsg) {
            continue;
        }
        const bool platform =
            message.category && QLatin1String(message.category).startsWith(QLatin1String("qt.qpa"));
        if (platform) {
            said = &message;
            break;
        }
        if (!said) {
            said = &message;
        }
    }
    if (said) {
        reason = said->text;
    }
    const QString line =
        QStringLiteral("kenmei: %1: %2\n").arg(QText(texts::kNoDisplayError), reason.simplified());
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

QtMessageHandler& PassedOnTo() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt's messages, less the one of the platform plugin that says nothing.
void LeaveOffIdleMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!IsIdlePlatformMessage(context.category, text)) {
        PassedOnTo()(type, context, text);
    }
}

}  // namespace

bool IsIdlePlatformMessage(const char* category, const QString& text) {
    return category && qstrcmp(category, "qt.qpa.wayland.textinput") == 0 &&
           text.contains(QLatin1String("zwp_text_input_v3_leave")) &&
           text.contains(QLatin1String("Got leave event for surface 0x0 "));
}

StartupMessages::StartupMessages() {
    QtHandler() = qInstallMessageHandler(HoldMessage);
}

void StartupMessages::Release() {
    qInstallMessageHandler(QtHandler());
    std::vector<HeldMessage> held;
    held.swap(Held());
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    const QtMessageHandler previous = qInstallMessageHandler(LeaveOffIdleMessages);
    if (previous != LeaveOffIdleMessages) {  // a second application object finds it in place
        PassedOnTo() = previous;
    }
}

}  // namespace kenmei
