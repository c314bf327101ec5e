// Prints every text the program can show, one per line (UTF-8), for the font
// generator: the bundled faces hold exactly the characters of these texts.
// With "status" only the status fields' texts, with "instructions" only the
// instructions, with "captions" all the others: what each of the page's
// cut-down faces holds (monospaced, Mincho, Gothic).
#include <cstdio>
#include <string>
#include <string_view>

#include "common/texts.h"

int main(int argc, char** argv) {
    namespace texts = kenmei::texts;
    const std::string_view which = argc > 1 ? argv[1] : "";
    const std::vector<std::string> shown =
        which == "status"         ? texts::StatusTexts()
        : which == "instructions" ? std::vector<std::string>{std::string(texts::kInstructions)}
        : which == "captions"     ? texts::CaptionTexts()
                                  : texts::AllShownTexts();
    for (const std::string& text : shown) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
