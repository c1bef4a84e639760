#include "engine/rows/statement_trn_key.h"

#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <array>
#include <iterator>
#include <string>
#include <utility>

namespace mv {

QString StatementTrnTexts(const QStringList& cols) {
    QStringList texts;
    for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
        if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) texts << cols.value(col);
    return texts.join(QChar(0x1F));
}

namespace {

// A text made of two parts, one after the other.
struct TextParts {
    QStringView head, tail;
    qsizetype size() const { return head.size() + tail.size(); }
    QChar at(qsizetype i) const { return i < head.size() ? head[i] : tail[i - head.size()]; }
};

// The texts with the own ID's part emptied, as the parts before and after it (each matching and
// check asks it of every row: the part is cut out in place rather than the texts split and
// joined again).
TextParts LookParts(QStringView texts) {
    // The own ID's place among the texts, as StatementTrnTexts joins them.
    static const int marker = [] {
        int at = 0;
        for (int col = ColRawAccount; col < ColRawMarker; ++col)
            if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) ++at;
        return at;
    }();
    // The separators counted in one pass.
    const qsizetype size = texts.size();
    qsizetype from = 0;
    for (int part = 0; part < marker; ++part) {
        while (from < size && texts[from] != QChar(0x1F))
            ++from;
        if (from == size) return {texts, {}}; // fewer parts: nothing to empty
        ++from;
    }
    qsizetype to = from;
    while (to < size && texts[to] != QChar(0x1F))
        ++to;
    return {texts.left(from), texts.mid(to)};
}

QString LookOf(QStringView texts) {
    const TextParts parts = LookParts(texts);
    QString look;
    look.reserve(parts.size());
    look.append(parts.head);
    look.append(parts.tail);
    return look;
}

QStringView KeyTexts(const QString& key) {
    return QStringView(key).left(key.lastIndexOf(QChar(0x1E)));
}

// Each text's number among the distinct ones, in the order they first come; each hashed once.
std::vector<int> DistinctIds(const std::vector<TextParts>& texts) {
    std::vector<int> ids(texts.size());
    size_t width = 16;
    while (width < texts.size() * 2)
        width *= 2;
    struct Slot {
        quint64 hash;
        int first; // the index of the first text of its number (-1: free)
    };
    // The table's storage is kept from call to call: a matching asks this of every row's texts,
    // and fresh pages for a large table cost more than the hashing.
    static std::vector<Slot> table;
    table.assign(width, Slot{0, -1});
    const auto same = [](const TextParts& a, const TextParts& b) {
        if (a.size() != b.size()) return false;
        if (a.head.size() == b.head.size()) return a.head == b.head && a.tail == b.tail;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.at(i) != b.at(i)) return false;
        return true;
    };
    int distinct = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const TextParts& text = texts[i];
        quint64 h = 0xcbf29ce484222325ULL ^ quint64(text.size());
        for (const QChar c : text.head)
            h = (h ^ c.unicode()) * 0x100000001b3ULL;
        for (const QChar c : text.tail)
            h = (h ^ c.unicode()) * 0x100000001b3ULL;
        h ^= h >> 31;
        for (size_t at = size_t(h) & (width - 1);; at = (at + 1) & (width - 1)) {
            Slot& slot = table[at];
            if (slot.first < 0) {
                slot = {h, int(i)};
                ids[i] = distinct++;
                break;
            }
            if (slot.hash == h && same(texts[size_t(slot.first)], text)) {
                ids[i] = ids[size_t(slot.first)];
                break;
            }
        }
    }
    return ids;
}

} // namespace

QString StatementTrnLook(const QString& texts) {
    return LookOf(texts);
}

QString StatementTrnLookOfKey(const QString& key) {
    return LookOf(KeyTexts(key));
}

