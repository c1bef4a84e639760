/*
 * Cuts QIF text into fields, gathers them in one pending record and hands that record to the row
 * writer when a "^" comes. ParseQIFLine drives this: NextQIFField cuts the next field, SectionLine
 * decides at a "!" whether the fields after it are taken, and taken fields fill the record. The
 * record and the message switches outlive a call, so a record can be spread over many lines.
 * ResetQIFRecord has to run between files; the switches last until their own reset.
 */
#include "download/qif_parser.h"

#include "engine/review/row_writers.h"
#include "shell/alerts.h"
#include "shell/strings.h"

namespace mv {

namespace {

// The fields stay text until "^" comes; a tag that comes twice in a record keeps its later value.
struct QIFRecord {
    QString date, amount, payee, memo, number, category, security, price, quantity, commission;
    // The amount of a U line, which newer files write beside T (the same amount): it stands in
    // for a T line the record lacks.
    QString uAmount;
    // These tell an empty line from a missing one: a bare T sets amountGiven, so the U amount is
    // then not used.
    bool amountGiven = false, uGiven = false;
};

// A T or U value: a minus at its very end goes to the front ("12.50-" is -12.50).
QString QIFAmountText(const QString& value) {
    return value.endsWith(QLatin1Char('-')) ? QStringLiteral("-") + value.chopped(1) : value;
}

struct QIFSwitches {
    bool unknownTag = false, invalidType = false, typeNotTaken = false, invalidBang = false;
};

QIFRecord& Pending() {
    static QIFRecord r;
    return r;
}

QIFSwitches& Switches() {
    static QIFSwitches s;
    return s;
}

void SectionLine(const QString& line, const QString& value, bool& taken, QString& type) {
    auto& sw = Switches();
    if (value.startsWith(QStringLiteral("Type:"))) {
        // The type is stored even when its section is refused. The lists are matched by exact
        // case: "Bank" is taken, "bank" ends at the invalid type message.
        type = value.mid(5).trimmed();
        static const QStringList accepted = {"Bank", "Invst"};
        static const QStringList notValid = {"Cash", "CCard", "Oth A", "Oth L", ""};
        static const QStringList lists = {"Cat", "Class",  "Memorized", "Security", "Invoice",
                                          "Tax", "Prices", "Bill",      "InvItem"};
        if (accepted.contains(type)) {
            taken = true;
        } else if (notValid.contains(type)) {
            taken = false;
            AskContinueMessages(QStringLiteral("QIF Type: ") + type +
                                    QStringLiteral(" not valid with Maravel.") + kCrLf + line,
                                sw.typeNotTaken);
        } else if (lists.contains(type)) {
            // Known lists are passed over without a message, since their fields describe no
            // transactions.
            taken = false;
        } else {
            taken = false;
            AskContinueMessages(QStringLiteral("Invalid QIF Type: ") + type + kCrLf + line, sw.invalidType);
        }
        return;
    }
    // These lines stop the taking too, so that an account's own N or D fields do not land in a
    // transaction. The type keeps its last value, and only an accepted "Type:" line turns the
    // taking on again.
    taken = false;
    if (value == QStringLiteral("Option:AutoSwitch") || value == QStringLiteral("Clear:AutoSwitch") ||
        value == QStringLiteral("Account"))
        return;
    AskContinueMessages(QStringLiteral("Invalid QIF !: ") + value + kCrLf + line, sw.invalidBang);
}

} // namespace

void NextQIFField(const QString& text, int start, QString& tag, QString& value, int& next) {
    tag.clear();
    value.clear();
    next = 0;
    // next stays 0 for a start outside the text, which ends the caller's loop.
    if (text.isEmpty() || start < 1 || start > text.size()) return;
    const QChar c = text[start - 1];
    // A line feed, blank or tab in the tag's place leaves the tag empty, and ParseQIFLine passes
    // over such a field.
    if (c != QLatin1Char('\n')) tag = QString(c).toUpper().trimmed();
    const qsizetype lf = text.indexOf(QLatin1Char('\n'), start - 1);
    if (lf < 0) {
        value = text.mid(start);
        next = int(text.size());
        return;
    }
    if (lf > start - 1) {
        QString v = text.mid(start, lf - start);
        while (v.endsWith(QLatin1Char(' ')))
            v.chop(1);
        v.remove(QLatin1Char('\t'));
        value = v;
    }
    value.remove(QLatin1Char('\n'));
    // lf counts from 0 and next from 1, hence the 2: in "D5", line feed, "T7" the line feed is at
    // index 2 and next is 4, the place of the T.
    next = int(lf + 2);
}

QString FixQIFYearMark(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1Char('/'));
    return t;
}

