#include <QStringEncoder>
#include <QTest>

#include "quiz/prefectures.h"
#include "ui/qtext.h"

using kenmei::kPrefectures;

class TestPrefectures : public QObject {
    Q_OBJECT

  private slots:
    void listHas48EntriesAndEntry0IsEmpty() {
        QCOMPARE(kPrefectures.size(), std::size_t{48});
        QVERIFY(kPrefectures[0].empty());
        QVERIFY(kenmei::PrefectureEntry(-1).empty());
        QVERIFY(kenmei::PrefectureEntry(48).empty());
    }

    void entryForm() {
        QStringEncoder sjis("Shift_JIS");
        QVERIFY2(sjis.isValid(), "no Shift-JIS encoder");
        for (int i = 1; i <= 47; ++i) {
            const QString entry = kenmei::QText(kPrefectures[std::size_t(i)]);
            const QByteArray ctx = entry.toUtf8();

            QVERIFY2(entry.startsWith(QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0'))), ctx);

            const auto spaces = entry.count(QLatin1Char(' '));
            const bool fourCharacterName = i == 14 || i == 30 || i == 46;
            QCOMPARE(spaces, fourCharacterName ? 1 : 3);
            QVERIFY2(!entry.contains(QChar(0x3000)) && !entry.endsWith(QLatin1Char(' ')), ctx);

            int cells = 0;
            for (QChar c : entry) {
                cells += c.unicode() < 0x80 ? 1 : 2;
            }
            QCOMPARE(cells, 11);

            const QByteArray encoded = sjis.encode(entry);
            QVERIFY2(!sjis.hasError(), ctx);
            QCOMPARE(encoded.size(), 11);
        }
    }

    void sampleEntries_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 1 << QStringLiteral("01 北 海 道");
        QTest::newRow("capital") << 13 << QStringLiteral("13 東 京 都");
        QTest::newRow("four characters") << 14 << QStringLiteral("14 神奈川県");
        QTest::newRow("fu") << 27 << QStringLiteral("27 大 阪 府");
        QTest::newRow("last") << 47 << QStringLiteral("47 沖 縄 県");
    }
    void sampleEntries() {
        QFETCH(int, index);
        QFETCH(QString, text);
        const auto entry = kenmei::PrefectureEntry(index);
        QCOMPARE(kenmei::QText(entry), text);
    }
};

QTEST_GUILESS_MAIN(TestPrefectures)
#include "tst_prefectures.moc"