std::vector<int> StatementTrnLookIds(const std::vector<StatementTrnKey>& keys) {
    std::vector<TextParts> looks(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        looks[i] = LookParts(KeyTexts(keys[i].key));
    return DistinctIds(looks);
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

std::vector<int> DistinctTextIds(const std::vector<QStringView>& texts) {
    std::vector<TextParts> parts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        parts[i] = {texts[i], {}};
    return DistinctIds(parts);
}


namespace {

// A mark the row carries from its kept line: "nth" its place, "of" the like transactions its
// statement holds (0: none carried).
int ReviewRowMark(int row, QLatin1StringView name) {
    // Read in place (a matching asks every row for its marks).
    const QString* data = ReviewGrid().RowDataText(row);
    if (!data) {
        const QVariant& other = ReviewGrid().RowDataRef(row);
        return other.typeId() == QMetaType::QVariantMap ? other.toMap().value(QString(name)).toInt() : 0;
    }
    const QString& text = *data;
    for (const QStringView pair : QStringView(text).tokenize(QLatin1Char('&')))
        if (pair.size() > name.size() && pair.startsWith(name) && pair.at(name.size()) == QLatin1Char('='))
            return pair.mid(name.size() + 1).toInt();
    return 0;
}

// The text of a mark the row carries (null: none).
QString ReviewRowMarkText(int row, QLatin1StringView name) {
    const QString* data = ReviewGrid().RowDataText(row);
    if (!data) {
        const QVariant& other = ReviewGrid().RowDataRef(row);
        if (other.typeId() != QMetaType::QVariantMap) return {};
        const QVariantMap map = other.toMap();
        const auto it = map.constFind(QString(name));
        if (it == map.constEnd()) return {};
        const QString text = it->toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    for (const QStringView pair : QStringView(*data).tokenize(QLatin1Char('&')))
        if (pair.size() > name.size() && pair.startsWith(name) && pair.at(name.size()) == QLatin1Char('=')) {
            const QString text = QUrl::fromPercentEncoding(pair.mid(name.size() + 1).toLatin1());
            return text.isNull() ? QStringLiteral("") : text;
        }
    return {};
}

// The IDs a given statement transaction shares with another of its account in the statement as
// loaded (the broker gave one FITID to several).
QSet<QString>& SharedOwnIds() {
    static QSet<QString> ids;
    return ids;
}

// The looks (texts but the own ID) that several transactions of an account share in the statement
// as loaded (or, of kept rows, in the statement they were kept from).
QSet<QString>& SharedLooks() {
    static QSet<QString> looks;
    return looks;
}

QString AcctOfRow(int row) {
    const QString acct = GetTrnCell(ColRawAccount, row).trimmed();
    return acct.isEmpty() ? GetBrokerAcctNo().trimmed() : acct;
}

// Where a bank statement's rows carry their FITID, an investment statement's carry their kind:
// the aggregate's name ("<BUYSTOCK>") or, for its cash transactions, their OFX type ("INT").
// Rows loaded from kept lines written before rows carried their own ID are read so.
bool IsTransactionKind(const QString& marker) {
    static const QStringList types{"CREDIT", "DEBIT",     "INT",         "DIV",       "FEE",   "SRVCHG",
                                   "DEP",    "ATM",       "POS",         "XFER",      "CHECK", "PAYMENT",
                                   "CASH",   "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "HOLD",  "OTHER"};
    if (marker.startsWith(QLatin1Char('<'))) return true;
    // Each is of letters: a character of ASCII not a letter (an ID's digits) is in none of them.
    for (const QChar c : marker)
        if (c.unicode() < 0x80 && !((c.unicode() | 0x20) >= u'a' && (c.unicode() | 0x20) <= u'z')) return false;
    return types.contains(marker.toUpper());
}

QString FormerOwnIdOf(int row) {
    const QString own = GetTrnCell(ColRawMarker, row).trimmed();
    return own.size() > 1 && !IsTransactionKind(own) ? own : QString();
}

} // namespace

QString ReviewRowOwnId(int row, bool* given) {
    QString own;
    if (row >= 1 && row <= ReviewGrid().DataRowCnt()) own = ReviewRowMarkText(row, kOwnIdMark);
    if (given) *given = !own.isNull();
    return own.isNull() ? QString() : own;
}

bool HasOwnId(int row) {
    // Read in place where the row's data is its pairs (a load's judging asks it of many rows).
    if (const QString* data = row >= 1 && row <= ReviewGrid().DataRowCnt() ? ReviewGrid().RowDataText(row) : nullptr) {
        for (const QStringView pair : QStringView(*data).tokenize(QLatin1Char('&')))
            if (pair.size() > kOwnIdMark.size() && pair.startsWith(kOwnIdMark) &&
                pair.at(kOwnIdMark.size()) == QLatin1Char('='))
                return pair.size() > kOwnIdMark.size() + 1;
        return !FormerOwnIdOf(row).isEmpty();
    }
    bool given = false;
    const QString own = ReviewRowOwnId(row, &given);
    return given ? !own.isEmpty() : !FormerOwnIdOf(row).isEmpty();
}

bool OwnIdGivenToSeveral(int row) {
    if (SharedOwnIds().isEmpty()) return false;
    const QString own = ReviewRowOwnId(row);
    return !own.isEmpty() && SharedOwnIds().contains(AcctOfRow(row) + QChar(0x1F) + own);
}

QString OwnIdPair(const QString& ownId) {
    return QString(kOwnIdMark) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(ownId));
}

namespace {
// Whether percent-encoding leaves the text as it is (every character unreserved).
bool EncodesAsItIs(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
              u == u'.' || u == u'_' || u == u'~'))
            return false;
    }
    return true;
}

// Puts a mark into the row's data, beside those it carries. Called for every row a statement
// loads: the pairs are copied straight into a text of their exact length, and a value that
// needs no percent-encoding (an ID of digits and letters) is not encoded.
void SetReviewRowMark(int row, QLatin1StringView name, const QString& value) {
    auto& g = ReviewGrid();
    const QVariant& data = g.RowDataRef(row);
    if (data.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = data.toMap();
        map.insert(QString(name), value);
        g.SetRowData(row, map);
        return;
    }
    const QString encoded =
        EncodesAsItIs(value) ? value : QString::fromLatin1(QUrl::toPercentEncoding(value));
    if (!data.isValid()) {
        // A row that carries nothing yet (each row a statement loads): its one pair.
        QString pair(name.size() + 1 + encoded.size(), Qt::Uninitialized);
        QChar* at = pair.data();
        for (const char c : name)
            *at++ = QLatin1Char(c);
        *at++ = QLatin1Char('=');
        std::copy(encoded.begin(), encoded.end(), at);
        g.SetRowData(row, pair);
        return;
    }
    // The pairs carried, but an earlier one of this mark (empty ones dropped).
    QVarLengthArray<QStringView, 8> kept;
    qsizetype size = name.size() + 1 + encoded.size();
    if (const QString* text = g.RowDataText(row))
        for (const QStringView pair : QStringView(*text).tokenize(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (!(pair.size() > name.size() && pair.startsWith(name) &&
                  pair.at(name.size()) == QLatin1Char('='))) {
                kept.append(pair);
                size += pair.size() + 1;
            }
    QString pairs;
    pairs.reserve(size);
    for (const QStringView pair : kept)
        pairs.append(pair).append(QLatin1Char('&'));
    pairs.append(name).append(QLatin1Char('=')).append(encoded);
    g.SetRowData(row, pairs);
}
} // namespace

void SetReviewRowOwnId(int row, const QString& ownId) {
    SetReviewRowMark(row, kOwnIdMark, ownId);
}

QString ReviewRowDated(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    return ReviewRowMarkText(row, kDatedMark);
}

void SetReviewRowDated(int row, const QString& dated) {
    SetReviewRowMark(row, kDatedMark, dated);
}

QString DatedPair(const QString& dated) {
    return QString(kDatedMark) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(dated));
}

QString ReviewRowRange(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    return ReviewRowMarkText(row, kRangeMark);
}

void SetReviewRowRange(int row, const QString& range) {
    SetReviewRowMark(row, kRangeMark, range);
}

QString RangePair(const QString& range) {
    return QString(kRangeMark) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(range));
}

