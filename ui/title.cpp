/*
 * Derives the application title from the program's path and keeps it in one static string for the
 * run.
 */
#include "ui/title.h"

#include <algorithm>

namespace kenmei {

namespace {

QString& Title() {
    static QString title;
    return title;
}

}  // namespace

QString DeriveApplicationTitle(const QString& programPath) {
    QString name = programPath;
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a separator both searches give -1, so mid(0) keeps the whole name.
    // "/opt/KENMEI.x.bin" becomes "KENMEI" and then "Kenmei".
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

QString ApplicationTitle() {
    return Title();
}

void SetApplicationTitle(const QString& programPath) {
    Title() = DeriveApplicationTitle(programPath);
    if (Title().isEmpty()) {
        Title() = DeriveApplicationTitle(QStringLiteral("kenmei"));
    }
}

}  // namespace kenmei
