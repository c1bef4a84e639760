// A kept line's fields: the row's cells as a line, the cells a user typed and the line's marks,
// read back as outside input.
#include "engine/readers/kept_line_fields.h"

#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include <QUrl>

#include <algorithm>
#include <iterator>

namespace mv {

QString EscapeUnpostedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString UnescapeUnpostedText(const QString& text) {
    if (!text.contains(QLatin1Char('\\'))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar e = text[i + 1];
            if (e == QLatin1Char('n') || e == QLatin1Char('r') || e == QLatin1Char('\\')) {
                out += e == QLatin1Char('n')   ? QLatin1Char('\n')
                       : e == QLatin1Char('r') ? QLatin1Char('\r')
                                               : e;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString RowToUnpostedLine(int row) {
    auto& g = ReviewGrid();
    g.SetRow(row);
    QString line;
    for (int col = 1; col <= 16; ++col) {
        QString text = EscapeUnpostedText(g.CellText(col, row));
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        line += QLatin1Char('"') + text + QLatin1Char('"');
        if (col < 16) line += QLatin1Char(',');
    }
    return line;
}

namespace {
// The review columns a user fills in by hand or by choosing from a list.
// The gains go with them: a split sale's rows carry each lot's gain, which nothing read from
// the statement gives again.
constexpr int kTypedCols[] = {ColID,      ColDate,         ColPayee,        ColPayNo,          ColStatus,
                              ColDeposit, ColCharge,       ColAccount,      ColActNo,          ColBuySoldDate,
                              ColQty,     ColSymbol,       ColMemo,         ColTaxBasis,       ColCapGainAccount,
                              ColCapGainActNo, ColCapGainAmt, ColUnrealAccount, ColUnrealActNo, ColUnrealAmt};
} // namespace

QString PercentPairs(const QList<std::pair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& [key, text] : pairs)
        out << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(text));
    return out.join(QLatin1Char('&'));
}

// The columns of a kept line's typed mark, as outside input: what is no column whose text a
// user types is left out.
QSet<int> TypedColumnsOf(const QString& text) {
    QSet<int> cols;
    for (const QString& part : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int col = part.toInt(&ok);
        if (ok && std::find(std::begin(kWordCols), std::end(kWordCols), col) != std::end(kWordCols)) cols.insert(col);
    }
    return cols;
}
QString TypedColumnsText(const QSet<int>& cols) {
    QStringList parts;
    for (int col : kWordCols)
        if (cols.contains(col)) parts << QString::number(col);
    const QString text = parts.join(QLatin1Char('.'));
    return text.isNull() ? QStringLiteral("") : text; // none typed is told, unlike not knowing
}

QHash<QString, QString> ParsePercentPairs(const QString& field) {
    QHash<QString, QString> pairs;
    for (const QString& pair : field.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0) pairs.insert(pair.left(eq), QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return pairs;
}

QString TypedCellsField(int row) {
    const auto& g = ReviewGrid();
    QStringList pairs;
    for (int col : kTypedCols)
        pairs << QString::number(col) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(g.CellText(col, row)));
    return pairs.join(QLatin1Char('&'));
}

QVariantMap ParseTypedCellsField(const QString& field) {
    QVariantMap cells;
    for (const QString& pair : field.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        bool ok = false;
        const int col = pair.left(eq).toInt(&ok);
        if (eq < 0 || !ok || std::find(std::begin(kTypedCols), std::end(kTypedCols), col) == std::end(kTypedCols))
            continue; // only the typed columns; a damaged pair is left out
        cells.insert(QString::number(col), QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1()));
    }
    return cells;
}

// A kept line's place marks as outside input: a place is a whole number from 1 to the most like
// transactions a statement holds, and no greater than their count when the line gives it. A
// mark that is not is left out (0), and `problem` says which.
PlaceMarks PlaceMarksOf(const QHash<QString, QString>& marks, QString* problem) {
    PlaceMarks p;
    QStringList bad;
    const auto read = [&](const QString& name, int least, int most) {
        if (!marks.contains(name)) return 0;
        const QString text = marks.value(name);
        bool ok = false;
        const int n = text.toInt(&ok);
        if (ok && n >= least && n <= most) return n;
        bad << name + QLatin1Char('=') + text;
        return 0;
    };
    p.of = read(QStringLiteral("of"), 1, kMostLikeTransactions);
    p.nth = read(QStringLiteral("nth"), 1, p.of > 0 ? p.of : kMostLikeTransactions);
    if (problem) *problem = bad.join(QStringLiteral(", "));
    return p;
}

QString KeptPlaceMarksProblem(const QString& marksField) {
    QString problem;
    PlaceMarksOf(ParsePercentPairs(marksField), &problem);
    return problem;
}

QVariantMap KeptRowData(const QString& typedField, const QString& marksField) {
    QVariantMap data = ParseTypedCellsField(typedField);
    const auto marks = ParsePercentPairs(marksField);
    if (marks.value(kSplitKey) == QLatin1String("1")) data.insert(kSplitKey, true);
    if (const auto whole = marks.constFind(QString(kWholeMark)); whole != marks.constEnd())
        data.insert(QString(kWholeMark), *whole);
    if (marks.value(QString(kRestMark)) == QLatin1String("1") && data.contains(kSplitKey))
        data.insert(QString(kRestMark), true);
    const PlaceMarks place = PlaceMarksOf(marks);
    if (place.nth > 0) data.insert(QStringLiteral("nth"), place.nth);
    if (place.of > 1) data.insert(QStringLiteral("of"), place.of);
    // A line written before rows carried their own ID has none.
    if (const auto own = marks.constFind(QString(kOwnIdMark)); own != marks.constEnd())
        data.insert(QString(kOwnIdMark), own->isNull() ? QStringLiteral("") : *own);
    // What was typed on the row; a line written before lines told it may hold typing in any cell.
    if (const auto typed = marks.constFind(QString(kTypedMark)); typed != marks.constEnd())
        data.insert(QString(kTypedMark), TypedColumnsText(TypedColumnsOf(*typed)));
    else if (!typedField.isEmpty())
        data.insert(QString(kTypedMark), QString(kTypedUnknown));
    return data;
}

QString StatementField(int row) {
    QList<std::pair<QString, QString>> pairs{{QStringLiteral("asof"), GetStmtBalDate()},
                                             {QStringLiteral("balance"), GetStmtBalAmt()}};
    // Each line keeps its own statement's date ("" where that statement gave none): a row kept from
    // an older statement books nothing of what a newer one gave, and a save never dates it anew.
    // A line of an earlier version that carried none is written without it still.
    const StatementDating dating = StatementDatingOfRow(row);
    if (!dating.earlier)
        pairs.append({QString(kDatedMark),
                      dating.date.isValid() ? dating.date.toString(QStringLiteral("yyyyMMdd")) : QString()});
    // And the days it covered, where it gave them.
    if (!dating.earlier && dating.from.isValid() && dating.to.isValid())
        pairs.append({QString(kRangeMark), dating.from.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
                                               dating.to.toString(QStringLiteral("yyyyMMdd"))});
    return PercentPairs(pairs);
}

void TakeStatementField(int row, const QString& field) {
    const auto pairs = ParsePercentPairs(field);
    if (const auto dated = pairs.constFind(QString(kDatedMark)); dated != pairs.constEnd())
        SetReviewRowDated(row, dated->isNull() ? QStringLiteral("") : *dated);
    if (const auto range = pairs.constFind(QString(kRangeMark)); range != pairs.constEnd() && !range->isEmpty())
        SetReviewRowRange(row, *range);
    if (!GetStmtBalAmt().isEmpty() || !GetStmtBalDate().isEmpty()) return;
    const QString amount = pairs.value(QStringLiteral("balance"));
    if (!amount.isEmpty()) SetStmtBalanceTexts(pairs.value(QStringLiteral("asof")), amount);
}

} // namespace mv
