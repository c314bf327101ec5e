/*
 * Picks readable text colours for grounds that do not follow the desktop theme, by comparing
 * relative luminances, and hands them to the status fields and the choice list. Each field's
 * ground is read at the time of the call, so a later change of ground needs another call.
 */
#include "ui/colours.h"

#include <algorithm>
#include <cmath>

#include "ui/label.h"
#include "ui/radiogroup.h"

namespace kenmei {

QColor TextColourOn(const QColor& ground, const QColor& desktopText) {
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double a = luminance(ground);
    const double b = luminance(desktopText);
    // White text on lime gives 1.05 / 0.7652, about 1.4, so black is used; black text gives about
    // 15.3 and stays.
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    return contrast >= 4.5 ? desktopText : QColor(Qt::black);
}

void FollowDesktopText(const QPalette& desktop, std::initializer_list<TLabel*> fields,
                       TRadioGroup* list) {
    const QColor desktopText = desktop.color(QPalette::WindowText);
    for (TLabel* field : fields) {
        field->SetTextColor(TextColourOn(field->Color(), desktopText));
    }
    QPalette lime = desktop;
    const QColor onLime = TextColourOn(kLime, desktopText);
    lime.setColor(QPalette::Window, kLime);
    lime.setColor(QPalette::Button, kLime);
    // The disabled group is left as the desktop has it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        lime.setColor(QPalette::Active, role, onLime);
        lime.setColor(QPalette::Inactive, role, onLime);
    }
    list->setPalette(lime);
}

}  // namespace kenmei
