#include "engine/statement_trn_key.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"

#include <gtest/gtest.h>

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

} // namespace