QString ReviewRowWhole(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    return ReviewRowMarkText(row, kWholeMark);
}

void SetReviewRowWhole(int row, const QString& whole) {
    SetReviewRowMark(row, kWholeMark, whole);
}

QString WholePair(const QString& whole) {
    return QString(kWholeMark) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(whole));
}

bool ReviewRowOfferedRest(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return false;
    return ReviewRowMarkText(row, kRestMark) == QLatin1String("1");
}

void SetReviewRowOfferedRest(int row, bool rest) {
    if (rest) {
        SetReviewRowMark(row, kRestMark, QStringLiteral("1"));
        return;
    }
    if (!ReviewRowOfferedRest(row)) return;
    // Dropped, not set to another value: a kept line carries only the marks that say something.
    auto& g = ReviewGrid();
    const QVariant data = g.RowData(row);
    if (data.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = data.toMap();
        map.remove(QString(kRestMark));
        g.SetRowData(row, map);
        return;
    }
    QStringList pairs;
    for (const QString& pair : data.toString().split(QLatin1Char('&'), Qt::SkipEmptyParts))
        if (!pair.startsWith(QString(kRestMark) + QLatin1Char('='))) pairs << pair;
    g.SetRowData(row, pairs.join(QLatin1Char('&')));
}

QString RestPair() {
    return QString(kRestMark) + QStringLiteral("=1");
}

