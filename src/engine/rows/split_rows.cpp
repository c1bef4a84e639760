/*
 * Writes and reads back the text by which a review row states a stock split. SplitRowMarker
 * composes it, and MarkedRatio and StatedUnits each parse their own part out of the row's type
 * cell, so a change to the format must be made in all three. Broker lines carry no such text;
 * their comment's wording marks them as splits and gives the direction of the shares. Nothing here
 * changes a cell.
 */
#include "engine/rows/split_rows.h"

#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"

#include <cmath>

namespace mv {
namespace {

const QLatin1StringView kMarker("<SPLIT>");

// A tab-separated broker line's split: the shares it adds (or, negative, takes).
bool BrokerSplitWords(const QString& words, double& direction) {
    const QString w = words.trimmed().toUpper();
    // The whole comment must match, and "DEBIT" turns the direction round: a debited reverse split
    // adds shares, a debited split takes them.
    if (w == QLatin1String("STOCK SPLIT") || w == QLatin1String("DEBIT REVERSE SPLIT")) direction = 1;
    else if (w == QLatin1String("REVERSE SPLIT") || w == QLatin1String("DEBIT SPLIT")) direction = -1;
    else return false;
    return true;
}

} // namespace

QString SplitNotWorkedOutPrefix() {
    return QStringLiteral("Split not worked out: ");
}

double MarkedRatio(int row) {
    const QString marker = GetTrnCell(ColRawMarker, row).trimmed();
    if (!marker.startsWith(kMarker, Qt::CaseInsensitive)) return 0;
    // Only the first word after the marker can be the ratio: "<SPLIT> 3/2 units 100>150" gives
    // 1.5, while "<SPLIT> units 100>0" yields "units", which has no slash, and so 0.
    const QString ratio = marker.mid(kMarker.size()).trimmed().section(QLatin1Char(' '), 0, 0);
    const qsizetype slash = ratio.indexOf(QLatin1Char('/'));
    if (slash <= 0) return 0;
    bool okN = false, okD = false;
    const double n = ratio.left(slash).trimmed().toDouble(&okN), d = ratio.mid(slash + 1).trimmed().toDouble(&okD);
    return okN && okD && n > 0 && d > 0 ? n / d : 0;
}

double GivenShares(int row) {
    const double q = vb::Val(GetTrnCell(ColRawQty, row).remove(QLatin1Char(',')));
    double direction = 0;
    // The wording outranks the cell's sign: "REVERSE SPLIT" with 50 or -50 gives -50.
    if (BrokerSplitWords(GetTrnCell(ColRawComment, row), direction)) return direction * std::abs(q);
    return q;
}

QString SplitRowMarker(double numerator, double denominator, double oldUnits, double newUnits) {
    QString marker(kMarker);
    // Both forms put new shares over old, so MarkedRatio reads them alike: units 100 to 200 alone
    // give "<SPLIT> 200/100 units 100>200".
    if (numerator > 0 && denominator > 0)
        marker += QLatin1Char(' ') + vb::NumberText(numerator) + QLatin1Char('/') + vb::NumberText(denominator);
    else if (oldUnits > 0 && newUnits > 0)
        marker += QLatin1Char(' ') + vb::NumberText(newUnits) + QLatin1Char('/') + vb::NumberText(oldUnits);
    // New units of 0 are stated too: a reverse split that pays the whole holding in cash.
    if (oldUnits > 0 && newUnits >= 0)
        marker += QStringLiteral(" units ") + vb::NumberText(oldUnits) + QLatin1Char('>') + vb::NumberText(newUnits);
    return marker;
}

bool StatedUnits(int row, double& oldUnits, double& newUnits) {
    oldUnits = newUnits = 0;
    const QString marker = GetTrnCell(ColRawMarker, row).simplified();
    if (!marker.startsWith(kMarker, Qt::CaseInsensitive)) return false;
    const QStringList words = marker.mid(kMarker.size()).trimmed().split(QLatin1Char(' '));
    const qsizetype at = words.indexOf(QStringLiteral("units"));
    if (at < 0 || at + 1 >= words.size()) return false;
    const QString pair = words[at + 1];
    const qsizetype arrow = pair.indexOf(QLatin1Char('>'));
    bool okO = false, okN = false;
    oldUnits = pair.left(arrow).toDouble(&okO);
    newUnits = pair.mid(arrow + 1).toDouble(&okN);
    // A missing arrow is refused only here, after both parses, so the outputs mean something only
    // when this returns true.
    return arrow > 0 && okO && okN && oldUnits > 0 && newUnits >= 0;
}

bool IsStockSplitRow(int row) {
    if (row < 1 || GetTrnCell(ColRawCode, row).trimmed() != QLatin1String("by")) return false;
    if (GetTrnCell(ColRawMarker, row).trimmed().startsWith(kMarker, Qt::CaseInsensitive)) return true;
    double direction = 0;
    return BrokerSplitWords(GetTrnCell(ColRawComment, row), direction);
}

} // namespace mv
