#pragma once
// The tag reader every OFX reader uses: tags and values read from a line whole or in parts,
// what kind of tag each is, comments removed.
#include "download/ofx_parser.h"
#include "platform/vb/char_search.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <utility>

namespace mv::ofx {

// What the investment parser does with a tag, looked up once per tag text.
enum class InvTag : quint8 {
    Other,
    AggregateOpen,
    AggregateEnd,
    SecInfo, // opening or closing
    EndDtend, // </DTEND>
    EndDtstart, // </DTSTART>
    EndInvtranlist, // </INVTRANLIST>
    EndSecid, // </SECID>
    EndSeclist, // </SECLIST>
    OpenAccrdint, // <ACCRDINT>
    OpenAcctid, // <ACCTID>
    OpenAvailcash, // <AVAILCASH>
    OpenAvgcostbasis, // <AVGCOSTBASIS>
    OpenBrokerid, // <BROKERID>
    OpenBuytype, // <BUYTYPE>
    OpenChecknum, // <CHECKNUM>
    OpenCommission, // <COMMISSION>
    OpenDtasof, // <DTASOF>
    OpenDtend, // <DTEND>
    OpenDtposted, // <DTPOSTED>
    OpenDtsettle, // <DTSETTLE>
    OpenDtstart, // <DTSTART>
    OpenDenominator, // <DENOMINATOR>
    OpenDttrade, // <DTTRADE>
    OpenFitid, // <FITID>
    OpenFraccash, // <FRACCASH>
    OpenIncometype, // <INCOMETYPE>
    OpenInvbal, // <INVBAL>
    OpenInvtranlist, // <INVTRANLIST>
    OpenMemo, // <MEMO>
    OpenName, // <NAME>
    OpenNewunits, // <NEWUNITS>
    OpenNumerator, // <NUMERATOR>
    OpenOfx, // <OFX>
    OpenOldunits, // <OLDUNITS>
    OpenOptbuytype, // <OPTBUYTYPE>
    OpenOptselltype, // <OPTSELLTYPE>
    OpenOrg, // <ORG>
    OpenSecid, // <SECID>
    OpenSeclist, // <SECLIST>
    OpenSecname, // <SECNAME>
    OpenSelltype, // <SELLTYPE>
    OpenTferaction, // <TFERACTION>
    OpenTicker, // <TICKER>
    OpenTotal, // <TOTAL>
    OpenTrnamt, // <TRNAMT>
    OpenTrntype, // <TRNTYPE>
    OpenUniqueid, // <UNIQUEID>
    OpenUnitprice, // <UNITPRICE>
    OpenUnits, // <UNITS>
    // Where a statement ends or the next begins (no transaction list holds them):
    // <INVSTMTTRNRS> and <INVSTMTRS> and their ends, the statement's other parts that follow
    // its transaction list, a message set's start or end, </OFX>.
    StatementEdge,
    // <INVACCTFROM>: the statement's own account, or inside a transfer the account the units
    // came from.
    OpenInvacctfrom,
};

InvTag InvTagOf(const QString& tag);

// The elements whose values are amounts, prices, quantities, rates or unit counts.
bool IsNumericTag(const QString& tag);

// A tag as the parsers compare it: upper case, brackets kept, with what the investment parser
// does with it. Tags are mostly upper case already; the Unicode case mapping only runs when
// needed. A statement repeats a few dozen tags: the last texts seen for each hash (two, so
// that two tags of a statement with the same hash do not keep pushing each other out) are
// handed out again, so that reading a tag allocates and looks up nothing.
QString TagText(QStringView raw, InvTag* kind = nullptr);

// Where c first comes in text from "from" on (-1 for nowhere). The texts searched are mostly
// a line holding a tag or two: searched here, they cost no call.
inline qsizetype FindChar(QStringView text, char16_t c, qsizetype from = 0) {
    return vb::FindChar16(text.utf16(), from, text.size(), c);
}

// text.trimmed(), the usual text (no blank at either end, ASCII characters there) told in
// place: the values of a statement are trimmed one by one.
inline QStringView Trimmed(QStringView text) {
    if (text.isEmpty()) return text;
    const char16_t first = text.utf16()[0], last = text.utf16()[text.size() - 1];
    if (first > u' ' && first < 0x7F && last > u' ' && last < 0x7F) return text;
    return text.trimmed();
}

// A value followed by another tag: tabs and line ends removed, trimmed. (Trimming first gives
// the same text: only blanks are removed, and the ends are no blanks once trimmed.)
QString InnerValue(QStringView raw);
// The same written into out, whose characters are reused when it owns enough of them.
void InnerValue(QStringView raw, QString& out);

// to becomes a copy of from's characters, written into to's own storage when it has room:
// the fields a statement fills again for every transaction allocate nothing once grown. (A
// part of to itself is copied out first: resizing to would write over it.)
inline void AssignText(QString& to, QStringView from) {
    const char16_t* source = from.utf16();
    const auto* own = reinterpret_cast<const char16_t*>(to.constData());
    const bool inside = std::less_equal<const char16_t*>()(own, source) &&
                        std::less<const char16_t*>()(source, own + to.size());
    if (!inside && to.isDetached() && to.capacity() >= from.size()) {
        const qsizetype n = from.size();
        to.resize(n);
        // Copied character by character: the values are a few characters long, too short for
        // a library call to pay.
        char16_t* target = reinterpret_cast<char16_t*>(to.data());
        for (qsizetype i = 0; i < n; ++i)
            target[i] = source[i];
    } else {
        to = from.toString();
    }
}

// Whether the text holds a tab or a line end (which a value followed by another tag drops).
inline bool HasBreak(QStringView text) {
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) return true;
    return false;
}

