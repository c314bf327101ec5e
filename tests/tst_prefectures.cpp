/*
 * Checks the list of prefecture entries from three sides: its size and the lookup outside its
 * range, the layout of each entry in display cells and in Shift-JIS bytes, and the exact text.
 * Entries pass through QText to become QStrings before they are examined. The layout tests loop
 * over 1 to 47, while the text test is data-driven: Qt Test runs everyEntry_data first and then
 * everyEntry once per row. The tests share no state, so they can run alone or in any order.
 */
#include <QStringEncoder>
#include <QTest>

#include "quiz/prefectures.h"
#include "ui/qtext.h"

using kenmei::kPrefectures;

class TestPrefectures : public QObject {
    Q_OBJECT

  private slots:
    // Entry 0 is a blank placeholder, so that an index equals the number printed in its entry. The
    // indexes -1 and 48 lie just outside 0..47, where the lookup must return an empty entry.
    void listHas48EntriesAndEntry0IsEmpty() {
        QCOMPARE(kPrefectures.size(), std::size_t{48});
        QVERIFY(kPrefectures[0].empty());
        QVERIFY(kenmei::PrefectureEntry(-1).empty());
        QVERIFY(kenmei::PrefectureEntry(48).empty());
    }

    // Starts at 1 because the empty entry 0 would fail the number check.
    void entryForm() {
        for (int i = 1; i <= 47; ++i) {
            const QString entry = kenmei::QText(kPrefectures[std::size_t(i)]);
            const QByteArray ctx = entry.toUtf8();

            // Pads the number to two digits in base 10, so 7 must give "07 " and 14 must give "14
            // ".
            QVERIFY2(entry.startsWith(QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0'))), ctx);

            const auto spaces = entry.count(QLatin1Char(' '));
            // A three-character name has one space after the number and one in each of its two
            // gaps, three in all. These three names have four characters and no gaps, which leaves
            // the one space after the number.
            const bool fourCharacterName = i == 14 || i == 30 || i == 46;
            QCOMPARE(spaces, fourCharacterName ? 1 : 3);
            QVERIFY2(!entry.contains(QChar(0x3000)) && !entry.endsWith(QLatin1Char(' ')), ctx);

            int cells = 0;
            for (QChar c : entry) {
                // ASCII counts as one cell, anything else as two. Entry 13 gives 2 digits + 3
                // spaces + 3 x 2 = 11, and entry 14 gives 2 + 1 + 4 x 2 = 11.
                cells += c.unicode() < 0x80 ? 1 : 2;
            }
            QCOMPARE(cells, 11);
        }
    }

    // Each entry is 11 bytes in Shift-JIS, the fixed width the list is laid out in.
    void entryFitsShiftJis() {
        QStringEncoder sjis("Shift_JIS");
        QVERIFY2(sjis.isValid(), "no Shift-JIS encoder");
        for (int i = 1; i <= 47; ++i) {
            const QString entry = kenmei::QText(kPrefectures[std::size_t(i)]);
            // encode() returns a lazy object, and the conversion runs when it is assigned to the
            // QByteArray. The explicit type therefore matters: hasError() on the next line needs
            // the conversion to be done.
            const QByteArray encoded = sjis.encode(entry);
            QVERIFY2(!sjis.hasError(), entry.toUtf8());
            QCOMPARE(encoded.size(), 11);
        }
    }

    // The whole list, entry by entry: a swapped pair or one changed character fails here.
    void everyEntry_data() {
        // The column names must match the QFETCH names in everyEntry. Each row is named after its
        // index, so a failure report shows which entry differs.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addRow("%02d", 0) << 0 << QStringLiteral("");
        QTest::addRow("%02d", 1) << 1 << QStringLiteral("01 北 海 道");
        QTest::addRow("%02d", 2) << 2 << QStringLiteral("02 青 森 県");
        QTest::addRow("%02d", 3) << 3 << QStringLiteral("03 岩 手 県");
        QTest::addRow("%02d", 4) << 4 << QStringLiteral("04 宮 城 県");
        QTest::addRow("%02d", 5) << 5 << QStringLiteral("05 秋 田 県");
        QTest::addRow("%02d", 6) << 6 << QStringLiteral("06 山 形 県");
        QTest::addRow("%02d", 7) << 7 << QStringLiteral("07 福 島 県");
        QTest::addRow("%02d", 8) << 8 << QStringLiteral("08 茨 城 県");
        QTest::addRow("%02d", 9) << 9 << QStringLiteral("09 栃 木 県");
        QTest::addRow("%02d", 10) << 10 << QStringLiteral("10 群 馬 県");
        QTest::addRow("%02d", 11) << 11 << QStringLiteral("11 埼 玉 県");
        QTest::addRow("%02d", 12) << 12 << QStringLiteral("12 千 葉 県");
        QTest::addRow("%02d", 13) << 13 << QStringLiteral("13 東 京 都");
        QTest::addRow("%02d", 14) << 14 << QStringLiteral("14 神奈川県");
        QTest::addRow("%02d", 15) << 15 << QStringLiteral("15 新 潟 県");
        QTest::addRow("%02d", 16) << 16 << QStringLiteral("16 富 山 県");
        QTest::addRow("%02d", 17) << 17 << QStringLiteral("17 石 川 県");
        QTest::addRow("%02d", 18) << 18 << QStringLiteral("18 福 井 県");
        QTest::addRow("%02d", 19) << 19 << QStringLiteral("19 山 梨 県");
        QTest::addRow("%02d", 20) << 20 << QStringLiteral("20 長 野 県");
        QTest::addRow("%02d", 21) << 21 << QStringLiteral("21 岐 阜 県");
        QTest::addRow("%02d", 22) << 22 << QStringLiteral("22 静 岡 県");
        QTest::addRow("%02d", 23) << 23 << QStringLiteral("23 愛 知 県");
        QTest::addRow("%02d", 24) << 24 << QStringLiteral("24 三 重 県");
        QTest::addRow("%02d", 25) << 25 << QStringLiteral("25 滋 賀 県");
        QTest::addRow("%02d", 26) << 26 << QStringLiteral("26 京 都 府");
        QTest::addRow("%02d", 27) << 27 << QStringLiteral("27 大 阪 府");
        QTest::addRow("%02d", 28) << 28 << QStringLiteral("28 兵 庫 県");
        QTest::addRow("%02d", 29) << 29 << QStringLiteral("29 奈 良 県");
        QTest::addRow("%02d", 30) << 30 << QStringLiteral("30 和歌山県");
        QTest::addRow("%02d", 31) << 31 << QStringLiteral("31 鳥 取 県");
        QTest::addRow("%02d", 32) << 32 << QStringLiteral("32 島 根 県");
        QTest::addRow("%02d", 33) << 33 << QStringLiteral("33 岡 山 県");
        QTest::addRow("%02d", 34) << 34 << QStringLiteral("34 広 島 県");
        QTest::addRow("%02d", 35) << 35 << QStringLiteral("35 山 口 県");
        QTest::addRow("%02d", 36) << 36 << QStringLiteral("36 徳 島 県");
        QTest::addRow("%02d", 37) << 37 << QStringLiteral("37 香 川 県");
        QTest::addRow("%02d", 38) << 38 << QStringLiteral("38 愛 媛 県");
        QTest::addRow("%02d", 39) << 39 << QStringLiteral("39 高 知 県");
        QTest::addRow("%02d", 40) << 40 << QStringLiteral("40 福 岡 県");
        QTest::addRow("%02d", 41) << 41 << QStringLiteral("41 佐 賀 県");
        QTest::addRow("%02d", 42) << 42 << QStringLiteral("42 長 崎 県");
        QTest::addRow("%02d", 43) << 43 << QStringLiteral("43 熊 本 県");
        QTest::addRow("%02d", 44) << 44 << QStringLiteral("44 大 分 県");
        QTest::addRow("%02d", 45) << 45 << QStringLiteral("45 宮 崎 県");
        QTest::addRow("%02d", 46) << 46 << QStringLiteral("46 鹿児島県");
        QTest::addRow("%02d", 47) << 47 << QStringLiteral("47 沖 縄 県");
    }
    // Compares the lookup function and the array itself with the same text, so the two cannot
    // drift apart.
    void everyEntry() {
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(kenmei::QText(kenmei::PrefectureEntry(index)), text);
        QCOMPARE(kenmei::QText(kPrefectures[std::size_t(index)]), text);
    }
};

QTEST_GUILESS_MAIN(TestPrefectures)
#include "tst_prefectures.moc"
