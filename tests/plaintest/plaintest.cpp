/*
 * Converts text between UTF-8 and the UTF-16 units that QString holds, and runs test functions and
 * prints their results. A run goes Start, then Function for each test, then Finish. Function sets
 * the current row, the place and a cleared failure flag before it calls the test. The macros
 * inside the test reach the same Runner through Current, and a failed Check raises the flag, which
 * Function reads afterwards to choose the total that grows.
 */
#include "plaintest.h"

#include <cstdlib>

// ---- Strings ----

QString QString::fromUtf8(const char* text, qsizetype size) {
    // A negative size means that the text ends at its first zero byte; with a size given, zero
    // bytes inside it are kept.
    const std::string bytes = size < 0 ? std::string(text) : std::string(text, size);
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length, and the mask drops its marker bits. For E7 82 B9 (点) the
        // length is 3 and 7 is left; then (7 << 6) | 2 is 1C2, and (1C2 << 6) | 39 is 70B9.
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < bytes.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        if (code >= 0x10000) {
            // Above FFFF a character takes two units of ten bits each: 1F600 leaves F600, which
            // splits into 3D and 200 and becomes D83D DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

QByteArray QString::toUtf8() const {
    std::string out;
    for (std::size_t i = 0; i < s_.size(); ++i) {
        char32_t code = s_[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < s_.size()) {
            // The increment takes the pair's second unit as well, so that the loop does not encode
            // it again by itself.
            code = 0x10000 + ((code - 0xD800) << 10) + (s_[++i] - 0xDC00);
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

qsizetype QString::count(QChar c) const {
    qsizetype n = 0;
    for (char16_t u : s_) {
        n += u == c.unicode() ? 1 : 0;
    }
    return n;
}

QString QString::arg(int value, int fieldWidth, int base, QChar fill) const {
    std::u16string digits;
    // Negated as unsigned, since the lowest int has no positive counterpart. The loop below runs
    // at least once, so 0 gives "0".
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
    do {
        digits.insert(digits.begin(), u"0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % base]);
        magnitude /= base;
    } while (magnitude > 0);
    if (value < 0) {
        digits.insert(digits.begin(), u'-');
    }
    while (static_cast<int>(digits.size()) < fieldWidth) {
        digits.insert(digits.begin(), fill.unicode());
    }
    // The lowest-numbered place marker, as Qt's arg takes it.
    std::size_t at = std::u16string::npos;
    // Above any digit, so the first marker found is taken. A marker is % and one digit from 1 to
    // 9; "%2 %1" fills %1 first, and the next arg call fills %2.
    int lowest = 100;
    for (std::size_t i = 0; i + 1 < s_.size(); ++i) {
        if (s_[i] == u'%' && s_[i + 1] >= u'1' && s_[i + 1] <= u'9' && s_[i + 1] - u'0' < lowest) {
            lowest = s_[i + 1] - u'0';
            at = i;
        }
    }
    if (at == std::u16string::npos) {
        return *this;
    }
    std::u16string out = s_;
    out.replace(at, 2, digits);
    return out;
}

// ---- The tests ----

namespace plaintest {

Runner& Runner::Current() {
    static Runner runner;
    return runner;
}

void Runner::Start(const char* testCase) {
    testCase_ = testCase;
    started_ = std::chrono::steady_clock::now();
    std::printf("********* Start testing of %s *********\n", testCase);
    std::printf("Config: Using QtTest library (plain, without Qt), the browser\n");
    Function("initTestCase", nullptr, [] {});
}

bool Runner::Check(bool ok, const std::string& message, const char* file, int line) {
    if (ok || failed_) {
        // After the first failure in a row later ones print nothing, but still return false so
        // that the macro leaves its function.
        return ok;
    }
    failed_ = true;
    const bool blacklisted = blacklisted_.count(where_.substr(0, where_.find('('))) > 0;
    std::printf("%s: %s::%s %s\n   Loc: [%s(%d)]\n", blacklisted ? "BFAIL  " : "FAIL!  ",
                testCase_.c_str(), where_.c_str(), message.c_str(), file, line);
    std::fflush(stdout);
    return false;
}

void Runner::Function(const char* name, const std::function<void()>& data,
                      const std::function<void()>& function) {
    columns_.clear();
    rows_.clear();
    if (data) {
        data();
    }
    // Without a data function the test runs once with a nameless row, shown as "name()". A data
    // function that adds no rows means no run and no count.
    const std::vector<Row> rows = rows_.empty() && !data ? std::vector<Row>{Row{}} : rows_;
    const bool blacklisted = blacklisted_.count(name) > 0;
    for (const Row& row : rows) {
        row_ = &row;
        failed_ = false;
        where_ = std::string(name) + "(" + row.name + ")";
        function();
        // Blacklisted runs have a total of their own, passed or not, so they leave the exit status
        // alone.
        if (blacklisted) {
            ++blacklistedCount_;
            if (!failed_) {
                std::printf("BPASS  : %s::%s\n", testCase_.c_str(), where_.c_str());
            }
        } else if (failed_) {
            ++failures_;
        } else {
            ++passed_;
            std::printf("PASS   : %s::%s\n", testCase_.c_str(), where_.c_str());
        }
        std::fflush(stdout);
    }
    // The rows die with this call, so the pointer must not outlive it.
    row_ = nullptr;
}

int Runner::Finish() {
    Function("cleanupTestCase", nullptr, [] {});
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started_)
                        .count();
    std::printf("Totals: %d passed, %d failed, %d skipped, %d blacklisted, %lldms\n", passed_,
                failures_, skipped_, blacklistedCount_, static_cast<long long>(ms));
    std::printf("********* Finished testing of %s *********\n", testCase_.c_str());
    std::fflush(stdout);
    return failures_ == 0 ? 0 : 1;
}

}  // namespace plaintest
