#include "common/texts.h"

#include "quiz/game.h"
#include "quiz/prefectures.h"

namespace kenmei::texts {

std::string ErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

std::string SpokenStatus(std::string_view text) {
    std::string spoken;
    for (char c : text) {
        if (c != ' ') {
            spoken += c;
        }
    }
    return spoken;
}

std::string ChoiceAccessibleName(int index, std::string_view text) {
    if (index == 0 || text.empty()) {
        return std::string(kEmptyChoiceName);
    }
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return std::string(text);
    }
    std::string name(text.substr(0, space + 1));
    for (char c : text.substr(space + 1)) {
        if (c != ' ') {
            name += c;
        }
    }
    return name;
}

std::vector<std::string> AllShownTexts() {
    std::vector<std::string> all = CaptionTexts();
    all.emplace_back(kInstructions);
    for (std::string& status : StatusTexts()) {
        all.push_back(std::move(status));
    }
    return all;
}

std::vector<std::string> CaptionTexts() {
    std::vector<std::string> all;
    for (std::string_view t : {kWindowCaption, kChoiceListCaption, kBeginCaption, kCloseCaption,
                               kTimerError, kOkButton}) {
        all.emplace_back(t);
    }
    all.push_back(std::string(kTimerError) + ".");
    all.push_back(std::string(kPictureError) + ".");
    for (std::string_view entry : kPrefectures) {
        all.emplace_back(entry);
        all.push_back(RevealText(entry));
    }
    return all;
}

std::vector<std::string> StatusTexts() {
    std::vector<std::string> all{std::string(kTenCaption), std::string(kLimitCaption),
                                 std::string(kAtariCaption)};
    for (int ten = 0; ten <= kQuestionsPerGame * (kPointsPerRightAnswer + kTicksPerQuestion);
         ten += 1111) {
        all.push_back(FormatTen(ten));
    }
    for (int ticks = 0; ticks <= kTicksPerQuestion; ++ticks) {
        all.push_back(FormatLimit(ticks, "."));
        all.push_back(FormatLimit(ticks, ","));
    }
    for (int judged = 0; judged <= kQuestionsPerGame; ++judged) {
        all.push_back(FormatAtari(judged, judged));
    }
    return all;
}

}  // namespace kenmei::texts
