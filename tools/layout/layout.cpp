// Prints the window's layout, one rectangle a line: NAME X Y W H ANCHOR, in
// client coordinates at the reference client size. ANCHOR is "top" or
// "bottom"; a bottom rectangle keeps its distance from the client's bottom
// edge, so at client height H its y is Y + H - the reference height. The
// client area comes first, then the controls in the table's order, then the
// choice list's cells by item index. Plain C++: it builds without Qt.

#include <cstdio>
#include <string>
#include <string_view>

#include "common/layout.h"

namespace {

void PrintLine(std::string_view name, const kenmei::layout::Rect& r,
               kenmei::layout::Anchor anchor) {
    std::printf("%.*s %d %d %d %d %s\n", static_cast<int>(name.size()), name.data(), r.x, r.y,
                r.width, r.height, anchor == kenmei::layout::Anchor::Top ? "top" : "bottom");
}

}  // namespace

int main() {
    namespace layout = kenmei::layout;
    PrintLine("Client", {0, 0, layout::kReferenceClient.width, layout::kReferenceClient.height},
              layout::Anchor::Top);
    for (const layout::Control& control : layout::kControls) {
        PrintLine(control.name, layout::ClientRect(control), layout::ClientAnchor(control));
    }
    const layout::Control& list = layout::Find("RadioGroupKenmei");
    const layout::Rect origin = layout::ClientRect(list);
    for (int i = 0; i < layout::kChoiceCount; ++i) {
        const layout::Rect cell = layout::ChoiceCell(i);
        PrintLine("Choice" + std::to_string(i),
                  {origin.x + cell.x, origin.y + cell.y, cell.width, cell.height},
                  layout::ClientAnchor(list));
    }
    return 0;
}
