#pragma once

#include <QString>

namespace kenmei {

// The application title, from the program file's path: the folders are
// dropped, the name is cut before its first ".", and every character after
// the first is made lower case. Program files on Linux are lower case by
// custom, so the first character is made upper case ("kenmei" reads "Kenmei").
QString DeriveApplicationTitle(const QString& programPath);

// This run's application title, the caption of every message box.
QString ApplicationTitle();

// Names this run after the program file at `programPath`; where that gives no
// title (an empty path), after the program's own name.
void SetApplicationTitle(const QString& programPath);

}  // namespace kenmei