// A tag's value as the callback of LineTags gets it (valid during the call): its characters,
// in the line itself when they need no change, and its text, made when first asked for. A
// field copies the characters from the line, never from a copy just written.
class TagValue {
public:
    explicit TagValue(const QString& text) : m_view(text), m_text(&text) {}
    // The characters, to be copied into store when the text is asked for.
    TagValue(QStringView chars, QString& store) : m_view(chars), m_store(&store) {}
    QStringView View() const { return m_view; }
    const QString& Text() const {
        if (!m_text) {
            AssignText(*m_store, m_view);
            m_text = m_store;
        }
        return *m_text;
    }

private:
    QStringView m_view;
    mutable const QString* m_text = nullptr;
    QString* m_store = nullptr;
};

// A message set's opening or closing tag (<BANKMSGSRSV1>, </INVSTMTMSGSRSV1>, ...): no
// statement, list or transaction runs on past one.
bool IsMessageSetTag(QStringView tag);

// The type word of a security-information tag, opening or closing ("" for another tag).
QString SecInfoWord(const QString& tag);

// Removes SGML comments ("<!-- ... -->"), which may run over several lines; inComment
// carries an open comment to the next line.
QString WithoutComments(const QString& line, bool& inComment);
// The same as a view: the line itself when it holds no "!" (most lines), else the text kept
// in stripped.
inline QStringView CommentFree(const QString& line, bool& inComment, QString& stripped) {
    if (!inComment && FindChar(line, u'!') < 0) return line;
    stripped = WithoutComments(line, inComment);
    return stripped;
}

// The tags of one line read one after another, the line handed over whole or in parts (a
// statement written on one line is never held whole): the callback gets each tag, its kind
// and its value (a TagValue) as reading the whole line at once gives them. An opening tag
// that ends a line with no value waits for the next line: SGML ignores the record end after
// a tag, so a value that starts the next line (before its first "<") is that tag's value; a
// next line that starts with a tag gives it none.
class LineTags {
public:
    template <typename F> void Feed(QStringView piece, bool lineEnds, F&& handle) {
        if (!m_waiting.isEmpty()) {
            const qsizetype lt = FindChar(piece, u'<');
            const QStringView before = lt < 0 ? piece : piece.left(lt);
            if (m_waitValue.isEmpty() && before.trimmed().isEmpty()) {
                // Blanks (or a blank line) so far: still waiting, unless a tag comes.
                if (lt < 0) return;
                HandleWaiting(QString(), handle);
            } else {
                m_waitValue += before;
                if (lt < 0 && !lineEnds) return; // the value goes on in the next part
                HandleWaitingValue(handle);
                if (lt < 0) return; // the line was the value
            }
            piece = piece.mid(lt);
        }
        FeedTags(piece, lineEnds, handle);
    }

    // The file has ended: an opening tag still waiting for its value on a next line has none.
    template <typename F> void End(F&& handle) {
        if (!m_waiting.isEmpty()) HandleWaitingValue(handle);
        m_pending.clear();
        m_searched = 0;
        m_state = kNone;
    }

private:
    template <typename F> void HandleWaiting(const QString& value, F&& handle) {
        const QString tag = std::exchange(m_waiting, QString());
        m_waitValue.clear();
        handle(tag, m_waitKind, TagValue(Numeric(tag, value)));
    }
    // The waiting tag's value is what its next line held before a tag.
    template <typename F> void HandleWaitingValue(F&& handle) {
        InnerValue(m_waitValue, m_value);
        HandleWaiting(m_value, handle);
    }

