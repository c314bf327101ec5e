// The bundled faces: every shown character comes from them where the classic
// Japanese faces are missing, and their line height is the font's pixel size.
//
// CTest runs this suite twice: with tests/fonts-hidden.conf, a machine without
// any Japanese font whose fontconfig aliases the classic names to Latin faces,
// and with the machine's own fonts, where other Japanese faces may compete with
// the bundled ones as fallbacks.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <set>
#include "ui/qtext.h"

#include "assets/assets.h"
#include "common/texts.h"
#include "ui/fonts.h"

namespace {

// Each distinct character of every text the program can show, and of the
// application title; line breaks are not drawn.
QStringList ShownCharacters() {
    std::set<char32_t> codes;
    std::vector<std::string> texts = kenmei::texts::AllShownTexts();
    texts.emplace_back("Kenmei");
    for (const std::string& text : texts) {
        for (char32_t c : kenmei::QText(text).toUcs4()) {
            if (c != U'\r' && c != U'\n') {
                codes.insert(c);
            }
        }
    }
    QStringList characters;
    for (char32_t c : codes) {
        characters << QString::fromUcs4(&c, 1);
    }
    return characters;
}

QList<QGlyphRun> GlyphRuns(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

// Whether the machine has the classic face that this font asks for first.
bool ClassicFaceInstalled(const QFont& font) {
    using namespace kenmei::texts;
    const QString first = font.families().value(0);
    for (std::string_view classic : {kFacePGothic, kFaceGothic, kFaceMincho}) {
        if (first == kenmei::QText(classic)) {
            return QFontDatabase::hasFamily(first);
        }
    }
    return false;
}

}  // namespace

class TestFonts : public QObject {
    Q_OBJECT

    QString latinFaceBefore_;

  private slots:
    void initTestCase() {
        for (const char* path : {kenmei::assets::kFontGothic, kenmei::assets::kFontGothicMono,
                                 kenmei::assets::kFontMincho}) {
            QVERIFY2(QFile::exists(QString::fromLatin1(path)), path);
        }
        QVERIFY(kenmei::RegisterBundledFonts());
        const QList<QGlyphRun> latin = GlyphRuns(QApplication::font(), QStringLiteral("Kenmei"));
        QVERIFY(!latin.isEmpty());
        latinFaceBefore_ = latin.first().rawFont().familyName();
        kenmei::UseBundledFallbackForApplicationFont();
    }

