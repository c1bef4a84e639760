/*
 * Collects security prices from OFX text handed over piece by piece. ReadOfxPrices splits a line
 * into tags, HandleTag gathers the fields of one security in the shared ReaderState, and its
 * closing tag makes EndSecurity fill the caller's variables and store the entry. That state
 * survives between calls, so a security may span several lines, and ResetOfxPriceReader must run
 * before unrelated text is read. The table is separate: resetting the reader leaves it alone, and
 * OFXPriceResize(0) empties it. Entries are numbered from 1, and IdIndex must be kept in step with
 * them.
 */
#include "prices/ofx_prices.h"

#include "download/ofx_parser.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_text.h"
#include "prices/price_readers.h"
#include "shell/strings.h"

#include <QHash>

#include <limits>
#include <vector>

namespace mv {

namespace {

struct Entry {
    QString id;
    QString symbol;
    QString name;
    double price = 0;
    double date = 0;
};

// Fields of the security being read, held as raw text until its closing tag, because the tags may
// arrive in any order and over several calls.
struct ReaderState {
    bool inList = false;
    OFXSecIdPlaces secIds; // an option's underlying never takes the option's price
    QString ticker;
    QString name;
    QString unitPrice;
    QString priceDate;
};

ReaderState& Reader() {
    static ReaderState state;
    return state;
}

// Index 0 exists and is never used.
std::vector<Entry>& Table() {
    static std::vector<Entry> table(1);
    return table;
}

// Unique id -> index, so a long security list is not searched from the top for every entry.
QHash<QString, int>& IdIndex() {
    // Holds table indexes, so whatever removes entries or changes an id must update it as well.
    static QHash<QString, int> index;
    return index;
}

bool IsOneOf(const QString& tag, std::initializer_list<const char*> tags) {
    for (const char* t : tags)
        if (tag == QLatin1String(t)) return true;
    return false;
}

void EndSecurity(const QString& tag, int& dataFlag, QString& symbol, double& price, double& date,
                 QString& name) {
    const ReaderState& s = Reader();
    const bool debt = tag == QLatin1String("</DEBTINFO>") || tag == QLatin1String("</POSDEBT>");
    const QString& uniqueId = s.secIds.Id();
    // Debt securities prefer the unique id as their symbol, the others prefer the ticker; each
    // falls back on the other when its first choice is empty.
    if (debt)
        symbol = uniqueId.isEmpty() ? s.ticker : uniqueId;
    else
        symbol = s.ticker.isEmpty() ? uniqueId : s.ticker;
    // A decimal comma some servers send reads as the point. A unit price that is no number
    // ("12.3.4") is kept as not-a-number, so that the entry is listed, never written at the
    // value of its leading digits; a missing one stays 0.
    const QString number = OFXNumberText(s.unitPrice);
    // When the raw text has both a comma and a point, it must itself pass as a number, not just
    // its converted form.
    const bool grouped = s.unitPrice.contains(QLatin1Char(',')) && s.unitPrice.contains(QLatin1Char('.'));
    if (s.unitPrice.isEmpty())
        price = 0;
    else if (IsPriceNumber(number) && (!grouped || IsPriceNumber(s.unitPrice)))
        price = vb::Val(number);
    else
        price = std::numeric_limits<double>::quiet_NaN();
    date = vb::Val(OfxDateToYYMMDD(s.priceDate));
    name = s.name;
    // Tells the caller that the output variables now describe a finished security. If a line
    // closes several, they keep the last one, while the table receives each that has a unique id.
    dataFlag = 1;
    OFXPriceAddOrUpdate(uniqueId, symbol, price, date, name);
}

void HandleTag(const QString& tag, const QString& value, int& dataFlag, QString& symbol, double& price,
               double& date, QString& name) {
    ReaderState& s = Reader();
    if (tag == QLatin1String("<INVPOSLIST>") || tag == QLatin1String("<SECLIST>")) {
        s.inList = true;
        return;
    }
    if (tag == QLatin1String("</INVPOSLIST>") || tag == QLatin1String("</SECLIST>")) {
        s.inList = false;
        return;
    }
    // Outside the two lists every other tag is ignored, so a ticker or price elsewhere in the text
    // cannot leak into a security.
    if (!s.inList) return;
    if (IsOneOf(tag, {"<STOCKINFO>", "<MFINFO>", "<DEBTINFO>", "<OPTINFO>", "<OTHERINFO>", "<POSSTOCK>",
                      "<POSMF>", "<POSDEBT>", "<POSOPT>", "<POSOTHER>"})) {
        // Everything gathered before is dropped at an opening tag, so a field missing from this
        // security is not filled from the previous one.
        s.secIds.Begin();
        s.ticker.clear();
        s.name.clear();
        s.unitPrice.clear();
        s.priceDate.clear();
        dataFlag = 0;
    } else if (IsOneOf(tag, {"</DEBTINFO>", "</STOCKINFO>", "</MFINFO>", "</OPTINFO>", "</OTHERINFO>",
                             "</POSSTOCK>", "</POSMF>", "</POSDEBT>", "</POSOPT>", "</POSOTHER>"})) {
        EndSecurity(tag, dataFlag, symbol, price, date, name);
    } else if (s.secIds.Take(tag, value)) {
    } else if (tag == QLatin1String("<TICKER>")) {
        s.ticker = value;
    } else if (tag == QLatin1String("<SECNAME>")) {
        s.name = vb::Trim(UnescapeAmp(value));
    } else if (tag == QLatin1String("<UNITPRICE>")) {
        s.unitPrice = value;
    } else if (tag == QLatin1String("<DTASOF>") || tag == QLatin1String("<DTPRICEASOF>")) {
        s.priceDate = value;
    }
}

} // namespace

void ReadOfxPrices(const QString& line, int& dataFlag, QString& symbol, double& price, double& date,
                   QString& name) {
    const int length = int(line.size());
    int start = 1;
    for (;;) {
        QString tag, value;
        int next = 0;
        NextOFXTag(line, start, tag, value, next);
        if (tag.isEmpty()) return;
        HandleTag(tag, value, dataFlag, symbol, price, date, name);
        // A next position of 0, or one at the end of the line, means nothing is left to read.
        if (next == 0 || next >= length) return;
        start = next;
    }
}

void ResetOfxPriceReader() {
    Reader() = ReaderState();
}

QString OfxDateToYYMMDD(const QString& text) {
    if (const auto day = vb::ParseDate(text)) return vb::FormatDate(*day, QStringLiteral("yymmdd")).value_or(QString());
    if (text.size() == 6) return text;
    // Takes year, month and day out of a text that begins YYYYMMDD, whatever follows:
    // "20240315120000" gives "240315". Mid returns empty pieces where the text is too short.
    return vb::Mid(text, 3, 2) + vb::Mid(text, 5, 2) + vb::Mid(text, 7, 2);
}

void OFXPriceResize(int n) {
    if (n < 0) n = 0;
    // Must be worked out before the resize, since OFXPriceCount reads the table's size. Index
    // entries beyond the new end are then removed, or a later lookup would lead to an entry that
    // is gone.
    const bool shrinking = n < OFXPriceCount();
    Table().resize(size_t(n) + 1);
    if (n == 0)
        IdIndex().clear();
    else if (shrinking)
        for (auto it = IdIndex().begin(); it != IdIndex().end();)
            it = it.value() > n ? IdIndex().erase(it) : std::next(it);
}

void OFXPriceSet(int index, const QString& uniqueId, const QString& symbol, double price, double date,
                 const QString& name) {
    if (index <= 0 || index >= int(Table().size())) return;
    Entry& e = Table()[size_t(index)];
    if (!uniqueId.isEmpty() && e.id != uniqueId) {
        // An id absent from the index reads as 0, which never equals a valid index. The mapping is
        // removed only if it points here, so another entry with the same id keeps its own.
        if (IdIndex().value(e.id) == index) IdIndex().remove(e.id);
        e.id = uniqueId;
        if (!IdIndex().contains(uniqueId)) IdIndex().insert(uniqueId, index);
    }
    // Empty texts and zeros mean "not given" and leave the stored value, so a position with a
    // price and a later description without one merge into one entry. NaN differs from 0 and is
    // therefore stored.
    if (!symbol.isEmpty()) e.symbol = symbol;
    if (price != 0) e.price = price;
    if (date != 0) e.date = date;
    if (!name.isEmpty()) e.name = name;
}

void OFXPriceAddOrUpdate(const QString& uniqueId, const QString& symbol, double price, double date,
                         const QString& name) {
    // The unique id is the key, so a security without one reaches the caller's variables but not
    // the table.
    if (uniqueId.isEmpty()) return;
    const int count = OFXPriceCount();
    if (const auto found = IdIndex().constFind(uniqueId); found != IdIndex().constEnd()) {
        OFXPriceSet(found.value(), uniqueId, symbol, price, date, name);
        return;
    }
    // A full table keeps what it has; further securities are left out rather than failing.
    if (count >= OFXPriceMax) return;
    // The table has to grow first, because OFXPriceSet ignores an index beyond its end.
    OFXPriceResize(count + 1);
    OFXPriceSet(count + 1, uniqueId, symbol, price, date, name);
}

int OFXPriceCount() {
    return int(Table().size()) - 1;
}

void OFXPriceGet(int index, QString& uniqueId, QString& symbol, double& price, double& date, QString& name) {
    // An index out of range leaves the caller's variables as they were.
    if (index <= 0 || index > OFXPriceCount()) return;
    const Entry& e = Table()[size_t(index)];
    uniqueId = e.id;
    symbol = e.symbol;
    price = e.price;
    date = e.date;
    name = e.name;
}

} // namespace mv