void ParseQIFLine(const QString& line, bool& skipped, bool& sectionTaken, QString& sectionType) {
    auto& r = Pending();
    int start = 1;
    const int length = int(line.size());
    while (start >= 1 && start <= length) {
        QString tag, value;
        int next = 0;
        NextQIFField(line, start, tag, value, next);
        if (!tag.isEmpty()) {
            if (tag == QStringLiteral("!")) {
                SectionLine(line, value, sectionTaken, sectionType);
            } else if (sectionTaken) {
                const QChar t = tag[0];
                switch (t.unicode()) {
                case 'D':
                    r.date = FixQIFYearMark(value);
                    break;
                case 'T':
                    r.amount = QIFAmountText(value);
                    r.amountGiven = true;
                    break;
                case 'U':
                    r.uAmount = QIFAmountText(value);
                    r.uGiven = true;
                    break;
                case 'N':
                    r.number = value;
                    break;
                case 'P':
                    r.payee = value.trimmed();
                    break;
                case 'M':
                    r.memo = value.trimmed();
                    break;
                case 'L':
                    r.category = value.trimmed();
                    break;
                case 'Y':
                    r.security = value.trimmed();
                    break;
                case 'I':
                    r.price = value.trimmed();
                    break;
                case 'Q':
                    r.quantity = value.trimmed();
                    break;
                case 'O':
                    r.commission = value.trimmed();
                    break;
                // Known tags with no place in a row, dropped without a message. S, E and $ are the
                // parts of a split, so a split transaction gives one row with its whole amount.
                case 'C':
                case 'A':
                case 'S':
                case 'E':
                case '$':
                    break;
                case '^':
                    // Settled only here because T and U may come in either order.
                    if (!r.amountGiven && r.uGiven) {
                        r.amount = r.uAmount;
                        r.amountGiven = true;
                    }
                    AddQIFRow(r.date, r.amount, r.payee, r.memo, r.number, r.category, sectionType,
                              r.security, r.price, r.quantity, r.commission, skipped, r.amountGiven);
                    // Without a fresh record, a transaction lacking a memo or amount would take
                    // over the last one's.
                    r = QIFRecord();
                    break;
                default: {
                    QString text = tag + value + kCrLf + kCrLf + QStringLiteral("Indefined QIF tag: ") + tag +
                                   kCrLf + QStringLiteral("with value:") + kCrLf + value;
                    if (sectionType.isEmpty())
                        text += kCrLf + kCrLf +
                                QStringLiteral(
                                    "This file does not appear to be a valid QIF file. Please verify.");
                    AskContinueMessages(text, Switches().unknownTag);
                }
                }
            }
        }
        // With no line feed left, next equals the length: going on after "D1/2'05" would start at
        // 7 and read the final 5 as a tag.
        if (next == 0 || next >= length) break;
        start = next;
    }
}

// A file that ends without "^" leaves its fields behind, and they would run into the next file's
// first record.
void ResetQIFRecord() {
    Pending() = QIFRecord();
}

void ResetQIFMessageSwitches() {
    Switches() = QIFSwitches();
}

} // namespace mv