namespace {

// The review row a split added beside the broker's own (what the row's data holds).
const QString kSplitAddedRow = QStringLiteral("split-added");

} // namespace

void MarkSplitAddedRow(int row, const QString& place) {
    ReviewGrid().SetRowData(row, place.isEmpty() ? kSplitAddedRow : kSplitAddedRow + QLatin1Char('&') + place);
}

bool IsSplitAddedRow(int row) {
    const QString* data = ReviewGrid().RowDataText(row);
    if (!data) return false;
    const QString& text = *data;
    return text.startsWith(kSplitAddedRow) &&
           (text.size() == kSplitAddedRow.size() || text.at(kSplitAddedRow.size()) == QLatin1Char('&'));
}

bool ReviewRowCostTyped(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return false;
    return ReviewRowMarkText(row, kCostTypedMark) == QLatin1String("1");
}

void SetReviewRowCostTyped(int row) {
    if (row >= 1 && row <= ReviewGrid().DataRowCnt() && !ReviewRowCostTyped(row))
        SetReviewRowMark(row, kCostTypedMark, QStringLiteral("1"));
}

QString ReviewRowTyped(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return {};
    return ReviewRowMarkText(row, kTypedMark);
}

QString TypedPair(const QString& typed) {
    return QString(kTypedMark) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(typed));
}

QString CarriedPairs(int row) {
    QString pairs;
    bool given = false;
    if (const QString own = ReviewRowOwnId(row, &given); given) pairs += QLatin1Char('&') + OwnIdPair(own);
    if (const QString dated = ReviewRowDated(row); !dated.isNull()) pairs += QLatin1Char('&') + DatedPair(dated);
    if (const QString range = ReviewRowRange(row); !range.isNull()) pairs += QLatin1Char('&') + RangePair(range);
    if (const QString typed = ReviewRowTyped(row); !typed.isNull()) pairs += QLatin1Char('&') + TypedPair(typed);
    if (const QString whole = ReviewRowWhole(row); !whole.isNull()) pairs += QLatin1Char('&') + WholePair(whole);
    return pairs;
}

