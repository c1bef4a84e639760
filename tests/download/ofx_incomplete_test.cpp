// A statement file cut off before its closing tags: the rows before the cut load, and the
// user is told the file is incomplete and how many rows were read.
#include "reader_support.h"

using namespace mv;
using readertest::ReaderTest;

namespace {

class OFXIncompleteTest : public ReaderTest {
protected:
    // How the tags' names of a copy are written: as in the fixture, in lower case, or in
    // letters of alternating case starting with a lower one ("<sTmTtRn>").
    enum class TagCase { AsIs, Lower, Alternating };

    // The fixture's text cut just before the n-th occurrence of the marker (n = 1 first; 0
    // keeps the whole text).
    QString CutCopy(const char* fixture, const QByteArray& marker, int n, TagCase tagCase = TagCase::AsIs) {
        QFile in(Fixture(fixture));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        qsizetype at = -1;
        for (int i = 0; i < n; ++i) {
            at = text.indexOf(marker, at + 1);
            EXPECT_GE(at, 0) << marker.constData();
        }
        QByteArray cut = n > 0 ? text.left(at) : text;
        bool inTag = false;
        int letter = 0;
        for (char& c : cut) {
            if (c == '<' || c == '>') {
                inTag = c == '<';
                letter = 0;
            } else if (inTag && tagCase != TagCase::AsIs && c >= 'A' && c <= 'Z') {
                if (tagCase == TagCase::Lower || letter % 2 == 0) c = char(c - 'A' + 'a');
                ++letter;
            }
        }
        return Write(QStringLiteral("cut_") + QString::fromLatin1(fixture), cut);
    }
    QString BoxWith(const QString& part) const {
        for (const QString& box : prompter.boxes)
            if (box.contains(part)) return box;
        return QString();
    }
};

TEST_F(OFXIncompleteTest, CutInsideTheTransactionListSaysSoWithTheRowsRead) {
    const struct {
        const char* fixture;
        const char* acct;
        QByteArray marker;
        int n;
        int rows;
        TagCase tagCase = TagCase::AsIs;
    } cases[] = {
        {"checking.ofx", "1452687~7", "<STMTTRN>", 3, 2},      // bank list cut before its 3rd row
        {"fidelity.ofx", "1234567890", "<INCOME>", 1, 8},       // investment list cut mid-way
        {"checking.ofx", "1452687~7", "</BANKTRANLIST>", 1, 3}, // every row, but no closing tags
        // The open statement and list are told apart from other tags in any case.
        {"checking.ofx", "1452687~7", "<STMTTRN>", 3, 2, TagCase::Lower},
        {"fidelity.ofx", "1234567890", "<INCOME>", 1, 8, TagCase::Lower},
        {"checking.ofx", "1452687~7", "<STMTTRN>", 3, 2, TagCase::Alternating},
        {"fidelity.ofx", "1234567890", "<INCOME>", 1, 8, TagCase::Alternating},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        SCOPED_TRACE(int(c.tagCase));
        PrepareGrid();
        const int before = int(prompter.boxes.size());
        EXPECT_EQ(Load(CutCopy(c.fixture, c.marker, c.n, c.tagCase), "OFX", c.acct), c.rows);
        ASSERT_EQ(prompter.Count("incomplete"), 1);
        const QString box = prompter.boxes.back();
        EXPECT_EQ(int(prompter.boxes.size()), before + 1);
        EXPECT_TRUE(box.contains("cut_" + QString::fromLatin1(c.fixture))) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::number(c.rows) + " transaction(s) were read")) << box.toStdString();
        prompter.boxes.clear();
        prompter.expected.clear();
    }
}

TEST_F(OFXIncompleteTest, WholeFilesSayNothing) {
    const std::pair<const char*, const char*> files[] = {{"checking.ofx", "1452687~7"},
                                                          {"fidelity.ofx", "1234567890"}};
    for (const auto& [f, acct] : files) {
        PrepareGrid();
        EXPECT_GT(Load(Fixture(f), "OFX", acct), 0) << f;
        // Closing tags end their elements in any case.
        for (const TagCase tagCase : {TagCase::Lower, TagCase::Alternating}) {
            PrepareGrid();
            EXPECT_GT(Load(CutCopy(f, QByteArray(), 0, tagCase), "OFX", acct), 0) << f;
        }
    }
    EXPECT_EQ(prompter.Count("incomplete"), 0);
}

} // namespace
