#include "download/ofx_tags.h"

#include "platform/vb/vb_amount.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cstring>
#include <iterator>

namespace mv::ofx {

namespace {

// The characters of the tags kept below, never freed nor moved, so that the tags handed out
// refer to them without a counter to keep. A statement repeats a few dozen tags; a file that
// names ever new ones fills it, and the rest are kept as any text is.
QString LastingText(QStringView raw) {
    static char16_t chars[16 * 1024];
    static qsizetype used = 0;
    if (raw.size() > qsizetype(std::size(chars)) - used) return raw.toString();
    char16_t* at = chars + used;
    std::copy(raw.utf16(), raw.utf16() + raw.size(), at);
    used += raw.size();
    return QString::fromRawData(reinterpret_cast<const QChar*>(at), raw.size());
}

const QStringList& AggregateNames() {
    static const QStringList names = {
        "BUYDEBT",    "BUYMF",      "BUYOPT",   "BUYOTHER",  "BUYSTOCK",       "INCOME",   "REINVEST",
        "SELLDEBT",   "SELLMF",     "SELLOPT",  "SELLOTHER", "SELLSTOCK",      "TRANSFER", "INVBANKTRAN",
        "CLOSUREOPT", "INVEXPENSE", "JRNLFUND", "JRNLSEC",   "MARGININTEREST", "RETOFCAP", "SPLIT"};
    return names;
}

// Every tag of a statement is looked up here: the lengths tell most names apart at once.
bool IsAggregateName(QStringView name) {
    for (const QString& n : AggregateNames())
        if (n.size() == name.size() && n == name) return true;
    return false;
}

bool IsOpeningAggregate(const QString& tag) {
    return tag.size() > 2 && tag.startsWith(QLatin1Char('<')) && tag[1] != QLatin1Char('/') &&
           IsAggregateName(QStringView(tag).mid(1, tag.size() - 2));
}

bool IsClosingAggregate(const QString& tag) {
    return tag.size() > 3 && tag.startsWith(QStringLiteral("</")) &&
           IsAggregateName(QStringView(tag).mid(2, tag.size() - 3));
}

// Characters from..to of text and chars compared here, one by one: a tag is a dozen
// characters, too short for a library call to pay.
bool SameChars(const QString& text, const char16_t* chars, qsizetype from, qsizetype to) {
    const auto* own = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = from; i < to; ++i)
        if (own[i] != chars[i]) return false;
    return true;
}

} // namespace

bool IsNumericTag(const QString& tag) {
    static const QStringList tags = {
        "<TOTAL>",     "<TRNAMT>",     "<UNITS>",      "<COMMISSION>",  "<ACCRDINT>",   "<UNITPRICE>",
        "<AVAILCASH>", "<BALAMT>",     "<MKTVAL>",     "<PARVALUE>",    "<COUPONRT>",   "<STRIKEPRICE>",
        "<YIELD>",     "<YIELDTOCALL>", "<YIELDTOMAT>", "<CALLPRICE>",  "<SHPERCTRCT>", "<CURRATE>",
        "<FEES>",      "<TAXES>",      "<LOAD>",       "<MARKUP>",      "<MARKDOWN>",   "<WITHHOLDING>",
        "<STATEWITHHOLDING>", "<PENALTY>", "<GAIN>",   "<OLDUNITS>",    "<NEWUNITS>",   "<NUMERATOR>",
        "<DENOMINATOR>", "<FRACCASH>", "<MARGINBALANCE>", "<SHORTBALANCE>", "<BUYPOWER>", "<INTEREST>",
        "<VALUE>"};
    return tags.contains(tag);
}

QString TagText(QStringView raw, InvTag* kind) {
    struct Slot {
        QString text;
        quint64 head = 0, tail = 0; // as below: what the hash reads of the text
        InvTag kind = InvTag::Other;
    };
    constexpr size_t kSets = 512; // (a thousand tags, in 48 KiB)
    static std::array<std::array<Slot, 2>, kSets> seen;
    static std::array<quint8, kSets> older{}; // the place of each set that a new tag takes
    // The hash reads the first and the last four characters and the length (a tag is at least
    // "<>"): names of one length mostly differ there, and a tag costs no loop over it.
    const qsizetype n = raw.size();
    const char16_t* chars = raw.utf16();
    quint64 head = 0, tail = 0;
    if (n >= 4) {
        std::memcpy(&head, chars, sizeof head);
        std::memcpy(&tail, chars + n - 4, sizeof tail);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            head = head << 16 | chars[i];
    }
    quint64 h = (head ^ quint64(n)) * 0x9e3779b97f4a7c15ULL + tail * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 32;
    const size_t set = size_t(h % kSets);
    for (quint8 way = 0; way < 2; ++way) {
        const Slot& slot = seen[set][way];
        // The first and last four characters (all of a text of up to eight, or up to three
        // held in head) compare at once; only the characters between are compared one by one.
        if (slot.text.size() == n && slot.head == head && slot.tail == tail &&
            (n <= 8 || SameChars(slot.text, chars, 4, n - 4))) {
            older[set] = quint8(1 - way);
            if (kind) *kind = slot.kind;
            return slot.text;
        }
    }
    for (QChar c : raw)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.unicode() >= 0x80) {
            QString upper = raw.toString().toUpper();
            if (kind) *kind = InvTagOf(upper);
            return upper;
        }
    const quint8 way = older[set];
    older[set] = quint8(1 - way);
    Slot& slot = seen[set][way];
    slot.text = LastingText(raw);
    slot.head = head;
    slot.tail = tail;
    slot.kind = InvTagOf(slot.text);
    if (kind) *kind = slot.kind;
    return slot.text;
}

