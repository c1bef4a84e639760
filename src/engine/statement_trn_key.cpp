#include "engine/statement_trn_key.h"

#include "engine/trn_audit.h"
#include "engine/trn_grid.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <QVariantMap>

namespace mv {

QString StatementTrnTexts(const QStringList& cols) {
    QStringList texts;
    for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) texts << cols.value(col);
    return texts.join(QChar(0x1F));
}

namespace {

// The texts with the own ID's part emptied (each matching and check asks it of every row: the
// part is cut out in place rather than the texts split and joined again).
QString LookOf(QStringView texts) {
    // The own ID's place among the texts, as StatementTrnTexts joins them.
    static const int marker = [] {
        int at = 0;
        for (int col = ColRawAccount; col < ColRawMarker; ++col)
            if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) ++at;
        return at;
    }();
    qsizetype from = 0;
    for (int part = 0; part < marker; ++part) {
        const qsizetype at = texts.indexOf(QChar(0x1F), from);
        if (at < 0) return texts.toString(); // fewer parts: nothing to empty
        from = at + 1;
    }
    qsizetype to = texts.indexOf(QChar(0x1F), from);
    if (to < 0) to = texts.size();
    QString look;
    look.reserve(texts.size() - (to - from));
    look.append(texts.left(from));
    look.append(texts.mid(to));
    return look;
}

} // namespace

QString StatementTrnLook(const QString& texts) {
    return LookOf(texts);
}

QString StatementTrnLookOfKey(const QString& key) {
    return LookOf(QStringView(key).left(key.lastIndexOf(QChar(0x1E))));
}

std::vector<StatementTrnKey> StatementTrnKeys(const std::vector<StatementTrnPlace>& places) {
    std::vector<StatementTrnKey> keys(places.size());
    // The places given are looked up only for rows that take a place, and the rows no split
    // added only for rows a split added: a loaded statement (each row its place, no split yet)
    // needs neither table, and a matching asks this of every row each run.
    bool anyTakes = false, anySplit = false;
    for (const StatementTrnPlace& p : places) {
        anyTakes = anyTakes || (!p.splitAdded && p.nth <= 0);
        anySplit = anySplit || p.splitAdded;
    }
    QHash<QString, QSet<int>> given;
    if (anyTakes)
        for (const StatementTrnPlace& p : places)
            if (!p.splitAdded && p.nth > 0) given[p.texts].insert(p.nth);
    QHash<QString, int> next;
    for (size_t i = 0; i < places.size(); ++i) {
        const StatementTrnPlace& p = places[i];
        if (p.splitAdded && p.nth <= 0) continue;
        int nth = p.nth;
        if (nth <= 0) {
            int& n = next[p.texts];
            const QSet<int>& taken = given[p.texts];
            do {
                ++n;
            } while (taken.contains(n));
            nth = n;
        }
        keys[i] = {p.texts + QChar(0x1E) + QString::number(nth), nth};
    }
    if (!anySplit) return keys;
    // A split-added row belongs to the nearest row of its texts that no split added: below it
    // (a split writes its rows upwards from the broker's), else above it (the grid was sorted
    // since); with none, the broker's row below it.
    QHash<QString, std::vector<size_t>> own;
    for (size_t i = 0; i < places.size(); ++i)
        if (!places[i].splitAdded) own[places[i].texts].push_back(i);
    StatementTrnKey below;
    for (size_t i = places.size(); i-- > 0;) {
        if (!places[i].splitAdded) {
            below = keys[i];
            continue;
        }
        if (places[i].nth > 0) continue; // it carries its transaction's place
        if (const auto it = own.constFind(places[i].texts); it != own.constEnd()) {
            const std::vector<size_t>& rows = *it;
            const auto at = std::lower_bound(rows.begin(), rows.end(), i);
            keys[i] = keys[at != rows.end() ? *at : rows.back()];
        } else {
            keys[i] = below.key.isEmpty() ? StatementTrnKey{places[i].texts + QChar(0x1E) + QStringLiteral("0"), 0}
                                          : below;
        }
    }
    return keys;
}

namespace {

// A mark the row carries from its kept line: "nth" its place, "of" the like transactions its
// statement holds (0: none carried).
int ReviewRowMark(int row, const QString& name) {
    const QVariant data = ReviewGrid().RowData(row);
    if (data.typeId() == QMetaType::QVariantMap) return data.toMap().value(name).toInt();
    if (data.typeId() != QMetaType::QString) return 0;
    // Read in place (a matching asks every row for its marks).
    const QString text = data.toString();
    for (const QStringView pair : QStringView(text).tokenize(QLatin1Char('&')))
        if (pair.size() > name.size() && pair.startsWith(name) && pair.at(name.size()) == QLatin1Char('='))
            return pair.mid(name.size() + 1).toInt();
    return 0;
}

} // namespace

int ReviewRowTrnPlace(int row) {
    return ReviewRowMark(row, QStringLiteral("nth"));
}

int ReviewRowLikeCount(int row) {
    return ReviewRowMark(row, QStringLiteral("of"));
}

namespace {
QSet<QString>& TakenOut() {
    static QSet<QString> keys;
    return keys;
}
} // namespace

void NoteTakenOutElsewhere(const QSet<QString>& keys) {
    TakenOut().unite(keys);
}

const QSet<QString>& TakenOutElsewhere() {
    return TakenOut();
}

void ForgetTakenOutElsewhere() {
    TakenOut().clear();
}

void StampStatementTrnPlaces() {
    auto& g = ReviewGrid();
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    const auto textsOf = [&](int row) { return StatementTrnLookOfKey(keys[size_t(row - 1)].key); };
    QHash<QString, int> likes, held;
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (IsSplitAddedRow(row)) continue;
        int& like = likes[textsOf(row)];
        like = std::max({like, ++held[textsOf(row)], keys[size_t(row - 1)].nth, ReviewRowLikeCount(row)});
    }
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        const int nth = keys[size_t(row - 1)].nth;
        if (nth <= 0 || ReviewRowTrnPlace(row) > 0) continue;
        QString place = QStringLiteral("nth=") + QString::number(nth);
        if (IsSplitAddedRow(row)) {
            MarkSplitAddedRow(row, place);
            continue;
        }
        const QVariant data = g.RowData(row);
        if (!data.isNull() && !(data.typeId() == QMetaType::QString && data.toString().startsWith(QStringLiteral("nth="))))
            continue;
        if (const int of = std::max(likes.value(textsOf(row)), ReviewRowLikeCount(row)); of > 1)
            place += QStringLiteral("&of=") + QString::number(of);
        g.SetRowData(row, place);
    }
}

std::vector<StatementTrnKey> ReviewRowTrnKeys() {
    const auto& g = ReviewGrid();
    std::vector<StatementTrnPlace> places;
    places.reserve(size_t(std::max(g.DataRowCnt(), 0)));
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        // As StatementTrnTexts joins a row's texts, without a list of them.
        QString texts;
        texts.reserve(128); // most rows' texts fit: no growing piece by piece
        bool first = true;
        for (int col = ColRawAccount; col <= ColRawCheckNo; ++col) {
            if (col == ColRawAmount || col == ColRawQty || col == ColRawCommission) continue;
            if (!first) texts.append(QChar(0x1F));
            first = false;
            texts.append(g.CellText(col, row));
        }
        places.push_back({std::move(texts), ReviewRowTrnPlace(row), IsSplitAddedRow(row)});
    }
    return StatementTrnKeys(places);
}

} // namespace mv
