#pragma once

class QStyle;

namespace kenmei {

// The style of the error box: the application's, but with one stop icon for
// every box, made once. One style for the application while its style stays
// the same (an earlier one stays with the application: a box may still be
// using it).
QStyle* ErrorBoxStyle();

}  // namespace kenmei