namespace {

bool IsBreak(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

QString WithoutBreaks(QStringView text) {
    QString v;
    v.reserve(text.size());
    for (QChar c : text)
        if (!IsBreak(c)) v += c;
    return v;
}

} // namespace

QString InnerValue(QStringView raw) {
    raw = Trimmed(raw);
    if (!HasBreak(raw)) return raw.toString();
    return WithoutBreaks(raw);
}

void InnerValue(QStringView raw, QString& out) {
    raw = Trimmed(raw);
    if (!HasBreak(raw))
        AssignText(out, raw);
    else
        out = WithoutBreaks(raw);
}

bool IsMessageSetTag(QStringView tag) {
    static const QString end = QStringLiteral("MSGSRSV1>");
    return tag.size() > end.size() + 1 && tag.startsWith(QLatin1Char('<')) && tag.endsWith(end);
}

QString SecInfoWord(const QString& tag) {
    static const QStringList kinds = {"DEBT", "STOCK", "MF", "OPT", "OTHER"};
    for (const auto& k : kinds)
        if (tag == QStringLiteral("<") + k + QStringLiteral("INFO>") ||
            tag == QStringLiteral("</") + k + QStringLiteral("INFO>"))
            return k;
    return QString();
}

QString WithoutComments(const QString& line, bool& inComment) {
    static const QString open = QStringLiteral("<!--"), close = QStringLiteral("-->");
    // Most lines hold no "!" at all, which a character search tells fastest.
    if (!inComment && (FindChar(line, u'!') < 0 || !line.contains(open))) return line;
    QString out;
    qsizetype from = 0;
    for (;;) {
        if (inComment) {
            const qsizetype end = line.indexOf(close, from);
            if (end < 0) return out;
            from = end + close.size();
            inComment = false;
        } else {
            const qsizetype begin = line.indexOf(open, from);
            if (begin < 0) return out + line.mid(from);
            out += line.mid(from, begin - from);
            from = begin + open.size();
            inComment = true;
        }
    }
}

InvTag InvTagOf(const QString& tag) {
    static const QHash<QString, InvTag> kinds = [] {
        QHash<QString, InvTag> h;
        h.insert(QStringLiteral("</DTEND>"), InvTag::EndDtend);
        h.insert(QStringLiteral("</DTSTART>"), InvTag::EndDtstart);
        h.insert(QStringLiteral("</INVTRANLIST>"), InvTag::EndInvtranlist);
        h.insert(QStringLiteral("</SECID>"), InvTag::EndSecid);
        h.insert(QStringLiteral("</SECLIST>"), InvTag::EndSeclist);
        h.insert(QStringLiteral("<ACCRDINT>"), InvTag::OpenAccrdint);
        h.insert(QStringLiteral("<ACCTID>"), InvTag::OpenAcctid);
        h.insert(QStringLiteral("<AVAILCASH>"), InvTag::OpenAvailcash);
        h.insert(QStringLiteral("<AVGCOSTBASIS>"), InvTag::OpenAvgcostbasis);
        h.insert(QStringLiteral("<DENOMINATOR>"), InvTag::OpenDenominator);
        h.insert(QStringLiteral("<NEWUNITS>"), InvTag::OpenNewunits);
        h.insert(QStringLiteral("<NUMERATOR>"), InvTag::OpenNumerator);
        h.insert(QStringLiteral("<OLDUNITS>"), InvTag::OpenOldunits);
        h.insert(QStringLiteral("<FRACCASH>"), InvTag::OpenFraccash);
        h.insert(QStringLiteral("<BROKERID>"), InvTag::OpenBrokerid);
        h.insert(QStringLiteral("<BUYTYPE>"), InvTag::OpenBuytype);
        h.insert(QStringLiteral("<CHECKNUM>"), InvTag::OpenChecknum);
        h.insert(QStringLiteral("<COMMISSION>"), InvTag::OpenCommission);
        h.insert(QStringLiteral("<DTASOF>"), InvTag::OpenDtasof);
        h.insert(QStringLiteral("<DTEND>"), InvTag::OpenDtend);
        h.insert(QStringLiteral("<DTPOSTED>"), InvTag::OpenDtposted);
        h.insert(QStringLiteral("<DTSETTLE>"), InvTag::OpenDtsettle);
        h.insert(QStringLiteral("<DTSTART>"), InvTag::OpenDtstart);
        h.insert(QStringLiteral("<DTTRADE>"), InvTag::OpenDttrade);
        h.insert(QStringLiteral("<FITID>"), InvTag::OpenFitid);
        h.insert(QStringLiteral("<INCOMETYPE>"), InvTag::OpenIncometype);
        h.insert(QStringLiteral("<INVBAL>"), InvTag::OpenInvbal);
        h.insert(QStringLiteral("<INVTRANLIST>"), InvTag::OpenInvtranlist);
        h.insert(QStringLiteral("<MEMO>"), InvTag::OpenMemo);
        h.insert(QStringLiteral("<NAME>"), InvTag::OpenName);
        h.insert(QStringLiteral("<OFX>"), InvTag::OpenOfx);
        h.insert(QStringLiteral("<OPTBUYTYPE>"), InvTag::OpenOptbuytype);
        h.insert(QStringLiteral("<OPTSELLTYPE>"), InvTag::OpenOptselltype);
        h.insert(QStringLiteral("<ORG>"), InvTag::OpenOrg);
        h.insert(QStringLiteral("<SECID>"), InvTag::OpenSecid);
        h.insert(QStringLiteral("<SECLIST>"), InvTag::OpenSeclist);
        h.insert(QStringLiteral("<SECNAME>"), InvTag::OpenSecname);
        h.insert(QStringLiteral("<SELLTYPE>"), InvTag::OpenSelltype);
        h.insert(QStringLiteral("<TFERACTION>"), InvTag::OpenTferaction);
        h.insert(QStringLiteral("<TICKER>"), InvTag::OpenTicker);
        h.insert(QStringLiteral("<TOTAL>"), InvTag::OpenTotal);
        h.insert(QStringLiteral("<TRNAMT>"), InvTag::OpenTrnamt);
        h.insert(QStringLiteral("<TRNTYPE>"), InvTag::OpenTrntype);
        h.insert(QStringLiteral("<UNIQUEID>"), InvTag::OpenUniqueid);
        h.insert(QStringLiteral("<UNITPRICE>"), InvTag::OpenUnitprice);
        h.insert(QStringLiteral("<UNITS>"), InvTag::OpenUnits);
        for (const char* edge : {"<INVSTMTTRNRS>", "</INVSTMTTRNRS>", "<INVSTMTRS>", "</INVSTMTRS>", "<INVPOSLIST>",
                                 "<INVOOLIST>", "<MKTGINFO>", "<INV401K>", "<INV401KBAL>", "</OFX>"})
            h.insert(QString::fromLatin1(edge), InvTag::StatementEdge);
        h.insert(QStringLiteral("<INVACCTFROM>"), InvTag::OpenInvacctfrom);
        return h;
    }();
    if (IsMessageSetTag(tag)) return InvTag::StatementEdge;
    if (IsOpeningAggregate(tag)) return InvTag::AggregateOpen;
    if (IsClosingAggregate(tag)) return InvTag::AggregateEnd;
    if (!SecInfoWord(tag).isEmpty()) return InvTag::SecInfo;
    return kinds.value(tag, InvTag::Other);
}

} // namespace mv::ofx

