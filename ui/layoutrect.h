#pragma once

#include <QRect>

#include "common/layout.h"

namespace kenmei {

// A rectangle of the layout table as Qt's.
inline QRect ToQRect(const layout::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace kenmei
