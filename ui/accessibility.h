#pragma once

#include <QObject>
#include <QString>

namespace kenmei {

// What assistive technology reads of the window's own controls: the choices
// are radio buttons named "01 北海道", the choice list a grouping named by its
// caption, the labels static text whose text is their caption, and the window
// (of class `window`) a frame named by its caption.
//
// Installs, once per process, the factory that describes those controls. It
// must come before the first of them is made: Qt keeps the description of a
// control from the first time it is asked for one. Nothing more happens until
// something asks for a description.
void InstallAccessibility(const QMetaObject& window);

// The accessible name of choice `index` with the text `text`: the code, one
// space, the name without its padding spaces ("01 北 海 道" reads
// "01 北海道"); the unlabelled choice 0 is named as the empty choice.
QString ChoiceAccessibleName(int index, const QString& text);

// The accessible name of the unlabelled choice.
QString EmptyChoiceAccessibleName();

// A caption as assistive technology reads it: its lines joined by line feeds.
QString CaptionAccessibleText(const QString& caption);

// A button's caption as a listener needs it: the name without its key, "開始"
// for "開始 (&B)", and the key, "B" ("" where it has none).
QString ButtonAccessibleName(const QString& caption);
QString ButtonKey(const QString& caption);

// A text of the list's layout as a listener needs it: the name in an entry
// without the spaces that pad it ("47 沖 縄 県 でした" reads "47 沖縄県 でした").
QString UnpaddedText(const QString& text);

// A status text as it is spoken: without the spaces that align it
// ("    0 点" is spoken "0点", " 3／ 7" "3／7").
QString SpokenStatus(const QString& text);

}  // namespace kenmei