QString AddedRowOwnId(const QString& fitId, const QString& code) {
    return fitId.isEmpty() ? QString() : fitId + QChar(0x1F) + code;
}

bool StatementTrnIdentity::Names(const QString& recordAcct, const QString& recordId, const QDate& recordDate,
                                 qint64 recordCents, const QString& recordTextsId) const {
    if (recordAcct != acct) return false;
    if (recordId == id || formerIds.contains(recordId)) return true;
    if (!textsId.isEmpty() && recordId == textsId) return true;
    if (lone && !recordTextsId.isEmpty() && recordTextsId == id && id.startsWith(QLatin1String("N:"))) return true;
    return recordDate == date && recordCents == cents && datedIds.contains(recordId);
}

QString TextsAndPlaceName(const QString& key) {
    return QStringLiteral("N:") +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString LikeOneName(const QString& textsName, qint64 cents) {
    const QString text = textsName + QChar(0x1F) + QString::number(cents);
    return QStringLiteral("N:") +
           QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

StatementTrnIdentity StatementTrnIdentityOf(int head, const QString& key, const QDate& date, qint64 cents) {
    StatementTrnIdentity t;
    t.acct = AcctOfRow(head);
    t.date = date;
    t.cents = cents;
    bool given = false;
    QString own = ReviewRowOwnId(head, &given);
    // Column 13 held the FITID of a bank row only (an investment row's holds its type).
    QString former = FormerOwnIdOf(head);
    if (!given)
        own = former;
    else if (former != own)
        former.clear();
    const auto digest = [](const QString& text, QCryptographicHash::Algorithm a) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), a).toHex());
    };
    if (!own.isEmpty()) {
        // A column of 255 characters takes "F:" and 200; SHA-256 in hex is 64.
        const auto named = [&](const QString& id) {
            return id.size() <= 200 ? QStringLiteral("F:") + id
                                    : QStringLiteral("D:") + digest(id, QCryptographicHash::Sha256);
        };
        const QString dated = own + QChar(0x1F) + date.toString(QStringLiteral("yyyyMMdd")) + QChar(0x1F) +
                              QString::number(cents);
        // Whether the statement gives the ID to several transactions is a fact of one download:
        // a record written under the other name names it too while its date and amount agree.
        if (SharedOwnIds().contains(t.acct + QChar(0x1F) + own)) {
            t.id = named(dated);
            t.datedIds << named(own);
        } else {
            t.id = named(own);
            t.formerIds << named(dated);
        }
    }
    // (The place's digest names it now and named it in earlier books.)
    const QString keyDigest =
        own.isEmpty() || former.isEmpty() ? digest(key, QCryptographicHash::Sha1) : QString();
    if (own.isEmpty()) t.id = TextsAndPlaceName(key);
    // The name a download without FITIDs gives it: its texts and place. Without FITIDs like ones
    // differ by their places alone, which another download may give them otherwise (newest first,
    // one more of them): only one alone of its look in the load is named so (a bank row's FITID,
    // which stands among its texts, left out).
    t.lone = !SharedLooks().contains(t.acct + QChar(0x1F) + StatementTrnLookOfKey(key));
    if (!own.isEmpty() && t.lone) {
        if (GetTrnCell(ColRawMarker, head).trimmed() != own.trimmed())
            t.textsId = QStringLiteral("N:") + (keyDigest.isEmpty() ? digest(key, QCryptographicHash::Sha1) : keyDigest);
        else
            t.textsId = QStringLiteral("N:") +
                        digest(StatementTrnLookOfKey(key) + QChar(0x1E) + QLatin1Char('1'), QCryptographicHash::Sha1);
    }
    // Told a new transaction beside a like one's booking of its texts-and-place name, it was
    // booked under that name with its amount (which, with the day the name holds, is its own).
    if (t.lone && cents != 0) {
        if (own.isEmpty()) t.formerIds << LikeOneName(t.id, cents);
        if (!t.textsId.isEmpty()) t.formerIds << LikeOneName(t.textsId, cents);
    }
    // As earlier versions named it: the FITID a bank row's column 13 holds, else the statement's
    // name without its extension (or every ".unp"/".un9" of its kept file or archive) and the
    // digest of its key.
    if (!former.isEmpty()) {
        const QString old = QStringLiteral("F:") + former;
        if (old != t.id) t.formerIds << old;
    } else {
        QString file = QFileInfo(GetTrnFileName()).fileName().toLower();
        bool kept = false;
        while (file.size() > 4 &&
               (file.endsWith(QLatin1String(".unp")) || file.endsWith(QLatin1String(".un9")))) {
            file.chop(4);
            kept = true;
        }
        if (!kept) file = QFileInfo(file).completeBaseName();
        t.formerIds << QStringLiteral("P:") + file.left(100) + QLatin1Char(':') + keyDigest;
    }
    return t;
}

