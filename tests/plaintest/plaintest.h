/*
 * The macros at the end turn each check into a call on one shared Runner. For a test with a table,
 * the data function names the columns, then adds rows with newRow or addRow and their values with
 * <<. Runner::Function then calls the test once for each row, and QFETCH reads that row's values
 * by column name. A failed check is reported with its source text and place, and makes the macro
 * return from the function it stands in.
 */
#pragma once

// The part of Qt Test and of Qt's strings that the quiz's tests use, for the
// browser, where there is no Qt: the same test files build on the desktop
// with Qt Test and here with this header (the folder's QTest, QString, ...
// stand in for Qt's). The test functions are listed by moc.py from the test
// file's "private slots:", in place of Qt's moc; the output and the totals
// line are Qt Test's.

#include <any>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using qint64 = std::int64_t;
using qsizetype = std::ptrdiff_t;

// ---- Strings ----

class QChar {
  public:
    constexpr QChar() = default;
    constexpr QChar(char16_t c) : c_(c) {}  // NOLINT: implicit, as Qt's
    // Keeps the low 16 bits, so a code point above FFFF does not fit into one QChar.
    constexpr QChar(int c) : c_(static_cast<char16_t>(c)) {}
    constexpr char16_t unicode() const { return c_; }
    friend constexpr bool operator==(QChar a, QChar b) { return a.c_ == b.c_; }

  private:
    char16_t c_ = 0;
};

// Made explicitly but converted to QChar implicitly, so it can be passed wherever a QChar
// parameter stands, as in endsWith(QLatin1Char(')')).
struct QLatin1Char {
    constexpr explicit QLatin1Char(char c) : c_(c) {}
    constexpr operator QChar() const { return QChar(static_cast<char16_t>(c_)); }
    char c_;
};

// Its size() hides the unsigned one of std::string, so that counts compare as signed numbers, as
// with Qt's class.
class QByteArray : public std::string {
  public:
    using std::string::string;
    QByteArray(std::string s) : std::string(std::move(s)) {}
    qsizetype size() const { return static_cast<qsizetype>(std::string::size()); }
    const char* constData() const { return c_str(); }
    operator const char*() const { return c_str(); }
};

// Sizes, iteration and count work on UTF-16 units, not characters: 点 counts as 1, a character
// above FFFF as 2. Narrow text has no constructor here and must come in through fromUtf8 or
// fromStdString.
class QString {
  public:
    QString() = default;
    QString(const char16_t* text) : s_(text) {}
    QString(std::u16string s) : s_(std::move(s)) {}

