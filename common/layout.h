#pragma once

// The window's layout: where every control stands in the reference client
// area, and how it follows a client area of another size. Plain C++, so that
// tools without Qt can read it too.

#include <array>
#include <string_view>

namespace kenmei::layout {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
};

// The client area for which every rectangle below is given.
inline constexpr Size kReferenceClient{897, 627};

// How a control follows a client area other than the reference one. A control
// is kept at the top, or keeps its distance from the bottom edge; it may
// stretch with the client's width or height, keeping its distance from the
// right or bottom edge (never below zero).
enum class Anchor { Top, Bottom };

struct Control {
    std::string_view name;
    std::string_view parent;  // empty: the client area itself
    Rect rect;                // in the parent's coordinates, at the reference size
    Anchor anchor = Anchor::Top;
    bool stretchWidth = false;
    bool stretchHeight = false;
};

// The controls, in the order the window makes them (their stacking order).
inline constexpr std::array kControls{
    Control{"ImageAll", {}, {185, 24, 800, 507}},
    Control{"LabelBack", {}, {422, 0, 475, 413}, Anchor::Top, true, true},
    Control{"ImageJapan", {}, {0, 0, 422, 413}, Anchor::Top, false, true},
    Control{"ImageOne", {}, {349, 114, 200, 200}},
    Control{"PanelMain", {}, {0, 581, 897, 46}, Anchor::Bottom, true, false},
    Control{"LabelTen", "PanelMain", {385, 11, 115, 25}},
    Control{"LabelLimit", "PanelMain", {561, 11, 115, 25}},
    Control{"LabelAtari", "PanelMain", {222, 10, 115, 25}},
    Control{"ButtonClose", "PanelMain", {799, 12, 75, 25}},
    Control{"ButtonBegin", "PanelMain", {49, 10, 75, 25}},
    Control{"RadioGroupKenmei", {}, {0, 413, 897, 168}, Anchor::Bottom, true, false},
};

// The control named `name`; a name the table lacks does not compile where the
// call is evaluated at compile time.
constexpr const Control& Find(std::string_view name) {
    for (const Control& control : kControls) {
        if (control.name == name) {
            return control;
        }
    }
    throw "no control of that name";
}

// The rectangle of `control` in its parent's coordinates for a parent of
// size `parent` (the client area, or for the panel's children the panel).
constexpr Rect Place(const Control& control, Size parent) {
    const Size reference = control.parent.empty() ? kReferenceClient
                                                  : Size{Find(control.parent).rect.width,
                                                         Find(control.parent).rect.height};
    Rect r = control.rect;
    const int wider = parent.width - reference.width;
    const int taller = parent.height - reference.height;
    if (control.stretchWidth) {
        r.width = r.width + wider < 0 ? 0 : r.width + wider;
    }
    if (control.stretchHeight) {
        r.height = r.height + taller < 0 ? 0 : r.height + taller;
    }
    if (control.anchor == Anchor::Bottom) {
        r.y += taller;
    }
    return r;
}

// The rectangle of `control` in client coordinates at the reference size, and
// whether it keeps its distance from the top or the bottom of the client area.
constexpr Rect ClientRect(const Control& control) {
    if (control.parent.empty()) {
        return control.rect;
    }
    const Rect parent = ClientRect(Find(control.parent));
    return {parent.x + control.rect.x, parent.y + control.rect.y, control.rect.width,
            control.rect.height};
}
constexpr Anchor ClientAnchor(const Control& control) {
    return control.parent.empty() ? control.anchor : ClientAnchor(Find(control.parent));
}

// How the choice list arranges `count` choices in `columns` columns, filled
// top to bottom, then left to right, so that item index = column × rows + row.
// The columns share the width inside the frame, the first 8 pixels from the
// left edge; the rows share the height between the title line and the frame's
// bottom edge, the pixels left over split above and below them. In the list's
// coordinates, for a list of size `list` whose title line is `titleHeight` high.
struct ChoiceGrid {
    int left;
    int top;
    int columnPitch;
    int rowPitch;
    int rows;
    int columns;
};

constexpr ChoiceGrid ArrangeChoices(int count, int columns, Size list, int titleHeight) {
    const int rows = (count + columns - 1) / columns;
    const int free = list.height - titleHeight - 5;
    return {8,
            titleHeight + 1 + (rows > 0 ? (free % rows) / 2 : 0),
            (list.width - 10) / columns,
            rows > 0 ? free / rows : 0,
            rows,
            columns};
}

// The cell of the choice at `index` in `grid`.
constexpr Rect CellOf(const ChoiceGrid& grid, int index) {
    const int column = grid.rows > 0 ? index / grid.rows : 0;
    const int row = grid.rows > 0 ? index % grid.rows : 0;
    return {grid.left + column * grid.columnPitch, grid.top + row * grid.rowPitch, grid.columnPitch,
            grid.rowPitch};
}

// RadioGroupKenmei's 48 choices in 8 columns at the reference size, in the
// bundled font, whose title line is 16 pixels high: 6 rows of cells 110 × 24
// from (8, 18).
inline constexpr int kChoiceCount = 48;
inline constexpr int kChoiceColumns = 8;
inline constexpr int kChoiceTitleHeight = 16;
inline constexpr ChoiceGrid kChoiceCells =
    ArrangeChoices(kChoiceCount, kChoiceColumns,
                   {Find("RadioGroupKenmei").rect.width, Find("RadioGroupKenmei").rect.height},
                   kChoiceTitleHeight);

constexpr Rect ChoiceCell(int index) {
    return CellOf(kChoiceCells, index);
}

}  // namespace kenmei::layout