namespace mv {

using ofx::InnerValue;
using ofx::TagText;

QString OFXNumberText(const QString& text) {
    if (!text.contains(QLatin1Char(','))) return text;
    // OFX has no thousands separator and allows "," as the decimal mark: read by the rule of
    // every statement number ("1.234,56" and "1,234.56" are 1234.56, "12,5" is 12.5), a
    // currency written beside it kept for its reader to judge. In one that does not read every
    // comma becomes a point: it still reads as no number ("1,234.5,6" gives "1.234.5.6").
    const auto number = vb::ReadFileAmount(text, nullptr, vb::FileDecimalMark::PointOrComma);
    if (!number) return QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    return number->currency.isEmpty() ? number->text : number->text + QLatin1Char(' ') + number->currency;
}

void NextOFXTag(const QString& text, int start, QString& tag, QString& value, int& next) {
    tag.clear();
    value.clear();
    next = 0;
    if (start < 1) start = 1;
    const qsizetype lt = text.indexOf(QLatin1Char('<'), start - 1);
    if (lt < 0) return;
    const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
    if (gt < 0) return;
    tag = TagText(QStringView(text).mid(lt, gt - lt + 1));
    const qsizetype nextLt = text.indexOf(QLatin1Char('<'), gt);
    if (nextLt >= 0) {
        value = InnerValue(QStringView(text).mid(gt + 1, nextLt - gt - 1));
        next = int(nextLt + 1);
    } else {
        value = text.mid(gt + 1).trimmed();
        next = int(text.size());
    }
}

} // namespace mv