    static QString fromUtf8(const char* text, qsizetype size = -1);
    static QString fromStdString(const std::string& text) {
        return fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    static QString number(qint64 n) { return fromStdString(std::to_string(n)); }
    static QString number(double n) {
        // Six significant digits: 1234567.0 gives "1.23457e+06".
        std::ostringstream out;
        out << n;  // as Qt's 'g' with 6 digits
        return fromStdString(out.str());
    }
    QByteArray toUtf8() const;
    std::string toStdString() const { return toUtf8(); }

    qsizetype size() const { return static_cast<qsizetype>(s_.size()); }
    bool isEmpty() const { return s_.empty(); }
    std::u16string::const_iterator begin() const { return s_.begin(); }
    std::u16string::const_iterator end() const { return s_.end(); }

    // Searching backwards from position 0 tries that position alone, so a long text is not
    // scanned. An empty prefix matches.
    bool startsWith(const QString& s) const { return s_.rfind(s.s_, 0) == 0; }
    bool endsWith(QChar c) const { return !s_.empty() && s_.back() == c.unicode(); }
    bool contains(QChar c) const { return s_.find(c.unicode()) != std::u16string::npos; }
    qsizetype count(QChar c) const;
    // The lowest %n replaced by `value` in `base`, padded to `fieldWidth` with `fill`.
    QString arg(int value, int fieldWidth = 0, int base = 10, QChar fill = u' ') const;

    friend bool operator==(const QString& a, const QString& b) { return a.s_ == b.s_; }
    friend QString operator+(const QString& a, const QString& b) { return a.s_ + b.s_; }

  private:
    std::u16string s_;
};

// The empty u"" joined to the literal makes the whole of it UTF-16, so the argument must be a
// string literal, not a variable.
#define QStringLiteral(text) QString(u"" text)
// The pointer belongs to a temporary that dies at the end of the full expression: pass it straight
// to a call, never keep it.
#define qPrintable(string) (string).toUtf8().constData()

// encode gives an empty array for every text, so a result means nothing unless isValid was asked
// first.
class QStringEncoder {
  public:
    explicit QStringEncoder(const char*) {}
    bool isValid() const { return false; }  // no encoders without Qt
    bool hasError() const { return true; }
    QByteArray encode(const QString&) { return {}; }
};

class QObject {};

// The test functions are private, and the friend declaration lets plaintest_run call them. It
// names the global function only if the test class itself is in the global namespace. With `slots`
// defined as nothing, "private slots:" becomes plain "private:".
#define Q_OBJECT friend int plaintest_run();
#define slots

int plaintest_run();  // written by moc.py for the test file

// ---- The tests ----

namespace plaintest {

// Values as Qt Test prints them where it can.
template <typename T>
std::string Printed(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return '"' + value.toStdString() + '"';
    } else if constexpr (std::is_same_v<T, std::string>) {
        return '"' + value + '"';
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_arithmetic_v<T>) {
        std::ostringstream out;
        // The plus sign promotes small integer types, so a char prints as its number: 'A' as 65.
        // Doubles that differ after the sixth digit print alike, though Compare tells them apart.
        out << +value;
        return out.str();
    } else {
        return "<not printable>";
    }
}

// Holds the table of the test being run, the outcome of its current row and the totals. Columns
// and values are matched by position alone: the second value added to a row belongs to the second
// column. Function empties the table before each test.
class Runner {
  public:
    static Runner& Current();

    void Start(const char* testCase);
    // Runs `function` once, or once for each row that `data` adds.
    void Function(const char* name, const std::function<void()>& data,
                  const std::function<void()>& function);
    int Finish();
    // Takes bare function names without a row, and must be called before those functions run, as
    // Function looks the name up when it starts.
    void SetBlacklisted(std::set<std::string> names) { blacklisted_ = std::move(names); }

    // QTest's table.
    void AddColumn(const char* name) { columns_.emplace_back(name); }
    void AddRow(std::string name) { rows_.push_back({std::move(name), {}}); }
    // Goes to the newest row, so a row must have been added first.
    void AddValue(std::any value) { rows_.back().values.push_back(std::move(value)); }
    template <typename T>
    T Fetch(const char* column) const;

    // A failed check: reported once, and the function stops.
    bool Check(bool ok, const std::string& message, const char* file, int line);

  private:
    struct Row {
        std::string name;
        std::vector<std::any> values;
    };
    std::string testCase_;
    std::set<std::string> blacklisted_;
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
    // Points into the rows that Function holds while it runs; null at other times, when Fetch
    // finds nothing.
    const Row* row_ = nullptr;
    bool failed_ = false;
    std::string where_;  // "TestGame::statusTexts(ten 0)"
    int passed_ = 0, failures_ = 0, skipped_ = 0, blacklistedCount_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// The stored type must be exactly T, as any_cast converts nothing: a value added as 5 and fetched
// as bool throws std::bad_any_cast. An unknown column, or a row with too few values, gives a
// message on stderr and a default T, without failing the test by itself.
template <typename T>
T Runner::Fetch(const char* column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i] == column && row_ && i < row_->values.size()) {
            return std::any_cast<T>(row_->values[i]);
        }
    }
    std::fprintf(stderr, "QFETCH: no column %s\n", column);
    return T{};
}