    // The machine's own Japanese faces, which compete with the bundled ones
    // as fallbacks: none where its fonts are hidden, whose run fails on this
    // skip.
    void japaneseFacesBesideTheBundledOnes() {
        const QStringList bundled = {QString::fromLatin1(kenmei::kBundledGothic),
                                     QString::fromLatin1(kenmei::kBundledGothicMono),
                                     QString::fromLatin1(kenmei::kBundledMincho)};
        QStringList own;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
            if (!bundled.contains(family)) {
                own << family;
            }
        }
        if (!own.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("the machine's own Japanese faces: ") +
                             own.join(QStringLiteral(", "))));
        }
    }

    void everyShownCharacterComesFromABundledFace_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("bundledFamily");
        QTest::addColumn<bool>("asciiFromAnyFace");
        const QString gothic = QString::fromLatin1(kenmei::kBundledGothic);
        QTest::newRow("PGothic 12 (window, buttons)") << kenmei::PGothicFont(12) << gothic << false;
        QTest::newRow("PGothic 16 (choice list)") << kenmei::PGothicFont(16) << gothic << false;
        QTest::newRow("Gothic 19 (status fields)")
            << kenmei::GothicFont(19) << QString::fromLatin1(kenmei::kBundledGothicMono) << false;
        QTest::newRow("Mincho 21 bold (instructions)")
            << kenmei::MinchoFont(21, true) << QString::fromLatin1(kenmei::kBundledMincho) << false;
        // Message boxes: Latin text may keep the platform's face.
        QTest::newRow("application font") << QApplication::font() << gothic << true;
    }
    void everyShownCharacterComesFromABundledFace() {
        QFETCH(QFont, font);
        QFETCH(QString, bundledFamily);
        QFETCH(bool, asciiFromAnyFace);
        if (ClassicFaceInstalled(font)) {
            QSKIP("the classic face is installed here, and the window uses it");
        }
        QStringList wrong;
        for (const QString& character : ShownCharacters()) {
            const bool anyFace = asciiFromAnyFace && character.front().unicode() < 0x80;
            const QList<QGlyphRun> runs = GlyphRuns(font, character);
            bool ok = !runs.isEmpty();
            QStringList drawnBy;
            for (const QGlyphRun& run : runs) {
                drawnBy << run.rawFont().familyName();
                ok = ok && !run.glyphIndexes().isEmpty() &&
                     !run.glyphIndexes().contains(quint32{0}) &&
                     (anyFace || run.rawFont().familyName() == bundledFamily);
            }
            if (!ok) {
                wrong << QStringLiteral("U+%1 %2 drawn by [%3]")
                             .arg(character.front().unicode(), 4, 16, QLatin1Char('0'))
                             .arg(character, drawnBy.join(QStringLiteral(", ")));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void applicationFontKeepsItsLatinFace() {
        const QList<QGlyphRun> runs = GlyphRuns(QApplication::font(), QStringLiteral("Kenmei"));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName(), latinFaceBefore_);
    }

    void lineIsAsHighAsThePixelSize_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("bundledFamily");
        for (int px : {12, 16, 19, 21}) {
            const QByteArray size = QByteArray::number(px);
            QTest::newRow("Gothic " + size)
                << kenmei::PGothicFont(px) << QString::fromLatin1(kenmei::kBundledGothic);
            QTest::newRow("Gothic Mono " + size)
                << kenmei::GothicFont(px) << QString::fromLatin1(kenmei::kBundledGothicMono);
            QTest::newRow("Mincho bold " + size)
                << kenmei::MinchoFont(px, true) << QString::fromLatin1(kenmei::kBundledMincho);
        }
    }
    void lineIsAsHighAsThePixelSize() {
        QFETCH(QFont, font);
        QFETCH(QString, bundledFamily);
        if (ClassicFaceInstalled(font)) {
            QSKIP("the classic face is installed here, and the window uses it");
        }
        QCOMPARE(QFontInfo(font).family(), bundledFamily);
        const QFontMetrics metrics(font);
        QCOMPARE(metrics.height(), font.pixelSize());
        QCOMPARE(metrics.lineSpacing(), font.pixelSize());
        QCOMPARE(metrics.ascent() + metrics.descent(), font.pixelSize());
    }

    // The Mincho is a bold face of its own, not a regular one thickened by Qt.
    void minchoIsABoldFace() {
        const QString family = QString::fromLatin1(kenmei::kBundledMincho);
        QCOMPARE(QFontDatabase::styles(family), QStringList{QStringLiteral("Bold")});
        QCOMPARE(QFontDatabase::weight(family, QStringLiteral("Bold")), int(QFont::Bold));
        QVERIFY(QFontInfo(kenmei::MinchoFont(21, true)).bold());
    }

    // The status texts right-align their numbers with ASCII spaces: in the
    // Gothic all half-width characters are equally wide, and so are all
    // full-width ones.
    void gothicKeepsEvenCells() {
        const QFont font = kenmei::GothicFont(19);
        if (ClassicFaceInstalled(font)) {
            QSKIP("the classic face is installed here, and the window uses it");
        }
        const QFontMetrics metrics(font);
        const int half = metrics.horizontalAdvance(QLatin1Char('0'));
        const int full = metrics.horizontalAdvance(QChar(0x70B9));  // 点
        QVERIFY(half > 0 && full > half);
        for (const QString& character : ShownCharacters()) {
            QCOMPARE(metrics.horizontalAdvance(character),
                     character.front().unicode() < 0x80 ? half : full);
        }
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
