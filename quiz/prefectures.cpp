/*
 * Holds the choice list's texts in code order, so that an entry's index is also the answer code
 * the game compares with; PrefectureEntry reads one after checking its index.
 */
#include "quiz/prefectures.h"

namespace kenmei {

// Each name fills the width of four full-width characters: three-character
// names carry an ASCII space between each two characters.
const std::array<std::string_view, kPrefectureEntries> kPrefectures = {
    "",
    "01 北 海 道",
    "02 青 森 県",
    "03 岩 手 県",
    "04 宮 城 県",
    "05 秋 田 県",
    "06 山 形 県",
    "07 福 島 県",
    "08 茨 城 県",
    "09 栃 木 県",
    "10 群 馬 県",
    "11 埼 玉 県",
    "12 千 葉 県",
    "13 東 京 都",
    "14 神奈川県",
    "15 新 潟 県",
    "16 富 山 県",
    "17 石 川 県",
    "18 福 井 県",
    "19 山 梨 県",
    "20 長 野 県",
    "21 岐 阜 県",
    "22 静 岡 県",
    "23 愛 知 県",
    "24 三 重 県",
    "25 滋 賀 県",
    "26 京 都 府",
    "27 大 阪 府",
    "28 兵 庫 県",
    "29 奈 良 県",
    "30 和歌山県",
    "31 鳥 取 県",
    "32 島 根 県",
    "33 岡 山 県",
    "34 広 島 県",
    "35 山 口 県",
    "36 徳 島 県",
    "37 香 川 県",
    "38 愛 媛 県",
    "39 高 知 県",
    "40 福 岡 県",
    "41 佐 賀 県",
    "42 長 崎 県",
    "43 熊 本 県",
    "44 大 分 県",
    "45 宮 崎 県",
    "46 鹿児島県",
    "47 沖 縄 県",
};

std::string_view PrefectureEntry(int index) {
    // Checked as int, before the cast: -1 turned into std::size_t would become a huge index. 47 is
    // the last entry; 48 already gives an empty text.
    if (index < 0 || index >= kPrefectureEntries) {
        return {};
    }
    return kPrefectures[static_cast<std::size_t>(index)];
}

}  // namespace kenmei