// The two sides may differ in type as long as == accepts them. `a` and `b` are their source texts,
// so a failure shows both the expression and its value.
template <typename A, typename B>
bool Compare(const A& actual, const B& expected, const char* a, const char* b, const char* file,
             int line) {
    if (actual == expected) {
        return true;
    }
    std::string message = "Compared values are not the same\n   Actual   (";
    message += a;
    message += "): " + Printed(actual) + "\n   Expected (" + b + "): " + Printed(expected);
    return Runner::Current().Check(false, message, file, line);
}

// Carries no state: each << appends to the newest row, so a row's values must be complete before
// the next row is added.
struct RowBuilder {
    template <typename T>
    RowBuilder& operator<<(const T& value) {
        Runner::Current().AddValue(std::any(value));
        return *this;
    }
};

}  // namespace plaintest

namespace QTest {

// T is not recorded; the type that counts is that of the value streamed into the row.
template <typename T>
void addColumn(const char* name) {
    plaintest::Runner::Current().AddColumn(name);
}
inline plaintest::RowBuilder newRow(const char* name) {
    plaintest::Runner::Current().AddRow(name);
    return {};
}
// The name is cut to 255 characters. The arguments go on to snprintf, so they must be plain values
// that match the format, not string objects.
template <typename... Args>
plaintest::RowBuilder addRow(const char* format, Args... args) {
    char name[256];
    std::snprintf(name, sizeof name, format, args...);
    return newRow(name);
}

}  // namespace QTest

// Declares a local variable whose name is also the column's name.
#define QFETCH(Type, name) Type name = plaintest::Runner::Current().Fetch<Type>(#name)
// The return leaves only the function or lambda that holds the macro, which must return void; a
// caller of such a helper goes on running.
#define QCOMPARE(actual, expected)                                                         \
    do {                                                                                   \
        if (!plaintest::Compare(actual, expected, #actual, #expected, __FILE__, __LINE__)) \
            return;                                                                        \
    } while (false)
// The message is built even when the condition holds, so its expression must be valid then too.
#define QVERIFY2(condition, message)                                                           \
    do {                                                                                       \
        if (!plaintest::Runner::Current().Check(                                               \
                static_cast<bool>(condition),                                                  \
                std::string("'" #condition "' returned FALSE. (") + (message) + ")", __FILE__, \
                __LINE__))                                                                     \
            return;                                                                            \
    } while (false)
#define QVERIFY(condition)                                                                       \
    do {                                                                                         \
        if (!plaintest::Runner::Current().Check(static_cast<bool>(condition),                    \
                                                "'" #condition "' returned FALSE. ()", __FILE__, \
                                                __LINE__))                                       \
            return;                                                                              \
    } while (false)
// Catches Exception and types derived from it; any other exception goes on out of the test
// function.
#define QVERIFY_THROWS_EXCEPTION(Exception, expression)                                    \
    do {                                                                                   \
        bool plaintestThrown = false;                                                      \
        try {                                                                              \
            expression;                                                                    \
        } catch (const Exception&) {                                                       \
            plaintestThrown = true;                                                        \
        }                                                                                  \
        if (!plaintest::Runner::Current().Check(                                           \
                plaintestThrown, "Expected exception of type " #Exception " to be thrown", \
                __FILE__, __LINE__))                                                       \
            return;                                                                        \
    } while (false)
// Spins without sleeping or running an event loop, so the condition must come true through its own
// evaluation, the clock or another thread. QVERIFY evaluates it once more at the end, so it must
// bear being repeated.
#define QTRY_VERIFY_WITH_TIMEOUT(condition, ms)                                     \
    do {                                                                            \
        const auto plaintestUntil =                                                 \
            std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);       \
        while (!(condition) && std::chrono::steady_clock::now() < plaintestUntil) { \
        }                                                                           \
        QVERIFY(condition);                                                         \
    } while (false)
#define QTEST_GUILESS_MAIN(TestObject) \
    int main() {                       \
        return plaintest_run();        \
    }
#define QTEST_APPLESS_MAIN(TestObject) QTEST_GUILESS_MAIN(TestObject)
