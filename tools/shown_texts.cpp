// Prints every text the program can show, one per line (UTF-8), for the font
// generator: the bundled faces hold exactly the characters of these texts.
#include <cstdio>
#include <string>

#include "common/texts.h"

int main() {
    for (const std::string& text : kenmei::texts::AllShownTexts()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
