/*
 * Prepares the window's texts for display and for reading aloud, and lists the texts it can show.
 * The first group works on UTF-8 byte by byte, which is sound because no byte of a multi-byte
 * character is below 0x80. The second builds its lists from the same constants and formatting
 * functions, so a new caption has to be added there by hand.
 */
#include "common/texts.h"

#include "quiz/game.h"
#include "quiz/prefectures.h"

namespace kenmei::texts {

std::string ErrorText(std::string_view message) {
    std::string text(message);
    // The cast matters where char is signed: the last byte of a Japanese character is 0x80 or more
    // and would otherwise compare as negative, leaving the message without its full stop.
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
    return UnpaddedText(text);
}

std::string UnpaddedText(std::string_view text) {
    // A padding space stands between two characters outside ASCII: in UTF-8,
    // between a byte of 0x80 or more and one that begins such a character.
    std::string unpadded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In "01 北 海 道" the first space follows the ASCII digit 1 and stays; the other two go. The
        // index tests keep a space at either end and prevent reads outside the text.
        const bool padding = text[i] == ' ' && i > 0 && i + 1 < text.size() &&
                             static_cast<unsigned char>(text[i - 1]) >= 0x80 &&
                             static_cast<unsigned char>(text[i + 1]) >= 0x80;
        if (!padding) {
            unpadded += text[i];
        }
    }
    return unpadded;
}

std::vector<std::string> AllShownTexts() {
    std::vector<std::string> all = CaptionTexts();
    all.emplace_back(kInstructions);
    // The temporary list lives until the loop ends, so its strings can be moved out.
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
    all.push_back(ErrorText(kTimerError));
    all.push_back(ErrorText(kPictureError));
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
        // Both decimal separators are listed, so the texts cover either form.
        all.push_back(FormatLimit(ticks, "."));
        all.push_back(FormatLimit(ticks, ","));
    }
    for (int judged = 0; judged <= kQuestionsPerGame; ++judged) {
        all.push_back(FormatAtari(judged, judged));
    }
    return all;
}

}  // namespace kenmei::texts
