// A statement file cut off before its closing tags: the rows before the cut load, and the
// user is told the file is incomplete and how many rows were read.
#include "reader_support.h"

using namespace mv;
using readertest::ReaderTest;

namespace {

class OFXIncompleteTest : public ReaderTest {
protected:
    // The fixture's text cut just before the n-th occurrence of the marker (n = 1 first).
    QString CutCopy(const char* fixture, const QByteArray& marker, int n) {
        QFile in(Fixture(fixture));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray text = in.readAll();
        qsizetype at = -1;
        for (int i = 0; i < n; ++i) {
            at = text.indexOf(marker, at + 1);
            EXPECT_GE(at, 0) << marker.constData();
        }
        return Write(QStringLiteral("cut_") + QString::fromLatin1(fixture), text.left(at));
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
    } cases[] = {
        {"checking.ofx", "1452687~7", "<STMTTRN>", 3, 2},      // bank list cut before its 3rd row
        {"fidelity.ofx", "1234567890", "<INCOME>", 1, 8},       // investment list cut mid-way
        {"checking.ofx", "1452687~7", "</BANKTRANLIST>", 1, 3}, // every row, but no closing tags
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        PrepareGrid();
        const int before = int(prompter.boxes.size());
        EXPECT_EQ(Load(CutCopy(c.fixture, c.marker, c.n), "OFX", c.acct), c.rows);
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
    }
    EXPECT_EQ(prompter.Count("incomplete"), 0);
}

} // namespace