    template <typename F> void FeedTags(QStringView piece, bool lineEnds, F&& handle) {
        // The unread rest of the last part starts with its tag's "<"; the part is added to it.
        // What of it was searched already is not searched again, so that a tag or value
        // running over many parts is read in linear time.
        QStringView text = piece;
        const bool continued = !m_pending.isEmpty();
        const qsizetype searched = m_searched;
        const int state = m_state;
        if (continued) {
            m_pending += piece;
            text = m_pending;
        }
        // Keeps the text from "from" on; it was searched up to searchedTo.
        const auto keep = [&](qsizetype from, int why, qsizetype searchedTo) {
            if (continued)
                m_pending.remove(0, from);
            else
                m_pending = text.mid(from).toString();
            m_searched = searchedTo - from;
            m_state = why;
        };
        const auto finish = [&] {
            m_pending.clear();
            m_searched = 0;
            m_state = kNone;
        };
        qsizetype pos = 0;
        for (;;) {
            const bool first = continued && pos == 0;
            const qsizetype lt = FindChar(text, u'<', pos);
            if (lt < 0) {
                // Text before the line's first tag (or after a tag cut off) is never read.
                return finish();
            }
            const qsizetype gt =
                FindChar(text, u'>', first && state == kNoClose ? std::max(lt, searched) : lt);
            if (gt < 0) {
                // A tag cut off at the end of the line is not reported.
                if (!lineEnds) return keep(lt, kNoClose, text.size());
                return finish();
            }
            const qsizetype nextLt = FindChar(text, u'<', first ? std::max(gt, searched) : gt);
            if (nextLt < 0 || (nextLt + 1 >= text.size() && !lineEnds)) {
                // The value may go on in the next part, and whether this is the line's last
                // tag depends on what follows.
                if (!lineEnds) return keep(lt, kNoNext, nextLt < 0 ? text.size() : nextLt);
                InvTag kind = InvTag::Other;
                const QString tag = TagText(text.mid(lt, gt - lt + 1), &kind);
                const QStringView value = Trimmed(text.mid(gt + 1));
                if (value.isEmpty() && !IsClosingTag(tag)) {
                    m_waiting = tag;
                    m_waitKind = kind;
                } else {
                    if (FindChar(value, u',') < 0) {
                        handle(tag, kind, TagValue(value, m_value));
                    } else {
                        AssignText(m_value, value);
                        handle(tag, kind, TagValue(Numeric(tag, m_value)));
                    }
                }
                return finish();
            }
            InvTag kind = InvTag::Other;
            const QString tag = TagText(text.mid(lt, gt - lt + 1), &kind);
            const QStringView raw = text.mid(gt + 1, nextLt - gt - 1);
            const QStringView trimmed = Trimmed(raw);
            if (FindChar(trimmed, u',') < 0 && !HasBreak(trimmed)) {
                handle(tag, kind, TagValue(trimmed, m_value));
            } else {
                InnerValue(raw, m_value);
                handle(tag, kind, TagValue(Numeric(tag, m_value)));
            }
            if (nextLt + 1 >= text.size()) return finish();
            pos = nextLt;
        }
    }

    // "</..." (the two characters looked at in place: most lines end in a tag like this).
    static bool IsClosingTag(const QString& tag) {
        return tag.size() >= 2 && tag[0] == QLatin1Char('<') && tag[1] == QLatin1Char('/');
    }
    const QString& Numeric(const QString& tag, const QString& value) {
        if (FindChar(value, u',') >= 0 && IsNumericTag(tag)) return m_number = OFXNumberText(value);
        return value;
    }
    // Why the rest was kept: its tag has no ">" yet, or its value no following "<" yet.
    static constexpr int kNone = 0, kNoClose = 1, kNoNext = 2;
    QString m_pending;        // the line's text from the tag not yet read
    qsizetype m_searched = 0; // how far m_pending was searched when it was kept
    int m_state = kNone;
    QString m_waiting; // the opening tag that ended the last line with no value
    InvTag m_waitKind = InvTag::Other;
    QString m_waitValue; // its value's text so far, when that runs over parts of the next line
    // The value's text when the callback asks for it, its storage kept from tag to tag; and
    // a number's value with its "," read.
    QString m_value, m_number;
};

} // namespace mv::ofx