int ReviewRowTrnPlace(int row) {
    return ReviewRowMark(row, QLatin1StringView("nth"));
}

int ReviewRowLikeCount(int row) {
    return ReviewRowMark(row, QLatin1StringView("of"));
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

namespace {

// Kept rows hold each transaction of their statement once. Lines an earlier version kept (without
// their statement's date, and without their owner: each user's loads them) of a look this
// version's kept lines tell the statement held fewer of than the rows show are another user's
// copies of those: each becomes a line beside the row of its look, and both lines are of that
// row's whole, so that together they post at most its whole.
void MarkKeptCopies() {
    const QString file = GetTrnFileName().toLower();
    if (!file.endsWith(QLatin1String(".unp")) && !file.endsWith(QLatin1String(".un9"))) return;
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    struct Look {
        std::vector<int> current, earlier, earlierLines;
        int of = 0;
    };
    QHash<QString, Look> looks;
    const int n = std::min(ReviewGrid().DataRowCnt(), int(keys.size()));
    for (int row = 1; row <= n; ++row) {
        Look& l = looks[StatementTrnLookOfKey(keys[size_t(row - 1)].key)];
        const bool earlier = ReviewRowDated(row).isNull();
        if (IsSplitAddedRow(row)) {
            if (earlier) l.earlierLines.push_back(row);
        } else if (!earlier) {
            l.current.push_back(row);
            l.of = std::max({l.of, 1, ReviewRowLikeCount(row)});
        } else {
            l.earlier.push_back(row);
        }
    }
    const auto wholeOf = [](int row) {
        QString whole = ReviewRowWhole(row);
        if (whole.isNull()) {
            whole = QString::number(std::llround((TrnCellNumber(ColDeposit, row) - TrnCellNumber(ColCharge, row)) * 100));
            SetReviewRowWhole(row, whole);
        }
        return whole;
    };
    const auto centsOf = [](int row) {
        return std::llround((TrnCellNumber(ColDeposit, row) - TrnCellNumber(ColCharge, row)) * 100);
    };
    std::vector<std::pair<int, int>> copies; // row, this version's row it copies
    for (Look& l : looks) {
        if (l.current.empty() || (l.earlier.empty() && l.earlierLines.empty())) continue;
        // An earlier line of this version's row's amount is its copy (a like one these lines lack
        // was posted, or left out: an earlier line of it is no transaction of its own either);
        // beyond the like ones the statement held, the others are copies too. Copies are shared
        // out over this version's rows, the fewest first.
        std::map<int, int> taken; // this version's row -> its copies
        const auto least = [&](const std::function<bool(int)>& fits) {
            int best = 0;
            for (int c : l.current)
                if (fits(c) && (!best || taken[c] < taken[best])) best = c;
            return best;
        };
        // A row of this version's that is a line of its user's split carries the whole: a copy of
        // the line as it was before the split is of that whole.
        const auto carriedWhole = [&](int c) {
            bool ok = false;
            const qint64 whole = ReviewRowWhole(c).toLongLong(&ok);
            return ok ? whole : centsOf(c);
        };
        std::vector<int> rest;
        for (int row : l.earlier) {
            int of = least([&](int c) { return centsOf(c) == centsOf(row); });
            if (!of) of = least([&](int c) { return carriedWhole(c) == centsOf(row); });
            if (of) {
                ++taken[of];
                copies.push_back({row, of});
            } else {
                rest.push_back(row);
            }
        }
        const int surplus = int(l.current.size() + rest.size()) - std::max(l.of, int(l.current.size()));
        for (int i = std::max(0, int(rest.size()) - surplus); i < int(rest.size()); ++i) {
            const int of = least([](int) { return true; });
            ++taken[of];
            copies.push_back({rest[size_t(i)], of});
        }
        // Lines of a split an earlier version kept are of the whole of this version's row too.
        for (int row : l.earlierLines)
            if (ReviewRowWhole(row).isNull()) SetReviewRowWhole(row, wholeOf(l.current.front()));
    }
    if (copies.empty()) return;
    // Each copy a line beside the row it copies: of its place (taken once the copies take none)
    // and of its whole.
    for (const auto& [row, of] : copies)
        MarkSplitAddedRow(row, CarriedPairs(row).mid(1));
    const std::vector<StatementTrnKey> placed = ReviewRowTrnKeys();
    for (const auto& [row, of] : copies) {
        const int nth = of <= int(placed.size()) ? placed[size_t(of - 1)].nth : 0;
        MarkSplitAddedRow(row, ((nth > 0 ? QStringLiteral("&nth=") + QString::number(nth) : QString()) +
                                CarriedPairs(row) + QLatin1Char('&') + WholePair(wholeOf(of)))
                                   .mid(1));
    }
}

} // namespace

void StampStatementTrnPlaces() {
    MarkKeptCopies();
    auto& g = ReviewGrid();
    const std::vector<StatementTrnKey> keys = ReviewRowTrnKeys();
    // The own IDs the statement gives to several of its transactions.
    QHash<QString, int> given;
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (!IsSplitAddedRow(row))
            if (const QString own = ReviewRowOwnId(row); !own.isEmpty())
                ++given[AcctOfRow(row) + QChar(0x1F) + own];
    SharedOwnIds().clear();
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (it.value() > 1) SharedOwnIds().insert(it.key());
    // Kept rows lack those posted: the like ones their statement held count too.
    QHash<QString, int> looks;
    SharedLooks().clear();
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (!IsSplitAddedRow(row)) {
            const QString look = AcctOfRow(row) + QChar(0x1F) + StatementTrnLookOfKey(keys[size_t(row - 1)].key);
            if (++looks[look] > 1 || ReviewRowLikeCount(row) > 1) SharedLooks().insert(look);
        }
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
        const QString carried = CarriedPairs(row);
        if (IsSplitAddedRow(row)) {
            MarkSplitAddedRow(row, place + carried);
            continue;
        }
        const QVariant data = g.RowData(row);
        if (!data.isNull() && !(data.typeId() == QMetaType::QString &&
                                (data.toString().startsWith(QStringLiteral("nth=")) ||
                                 data.toString().startsWith(QString(kOwnIdMark) + QLatin1Char('=')) ||
                                 data.toString().startsWith(QString(kDatedMark) + QLatin1Char('=')) ||
                                 data.toString().startsWith(QString(kRangeMark) + QLatin1Char('=')) ||
                                 data.toString().startsWith(QString(kTypedMark) + QLatin1Char('=')) ||
                                 data.toString().startsWith(QString(kWholeMark) + QLatin1Char('=')))))
            continue;
        if (const int of = std::max(likes.value(textsOf(row)), ReviewRowLikeCount(row)); of > 1)
            place += QStringLiteral("&of=") + QString::number(of);
        g.SetRowData(row, place + carried);
    }
}

