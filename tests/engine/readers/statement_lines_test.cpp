// Reading a statement a block at a time gives the lines reading it whole gave, whatever falls
// on a block's edge; a security's rows are found again after the grid changes.
#include "engine/core/engine_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_date.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// The lines as the whole file decoded and split at CR LF, LF or CR.
QStringList WholeFileLines(const QByteArray& bytes, bool utf8) {
    QString text;
    if (utf8) {
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    } else {
        text = vb::FromCp1252(bytes);
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

} // namespace

TEST(StatementLines, BlocksGiveTheLinesOfTheWholeFile) {
    constexpr int kBlock = 32 * 1024;
    // Line breaks and multi-byte characters placed across the reader's block edges.
    const QByteArray euroUtf8 = "\xE2\x82\xAC";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool utf8;
    };
    const auto filler = [](int n) { return QByteArray(n, 'x'); };
    const std::vector<Case> cases = {
        {"CR LF split over two blocks", filler(kBlock - 1) + "\r\nnext\r\nlast", false},
        {"CR alone at a block's end", filler(kBlock - 1) + "\rnext\n", false},
        {"LF alone at a block's end", filler(kBlock - 1) + "\n\nafter an empty line", false},
        {"a line longer than a block", filler(3 * kBlock + 17) + "\r\nshort", false},
        {"no line break at all", filler(kBlock + 5), false},
        {"Windows-1252 letters", "caf\xE9 \x80 \x93quoted\x94\r\n" + filler(kBlock) + "\xE9\r", false},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFOFXHEADER:100\r\nENCODING:UTF-8\r\n" + filler(kBlock - 40) + euroUtf8 + euroUtf8 + euroUtf8 +
             euroUtf8 + euroUtf8 + "\r\n" + euroUtf8 + "\n",
         true},
        {"UTF-8 declared in the header",
         "OFXHEADER:100\nENCODING:UTF-8\n<OFX>\n" + filler(kBlock - 30) + euroUtf8 + "\n",
         true},
        {"a second byte-order mark is text",
         "\xEF\xBB\xBF\xEF\xBB\xBF" "ENCODING:UTF-8\n" + filler(kBlock) + "\n\xEF\xBB\xBFstart\n", true},
        {"empty file", QByteArray(), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("stmt.ofx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QStringList lines;
        int errNo = 0;
        QString errText;
        ASSERT_TRUE(ReadStatementLines(path, lines, errNo, errText));
        EXPECT_EQ(lines, WholeFileLines(c.bytes, c.utf8));
    }
}

// A line longer than the part length comes in parts that each end just before a "<": joined,
// they give the lines of the whole file, and none holds much more than the part length.
TEST(StatementLines, LongLinesComeInPartsCutBeforeATag) {
    constexpr int kBlock = 32 * 1024;
    const QByteArray euroUtf8 = "\xE2\x82\xAC";
    QByteArray tags;
    for (int i = 0; tags.size() < 3 * kBlock; ++i)
        tags += "<TAG" + QByteArray::number(i % 7) + ">" + QByteArray::number(i);
    const struct {
        const char* name;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"tags over three blocks on one line", "OFXHEADER:100\r\n" + tags + "\r\n<END>", false},
        {"CR LF on a block's edge after a long line", tags.left(kBlock - 1) + "\r\n" + tags.left(5000), false},
        {"a long line without a tag", QByteArray(kBlock + 10, 'x') + "\n<A>b", false},
        {"UTF-8 characters on a block's edge",
         "OFXHEADER:100\nENCODING:UTF-8\n<OFX>\n" + QByteArray(kBlock - 40, 'y') + (euroUtf8 + "<E>").repeated(50) + "\n",
         true},
        {"a UTF-8 character cut by a block's edge inside a line",
         "OFXHEADER:100\nENCODING:UTF-8\n<OFX>\n" + QByteArray(kBlock - 36, 'y') + euroUtf8.repeated(200000) + "<E>\n",
         true},
        {"short lines", "<A>1\r\n<B>2\r\n\r\n<C>", false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("stmt.ofx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const QStringList expected = WholeFileLines(c.bytes, c.utf8);
        qsizetype gap = 0; // the longest run without a "<" (a part ends at the first after its length)
        for (const QString& line : expected)
            for (const QString& run : line.split(QLatin1Char('<')))
                gap = std::max(gap, run.size() + 1);
        for (qsizetype length : {1, 5, 1000, 300000}) {
            SCOPED_TRACE(length);
            StatementLineReader reader;
            int errNo = 0;
            QString errText;
            ASSERT_TRUE(reader.Open(path, errNo, errText));
            QStringList lines;
            QString piece, line;
            bool continues = false, before = false;
            while (reader.NextPiece(piece, continues, QLatin1Char('<'), length)) {
                if (before) {
                    EXPECT_TRUE(piece.startsWith(QLatin1Char('<')));
                }
                if (continues) {
                    EXPECT_GE(piece.size(), length);
                }
                EXPECT_LE(piece.size(), length + gap);
                line += QStringView(piece); // the reader's text is valid until its next call
                before = continues;
                if (!continues) {
                    lines << line;
                    line.clear();
                }
            }
            EXPECT_FALSE(before);
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(StatementLines, MissingFileIsReported) {
    QTemporaryDir dir;
    StatementLineReader reader;
    int errNo = 0;
    QString errText;
    EXPECT_FALSE(reader.Open(dir.filePath(QStringLiteral("none.ofx")), errNo, errText));
    EXPECT_EQ(errNo, 53);
}

// A file far larger than any statement (a one-line memo of hundreds of megabytes) is refused at
// its opening, with a message, before anything is read; one just under the bound opens. In a
// folder others may write, a link in a statement's place is refused, naming it, and the file it
// leads to is not read.
TEST(StatementLines, AFileFarLargerThanAnyStatementOrALinkIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 size;
        bool opens;
    } cases[] = {{"under.ofx", StatementLineReader::kMaxStatementBytes, true},
                 {"over.ofx", StatementLineReader::kMaxStatementBytes + 1, false},
                 {"memo.ofx", 300LL * 1024 * 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(c.size)); // sparse: no disk for the test
        f.close();
        StatementLineReader reader;
        int errNo = 0;
        QString errText;
        EXPECT_EQ(reader.Open(f.fileName(), errNo, errText), c.opens);
        if (c.opens) continue;
        EXPECT_EQ(errNo, 7);
        EXPECT_EQ(errText, "The file is larger than 64 MB, far larger than any statement: it is not read.");
    }

    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    QFile secret(dir.filePath("secret.ofx"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private\r\n");
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), shared + "/planted.ofx"));
    StatementLineReader reader;
    int errNo = 0;
    QString errText;
    EXPECT_FALSE(reader.Open(shared + "/planted.ofx", errNo, errText));
    EXPECT_EQ(errNo, 70);
    EXPECT_TRUE(errText.contains("is a symbolic link")) << errText.toStdString();
    // The same file under its own name in the folder reads.
    ASSERT_TRUE(QFile::copy(secret.fileName(), shared + "/own.ofx"));
    QStringList lines;
    ASSERT_TRUE(ReadStatementLines(shared + "/own.ofx", lines, errNo, errText));
    EXPECT_EQ(lines, QStringList{"private"});
}

TEST(StatementLines, SecurityListFindsRowsAddedAfterTheLastLookup) {
    ResetTrnEngineHooks();
    ResetTrnEngine();
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxCols(16);
    SetupBrokerColumns();
    const auto addRow = [](const QString& cusip) {
        BeginTrnRow();
        SetCellText(ColRawCode, QStringLiteral("dv"));
        SetCellText(ColRawCusip, cusip);
    };
    addRow(QStringLiteral("111"));
    addRow(QStringLiteral("222"));
    SetOFXSecInfo(QStringLiteral("111"), QStringLiteral("AAA"), QStringLiteral("A Inc"), QStringLiteral("stock"));
    addRow(QStringLiteral("111"));
    SetOFXSecInfo(QStringLiteral("111"), QStringLiteral("AAB"), QStringLiteral("A Inc"), QStringLiteral("stock"));
    EXPECT_EQ(g.CellText(ColRawSymbol, 1), QStringLiteral("AAB"));
    EXPECT_EQ(g.CellText(ColRawSymbol, 2), QString());
    EXPECT_EQ(g.CellText(ColRawSymbol, 3), QStringLiteral("AAB"));
    // A row whose CUSIP is changed is found under its new one.
    g.SetCellRaw(ColRawCusip, 2, QStringLiteral("111"));
    SetOFXSecInfo(QStringLiteral("111"), QStringLiteral("AAC"), QStringLiteral("A Inc"), QStringLiteral("stock"));
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(g.CellText(ColRawSymbol, row), QStringLiteral("AAC")) << row;
    EXPECT_EQ(g.Row(), 3); // left on the last row written, as the scan left it
    g.Reset();
}

TEST(StatementLines, CommonDateShapesReadAsBefore) {
    const struct {
        const char* text;
        const char* date; // yyyy-MM-dd, "" for no date
    } cases[] = {
        {"01/02/2003", "2003-01-02"}, {"1/2/03", "2003-01-02"},   {"12/31/99", "1999-12-31"},
        {"2/29/2004", "2004-02-29"},  {"2/29/2003", ""},          {"13/01/2003", ""},
        {"0/1/2003", ""},             {"1/2/0099", ""},           {"1/2/123", "0123-01-02"},
        {"20050101", ""},             {"2005", ""},               {"1/2", ""},
        {"1//2003", ""},              {"1/2/2003 10:30", "2003-01-02"}, {" 1/2/2003", "2003-01-02"},
        {"2003/1/2", "2003-01-02"},   {"1-2-2003", "2003-01-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = vb::ParseDate(QString::fromLatin1(c.text));
        EXPECT_EQ(d ? d->toString(Qt::ISODate) : QString(), QString::fromLatin1(c.date));
        const auto dt = vb::ParseDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(dt ? dt->date().toString(Qt::ISODate) : QString(), QString::fromLatin1(c.date));
    }
}

// A line far longer than any a statement holds stops the reading where it is met, with a
// message; one of the longest length taken reads whole.
TEST(StatementLines, ALineFarLongerThanAnyStatementsStopsTheReading) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        qsizetype length;
        bool reads;
    } cases[] = {{"longest.csv", StatementLineReader::kMaxPieceChars, true},
                 {"longer.csv", StatementLineReader::kMaxPieceChars + 40 * 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first\r\n" + QByteArray(c.length, 'x') + "\r\nlast\r\n");
        f.close();
        QStringList lines;
        int errNo = 0;
        QString errText;
        EXPECT_EQ(ReadStatementLines(f.fileName(), lines, errNo, errText), c.reads);
        if (c.reads) {
            EXPECT_EQ(lines.size(), 3);
            continue;
        }
        EXPECT_EQ(errNo, 14);
        EXPECT_TRUE(errText.endsWith("holds a line or a field of more than 1048576 characters, far longer than any "
                                     "a statement holds: it is not loaded."))
            << errText.toStdString();
    }
}
