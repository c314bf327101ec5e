#pragma once

#include <QString>
#include <string_view>

namespace kenmei {

// A UTF-8 text of the program as a QString.
inline QString QText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kenmei