namespace {
std::vector<StatementTrnKey> MadeReviewRowTrnKeys(const vb::SpreadGrid& g, int n, const std::vector<int>& cols);
} // namespace

std::vector<StatementTrnKey> ReviewRowTrnKeys() {
    return *SharedReviewRowTrnKeys();
}

std::shared_ptr<const std::vector<StatementTrnKey>> SharedReviewRowTrnKeys() {
    const auto& g = ReviewGrid();
    const int n = std::max(g.DataRowCnt(), 0);
    // The texts' columns, as StatementTrnTexts joins them.
    static const std::vector<int> cols = [] {
        std::vector<int> c;
        for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
            if (col != ColRawAmount && col != ColRawQty && col != ColRawCommission) c.push_back(col);
        return c;
    }();
    // A matching and the judging of a load's rows ask for the same keys: they are made again
    // only once a row's data or a cell of their columns may have changed.
    static struct {
        std::vector<quint64> stamps;
        std::shared_ptr<const std::vector<StatementTrnKey>> keys;
    } last;
    std::vector<quint64> stamps{g.Serial(), quint64(n), g.RowDataStamp()};
    for (const int col : cols)
        stamps.push_back(g.ColumnStamp(col));
    if (last.keys && stamps == last.stamps) return last.keys;
    last.stamps.clear();
    last.keys = std::make_shared<const std::vector<StatementTrnKey>>(MadeReviewRowTrnKeys(g, n, cols));
    last.stamps = std::move(stamps);
    return last.keys;
}

