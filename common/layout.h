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

// The cells of RadioGroupKenmei's choices at the reference size, in the
// bundled font: columns filled top to bottom, then left to right, so that
// item index = column × rows + row. In the list's coordinates.
struct ChoiceGrid {
    int left;
    int top;
    int columnPitch;
    int rowPitch;
    int rows;
    int columns;
};
inline constexpr ChoiceGrid kChoiceCells{8, 18, 110, 24, 6, 8};
inline constexpr int kChoiceCount = kChoiceCells.rows * kChoiceCells.columns;

constexpr Rect ChoiceCell(int index) {
    const ChoiceGrid& g = kChoiceCells;
    return {g.left + (index / g.rows) * g.columnPitch, g.top + (index % g.rows) * g.rowPitch,
            g.columnPitch, g.rowPitch};
}

}  // namespace kenmei::layout
