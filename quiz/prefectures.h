#pragma once

#include <array>
#include <string_view>

namespace kenmei {

// The choice list's entries, index = JIS prefecture code. Entry 0 is the
// unlabelled choice that no question ever has as its answer. Texts are UTF-8.
inline constexpr int kPrefectureEntries = 48;
inline constexpr int kFirstCode = 1;
inline constexpr int kLastCode = 47;

extern const std::array<std::string_view, kPrefectureEntries> kPrefectures;

// Text of entry `index` (0 to 47); an empty text for any other index.
std::string_view PrefectureEntry(int index);

}  // namespace kenmei