namespace {

std::vector<StatementTrnKey> MadeReviewRowTrnKeys(const vb::SpreadGrid& g, int n, const std::vector<int>& cols) {
    std::vector<StatementTrnPlace> places(static_cast<size_t>(n));
    bool placed = true; // every row carries its place and no split added one
    for (int row = 1; row <= n; ++row) {
        StatementTrnPlace& p = places[size_t(row - 1)];
        p.nth = ReviewRowTrnPlace(row);
        p.splitAdded = IsSplitAddedRow(row);
        placed = placed && p.nth > 0 && !p.splitAdded;
    }
    std::vector<std::array<char16_t, 16>> scratch(cols.size());
    std::vector<QStringView> shown(cols.size());
    std::vector<QString> made(cols.size());
    std::vector<StatementTrnKey> keys(placed ? places.size() : 0);
    for (int row = 1; row <= n; ++row) {
        // The cells are read in place where they show their stored text, and joined straight
        // into the row's one string: its key (texts and place) where every row carries its
        // place, else its texts.
        StatementTrnPlace& p = places[size_t(row - 1)];
        qsizetype size = qsizetype(cols.size()) - 1;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (!g.CellShownView(cols[i], row, shown[i], scratch[i])) {
                made[i] = g.CellText(cols[i], row);
                shown[i] = made[i];
            }
            size += shown[i].size();
        }
        char16_t digits[12];
        char16_t* const end = digits + std::size(digits);
        char16_t* first = end;
        if (placed)
            for (unsigned v = unsigned(p.nth); v != 0 || first == end; v /= 10)
                *--first = char16_t(u'0' + v % 10);
        QString text(placed ? size + 1 + (end - first) : size, Qt::Uninitialized);
        QChar* at = text.data();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i > 0) *at++ = QChar(0x1F);
            at = std::copy(shown[i].begin(), shown[i].end(), at);
        }
        if (placed) {
            *at++ = QChar(0x1E);
            std::copy(first, end, reinterpret_cast<char16_t*>(at));
            keys[size_t(row - 1)] = {std::move(text), p.nth};
        } else {
            p.texts = std::move(text);
        }
    }
    return placed ? keys : StatementTrnKeys(places);
}

} // namespace

} // namespace mv
