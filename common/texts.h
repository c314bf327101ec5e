#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kenmei::texts {

// Every text of the window, UTF-8.
inline constexpr std::string_view kWindowCaption = "都道府県のシルエットを見てどこか答える";
inline constexpr std::string_view kChoiceListCaption = "都道府県　ＪＩＳコード";
inline constexpr std::string_view kBeginCaption = "開始 (&B)";
inline constexpr std::string_view kCloseCaption = "終了 (&X)";
inline constexpr std::string_view kLabelBackCaption = "LabelBack";
inline constexpr std::string_view kTenCaption = "      点";
inline constexpr std::string_view kLimitCaption = "      秒";
inline constexpr std::string_view kAtariCaption = "／";

// The instruction text: five lines joined by lone carriage returns.
inline constexpr std::string_view kInstructions =
    "開始ボタンを押してください\r\r\r"
    "都道府県のシルエットが現れます\r\r"
    "下のリストの中から正しい名前を\r\r"
    "選んでクリックしてください\r\r"
    "ただし，島や湖は消えています";

inline constexpr std::string_view kTimerError = "タイマーを取得できません";
inline constexpr std::string_view kPictureError = "内蔵の画像を読み込めません";
inline constexpr std::string_view kOkButton = "OK";
// Printed on standard error (not drawn by the program) when no window can be
// opened at all.
inline constexpr std::string_view kNoDisplayError = "画面を開けません";

// Read by assistive technology only, never drawn: the accessible name of the
// unlabelled choice 0, "the empty choice".
inline constexpr std::string_view kEmptyChoiceName = "空の選択肢";
// Read by assistive technology only: the reveal box after a wrong choice,
// "{chosen}ではなく {reveal text}" ("not {chosen} but {answer}").
inline constexpr std::string_view kNotChosen = "ではなく ";

// The font face names the window asks for first.
inline constexpr std::string_view kFacePGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFaceGothic = "ＭＳ ゴシック";
inline constexpr std::string_view kFaceMincho = "ＭＳ 明朝";

// An error's text as the error box shows it: a full stop added unless the
// message is empty or already ends in one (or in a character before it).
std::string ErrorText(std::string_view message);

// What assistive technology reads for choice `index` of the list, whose
// text is `text`: "01 北海道" for "01 北 海 道" (the name without the spaces
// that pad it), kEmptyChoiceName for the unlabelled choice.
std::string ChoiceAccessibleName(int index, std::string_view text);

// A text as it is read out: without the spaces that pad the names to four
// full-width characters ("47 沖 縄 県 でした" is read "47 沖縄県でした").
std::string UnpaddedText(std::string_view text);

// Whether the seconds field is read out to assistive technology when
// `ticks` are left: at 10 seconds and at each of the last five, never every
// tenth, which no listener could follow.
constexpr bool IsSpokenSecond(int ticks) {
    return ticks == 100 || (ticks > 0 && ticks <= 50 && ticks % 10 == 0);
}

// A status text as it is read out: without the spaces that align it
// (" 5.0 秒" is read "5.0秒").
std::string SpokenStatus(std::string_view text);

// The texts that the program can put in front of the player: the captions,
// the instruction text, the choice list's entries, the status texts, the
// reveal texts and the error texts. The seconds and the right answers come
// with every value they can take; the score only with every 1111th value up
// to the highest, which between them hold every digit.
std::vector<std::string> AllShownTexts();
// Of those, the status fields' texts, and all but those and the
// instructions: the captions, the choice list's entries, the reveal texts
// and the error texts.
std::vector<std::string> StatusTexts();
std::vector<std::string> CaptionTexts();

}  // namespace kenmei::texts
