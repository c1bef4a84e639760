#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QVariantMap>

using namespace mv;

namespace {

// What a statement transaction's look is, by the split and join it is defined by: the texts
// with the own ID's part (the one before the marker column's) emptied.
QString LookBySplit(const QString& texts) {
    int marker = 0;
    for (int col = ColRawAccount; col < ColRawMarker; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) ++marker;
    QStringList parts = texts.split(QChar(0x1F));
    if (marker < parts.size()) parts[marker].clear();
    return parts.join(QChar(0x1F));
}

TEST(StatementTrnLook, EmptiesOnlyTheOwnIdPartWhateverTheTextsHold) {
    const QChar sep(0x1F);
    QStringList whole;
    for (int i = 0; i < 12; ++i)
        whole << QString("t%1").arg(i);
    const QList<QString> cases = {
        QString(),
        QString("one"),
        whole.mid(0, 5).join(sep),  // fewer parts than the ID's place
        whole.mid(0, 10).join(sep), // the ID's part last
        whole.mid(0, 11).join(sep),
        whole.join(sep),
        QString(12, sep),           // every part empty
        whole.join(sep) + sep + sep, // empty parts after
        [&] {
            QStringList p = whole;
            p[10] = QString();
            return p.join(sep);
        }(),
    };
    for (const QString& texts : cases) {
        SCOPED_TRACE(QString(texts).replace(sep, '|').toStdString());
        EXPECT_EQ(StatementTrnLook(texts), LookBySplit(texts));
        // A key is the texts and the place after its own separator.
        EXPECT_EQ(StatementTrnLookOfKey(texts + QChar(0x1E) + "3"), LookBySplit(texts));
    }
    EXPECT_EQ(StatementTrnLookOfKey(whole.join(sep)), LookBySplit(whole.join(sep))); // no place
}

// Keys are numbered by their looks without the looks being made: two keys share a number
// exactly when their looks are equal.
TEST(StatementTrnLook, KeysAreNumberedAsTheirLooksCompare) {
    const QChar sep(0x1F);
    QStringList whole;
    for (int i = 0; i < 12; ++i)
        whole << QString("t%1").arg(i);
    const auto with = [&](int part, const QString& text) {
        QStringList p = whole;
        p[part] = text;
        return p.join(sep);
    };
    const auto key = [](const QString& texts, int nth) {
        return StatementTrnKey{texts + QChar(0x1E) + QString::number(nth), nth};
    };
    int id = 0; // the own ID's part
    for (int col = ColRawAccount; col < ColRawMarker; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) ++id;
    const std::vector<StatementTrnKey> keys = {
        key(whole.join(sep), 1),
        key(whole.join(sep), 2),        // another place, one look
        key(with(id, "FITID-9"), 1),    // another own ID, one look
        key(with(id, QString()), 1),    // no own ID, one look
        key(with(id - 1, "other"), 1),  // another text: another look
        key(with(id + 1, "other"), 1),
        key(whole.mid(0, id).join(sep), 1), // fewer parts than the ID's place: the texts whole
        key(whole.mid(0, id).join(sep), 4),
        key(whole.mid(0, id + 1).join(sep), 1), // the ID's part last
        key(whole.mid(0, id).join(sep) + sep + "x", 1),
        key(QString(), 1),
        key(QString(12, sep), 1),
        key(QString(13, sep), 1),
    };
    const std::vector<int> ids = StatementTrnLookIds(keys);
    ASSERT_EQ(ids.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j) {
            SCOPED_TRACE(testing::Message() << i << " and " << j);
            EXPECT_EQ(ids[i] == ids[j],
                      StatementTrnLookOfKey(keys[i].key) == StatementTrnLookOfKey(keys[j].key));
        }
    EXPECT_EQ(ids[0], 0); // numbered in the order they first come
    EXPECT_EQ(ids[4], 1);
}

TEST(StatementTrnPlaces, ARowsMarksAreReadFromItsDataByName) {
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxCols(ColRawCheckNo + 20);
    g.SetMaxRows(12);
    const struct {
        QVariant data;
        int nth, of;
    } cases[] = {
        {QVariant(), 0, 0},
        {QString("nth=3"), 3, 0},
        {QString("nth=3&of=5"), 3, 5},
        {QString("of=5&nth=7"), 7, 5},
        {QString("split-added&nth=2"), 2, 0},
        {QString("nthx=4&of=2"), 0, 2},
        {QString("nth="), 0, 0},
        {QString("nth=x"), 0, 0},
        {QString("&&nth=9&"), 9, 0},
        {QString("xnth=4"), 0, 0},
        {QVariantMap{{"nth", 6}, {"of", 8}}, 6, 8},
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        g.SetCellRaw(ColRawAccount, row, "A");
        g.SetRowData(row, c.data);
        SCOPED_TRACE(c.data.toString().toStdString());
        EXPECT_EQ(ReviewRowTrnPlace(row), c.nth);
        EXPECT_EQ(ReviewRowLikeCount(row), c.of);
    }
    g.Reset();
}

// A mark put into a row's data keeps the row's other pairs as they were, drops an earlier one of
// its own name and the empty ones, and percent-encodes its value: the text kept files hold, as a
// split of the pairs and a join of them makes it.
TEST(StatementTrnPlaces, AMarkPutIntoARowsDataKeepsItsOtherPairs) {
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxCols(ColRawCheckNo + 20);
    const auto bySplit = [](const QVariant& data, const QString& name, const QString& value) {
        QStringList pairs;
        if (data.typeId() == QMetaType::QString)
            for (const QString& pair : data.toString().split('&', Qt::SkipEmptyParts))
                if (!pair.startsWith(name + '=')) pairs << pair;
        pairs << name + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
        return QVariant(pairs.join('&'));
    };
    const QList<QVariant> datas = {
        QVariant(),
        QString(),
        QString("fitid=old"),
        QString("nth=3&fitid=x&of=2"),
        QString("&&nth=9&"),
        QString("fitid="),
        QString("fitidx=4"),
        QString("dated=20240105&fitid=a%20b"),
        QVariant(qlonglong(7)),
    };
    const QStringList values = {"", "ABC-123_x.y~z", "a b&c=%", QString::fromUtf8("caf\xc3\xa9"), "+/"};
    g.SetMaxRows(int(datas.size() * values.size() * 2));
    int row = 0;
    for (const QVariant& data : datas)
        for (const QString& value : values)
            for (const bool dated : {false, true}) {
                ++row;
                g.SetCellRaw(ColRawAccount, row, "A");
                g.SetRowData(row, data);
                SCOPED_TRACE((data.toString() + " <- " + value).toStdString());
                if (dated)
                    SetReviewRowDated(row, value);
                else
                    SetReviewRowOwnId(row, value);
                EXPECT_EQ(g.RowData(row), bySplit(data, dated ? "dated" : "fitid", value));
                EXPECT_EQ(dated ? ReviewRowDated(row) : ReviewRowOwnId(row), value);
            }
    // Marks of a row kept as a map are put into the map.
    g.SetRowData(1, QVariantMap{{"nth", 2}});
    SetReviewRowOwnId(1, "a b");
    EXPECT_EQ(g.RowData(1), QVariant(QVariantMap{{"nth", 2}, {"fitid", "a b"}}));
    g.Reset();
}

// A statement is dated by its server date, else its end date, wherever on a line the tag stands
// and in any case: as a search of the line for the tag that ignores case reads it.
TEST(StatementDates, AreReadFromTheirTagsInAnyCase) {
    const QChar longS(0x17F); // folds to "s"
    const struct {
        QStringList lines;
        QString date;
    } cases[] = {
        {{"<DTSERVER>20240105"}, "20240105"},
        {{"<dtserver>20240105120000.000"}, "20240105"},
        {{"<DtEnd>20241231"}, "20241231"},
        {{"<SONRS><DTSERVER>20240105<LANGUAGE>ENG"}, "20240105"},
        {{"<<DTSERVER> 20240105 "}, "20240105"},
        {{QString("<DT") + longS + "ERVER>20240105"}, "20240105"},
        {{"<DTSERVERX>20240105", "<DT>20240105", "<DTEN>20241231", "<DTEND"}, ""},
        {{"<DTEND>20241130", "<DTEND>20241231", "<DTEND>20241031"}, "20241231"},
        {{"<DTEND>20241231", "<DTSERVER>20240105"}, "20240105"},
        // The first tag of a line gives its date, a second one none.
        {{"<DTSERVER>x<DTSERVER>20240105"}, ""},
        {{"<DTSERVER>20240105<DTSERVER>20230105"}, "20240105"},
        {{"<DTPOSTED>20240105</STMTTRN>", "DTEND>20241231", "<DTEND>"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        ForgetStatementDates();
        for (const QString& line : c.lines)
            NoteStatementLine(line);
        EXPECT_EQ(LoadStatementDate().toString("yyyyMMdd"), c.date);
    }
    ForgetStatementDates();
}

} // namespace
