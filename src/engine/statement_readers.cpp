/*
 * Turns lines of several statement formats, and of the unposted file, into broker columns of the
 * review grid. A reader begins a row and then fills cells of the current row, so the row is set
 * again after lookups that can show a message. The fixed, generic and MSPW readers test for
 * duplicates before they begin a row, so a skipped record adds none. Amounts and codes are
 * adjusted together in some formats, which is why the code may be written only after the amount.
 */
#include "engine/statement_readers.h"

#include "engine/row_writers.h"
#include "engine/trn_codes.h"
#include "engine/trn_grid.h"
#include "engine/trn_loader.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/strings.h"
#include "ui/toolkit/number_entry.h"

namespace mv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Shared by all aggregator lines and handed to AskContinueMessages by reference. It keeps its
// value between lines and loads until ResetStatementReaderMessages clears it.
bool& AggregatorMessagesOff() {
    static bool off = false;
    return off;
}

// Characters start..start+len-1 (1-based) of a line, as far as the line goes.
QString Mid(const QString& line, int start, int len) {
    return line.mid(start - 1, len);
}

// A line with too few fields gives empty text instead of an index error. Entry 0 is a placeholder,
// so n counts from 1.
QString Field(const QStringList& fields, int n) {
    return n < fields.size() ? fields[n] : QString();
}

QString Trimmed(const QString& text) {
    return text.trimmed();
}

// The trailer texts of the fixed-record files that carry no comment.
QString CommentText(const QString& raw) {
    // The two blanks in the reorg text are part of the comparison.
    const QString t = raw.trimmed();
    if (t == QStringLiteral("this is an interest trailer") || t == QStringLiteral("this is a reorg  trailer"))
        return QString();
    return t;
}

void AppendComment(int row, const QString& comment) {
    const QString existing = ReviewGrid().CellText(ColRawComment, row);
    // SetCellText takes no row and writes to the current one, which need not be the row the
    // comment belongs to.
    SetCurrentTrnRow(row);
    if (!existing.trimmed().isEmpty())
        SetCellText(ColRawComment, existing + QLatin1Char(' ') + comment);
    else
        SetCellText(ColRawComment, comment);
}

// A comment line's row: the last row when it may collect comments, else a new one.
int CommentRow(const QString& line, bool fixedRecord) {
    auto& g = ReviewGrid();
    const int last = g.DataRowCnt();
    // A row whose code is "; " takes no further comments, so the next comment line gets a row of
    // its own. In fixed records the first eight characters must also be the last row's account; a
    // comment for another account begins a new row.
    if (last > 0 && g.CellText(ColRawCode, last) != QStringLiteral("; ") &&
        (!fixedRecord || g.CellText(ColRawAccount, last) == Mid(line, 1, 8)))
        return last;
    const int row = BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellText(ColRawCode, Mid(line, 10, 2).toLower());
    SetCellDate(ColRawDate, Mid(line, 13, 6));
    return row;
}

} // namespace

// ---------------------------------------------------------------- aggregator

QStringList SplitAggregatorLine(const QString& line) {
    // One pass over the line, so a very long line costs no more than its length.
    QStringList fields{QString()};
    // Entry 0 stays empty so that fields count from 1: a, "b,c",d gives an empty entry, then a,
    // then b,c without its quotes, then d.
    const QString s = line.trimmed();
    if (s.isEmpty()) return fields;
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        const qsizetype comma = s.indexOf(QLatin1Char(','), i);
        const qsizetype end = comma < 0 ? n : comma;
        // A quote counts only before the next comma; looking no further keeps a long line
        // linear.
        qsizetype quote = QStringView(s).mid(i, end - i).indexOf(QLatin1Char('"'));
        if (quote >= 0) quote += i;
        if (quote >= 0 && quote < end) {
            // A quote that is never closed counts as ordinary text, and the field then ends at the
            // next comma.
            const qsizetype close = s.indexOf(QLatin1Char('"'), quote + 1);
            if (close >= 0) {
                fields << s.mid(quote + 1, close - quote - 1);
                i = close + 2; // the closing quote and the comma after it
                // When the closing quote is the last character, i lands one past the end and the
                // line is done. With a comma after it, i equals n and the next pass adds one empty
                // last field.
                if (i > n) break;
                continue;
            }
        }
        fields << s.mid(i, end - i);
        if (comma < 0) break;
        i = comma + 1;
    }
    return fields;
}

// Reads amounts as statements write them, with parentheses meaning negative: ($1,234.50) gives
// -1234.5.
double AggregatorNumber(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    t.remove(QLatin1Char('$'));
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    // Looks for parentheses again because a currency sign may have stood before them: $(12.50)
    // only starts with a parenthesis once the sign is gone.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = !negative;
        t = t.mid(1, t.size() - 2);
    }
    const double v = vb::Val(t);
    return negative ? -v : v;
}

// Maps the statement's type word to a transaction code, ignoring case. sign is written only for a
// transfer out, so the caller must set it to 1 beforehand.
QString AggregatorTypeToCode(const QString& type, const QString& qty, const QString& amount, int& sign) {
    static const QStringList wd = {"atm",
                                   "check",
                                   "debit",
                                   "direct_debit",
                                   "fee",
                                   "investment_expense",
                                   "other",
                                   "payment",
                                   "repeat_payment",
                                   "point_of_sale",
                                   "service_charge",
                                   "withdrawal"};
    static const QStringList dp = {"credit", "deposit", "direct_deposit", "income", "journal"};
    static const QStringList by = {"buy", "reinvestment", "split"};
    static const QStringList sl = {"closure", "sell"};
    const QString t = type.toLower();
    if (wd.contains(t)) return TrnCode(11);
    if (dp.contains(t)) return TrnCode(5);
    if (by.contains(t)) return TrnCode(3);
    if (sl.contains(t)) return TrnCode(9);
    if (t == QStringLiteral("dividend")) return TrnCode(6);
    if (t == QStringLiteral("interest") || t == QStringLiteral("margin_interest")) return TrnCode(7);
    if (t == QStringLiteral("return_of_capital")) return TrnCode(8);
    if (t == QStringLiteral("transfer")) {
        // A transfer is told apart by its numbers: without a quantity it gets code 11, with one
        // and an amount of 500 code 3, and with one and -500 code 9, where sign -1 turns the
        // amount into 500.
        if (AggregatorNumber(qty) == 0) return TrnCode(11);
        if (AggregatorNumber(amount) >= 0) return TrnCode(3);
        sign = -1;
        return TrnCode(9);
    }
    AskContinueMessages(QStringLiteral("Invalid ByAllAccounts Transaction code:") + kCrLf + type + kCrLf +
                            QStringLiteral("on row:") + SignColumnText(CurrentTrnRow()),
                        AggregatorMessagesOff());
    // An unknown type leaves the code empty after the message, and the rest of the line is still
    // read.
    return QString();
}

QString AggregatorLineAccount(const QString& line) {
    return Field(SplitAggregatorLine(line), 1);
}

void ReadAggregatorLine(const QString& line, bool& /*skipped*/) {
    const int row = BeginTrnRow();
    const QStringList f = SplitAggregatorLine(line);
    // The heading line carries the column's name where the account would stand; no cell is written
    // from it.
    if (Field(f, 1).toUpper() == QStringLiteral("ACCOUNT_IDENTIFIER")) return;
    SetCellText(ColRawAccount, Field(f, 1));
    SetCellDate(ColRawDate, YmdToMdy(Field(f, 10)));
    int sign = 1;
    QString code = AggregatorTypeToCode(Field(f, 9), Field(f, 13), Field(f, 15), sign);
    // The lookup above may have shown a message, so the row is made current again before more
    // cells are written.
    SetCurrentTrnRow(row);
    SetCellText(ColRawSecType, QString());
    if (Field(f, 3).toUpper() == QStringLiteral("CUSIP"))
        SetCellText(ColRawCusip, Field(f, 2));
    else
        SetCellText(ColRawSymbol, Field(f, 2));
    const double amount = AggregatorNumber(Field(f, 15));
    const double qty = AggregatorNumber(Field(f, 13));
    // Codes 3, 5 and 11 end up with an amount that is not negative, the direction being left to
    // the code. A deposit of -50 becomes code 11 with 50, and a fee of 25 becomes code 5 with 25.
    // The other codes keep the sign they came with, apart from the transfer out above.
    if (code == TrnCode(3)) {
        sign = amount < 0 ? -1 : 1;
    } else if (code == TrnCode(5)) {
        if (amount > 0) {
            sign = 1;
        } else {
            code = TrnCode(11);
            sign = -1;
        }
    } else if (code == TrnCode(11)) {
        if (amount > 0) {
            code = TrnCode(5);
            sign = 1;
        } else {
            sign = -1;
        }
    } else if (code == TrnCode(6)) {
        // A dividend without money but with shares, such as amount 0 and quantity 2.5, is taken as
        // shares received, code 3.
        if (amount == 0 && qty > 0) code = TrnCode(3);
    }
    SetCellText(ColRawCode, code);
    // Adding 0.0 turns a negative zero, as from sign -1 and amount 0, into a plain 0 before it
    // becomes text.
    SetCellText(ColRawAmount, vb::NumberText(sign * amount + 0.0));
    SetCellText(ColRawName, Field(f, 36));
    // A sale's quantity is kept positive, so -10 is written as 10. Other quantities keep the
    // statement's own text.
    if ((code == TrnCode(9) || code == TrnCode(10)) && qty < 0)
        SetCellText(ColRawQty, vb::NumberText(-qty));
    else
        SetCellText(ColRawQty, Field(f, 13));
    SetCellText(ColRawCommission, Field(f, 12));
    SetCellText(ColRawBroker, QStringLiteral("BAA"));
    SetCellText(ColRawComment, Field(f, 37));
    SetCellDate(ColRawTrade, YmdToMdy(Field(f, 11)));
}

// ---------------------------------------------------------------- fixed records

void ReadFixedRecord(const QString& line, bool& skipped) {
    const QString code = Mid(line, 10, 2);
    // Comment lines are compared as written, before the code is put in lower case, and never reach
    // the duplicate test.
    if (code == QStringLiteral("xc") || code == QStringLiteral("; ")) {
        const int row = CommentRow(line, true);
        AppendComment(row, CommentText(Mid(line, 20, 61)));
        return;
    }
    // The test goes by the date in characters 13 to 18. skipped is only ever set to true here, so
    // the caller has to clear it before each line.
    if (IsDupTrn(Mid(line, 13, 6))) {
        skipped = true;
        CountSkippedRecord();
        return;
    }
    BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellText(ColRawCode, code.toLower());
    SetCellDate(ColRawTrade, Mid(line, 13, 6));
    SetCellText(ColRawSecType, Mid(line, 20, 2));
    SetCellText(ColRawSymbol, Trimmed(Mid(line, 23, 9)));
    SetCellText(ColRawAmount, Mid(line, 32, 12));
    SetCellText(ColRawName, Trimmed(Mid(line, 44, 7)));
    SetCellText(ColRawQty, Mid(line, 52, 12));
    SetCellText(ColRawBroker, Mid(line, 64, 7));
    SetCellText(ColRawCommission, Mid(line, 72, 9));
    QString settle;
    // The settlement date in 82 to 87 is used only when the characters on both sides are blank. A
    // line of exactly 87 characters has no character 88 to compare, hence the length test.
    // Otherwise, or when those six are blank, the trade date stands in.
    if (Mid(line, 81, 1) == QStringLiteral(" ") &&
        (Mid(line, 88, 1) == QStringLiteral(" ") || line.size() == 87)) {
        settle = Mid(line, 82, 6);
        if (settle.trimmed().isEmpty()) settle = Mid(line, 13, 6);
    } else {
        settle = Mid(line, 13, 6);
    }
    SetCellDate(ColRawDate, settle);
    SetCellText(ColRawMarker, Mid(line, 89, 1));
    SetCellText(ColRawCheckNo, QString());
}

QString GenericTypeToCode(const QString& type) {
    static const std::pair<const char*, int> table[] = {
        {"buy", 3}, {"sel", 9}, {"dep", 5}, {"wdl", 11}, {"cdt", 5}, {"dbt", 11}, {"int", 7}, {"div", 6},
    };
    const QString t = type.toLower();
    for (const auto& [word, index] : table)
        if (t == QLatin1String(word)) return TrnCode(index);
    const int row = CurrentTrnRow();
    vb::MsgBox(QStringLiteral("Invalid Schwab Generic Transaction code:") + kCrLf + type + kCrLf +
               QStringLiteral("on row:") + SignColumnText(row));
    // The caller writes the returned code to the current row straight after this, so the row noted
    // before the message box is made current again.
    SetCurrentTrnRow(row);
    return QString();
}

void ReadGenericRecord(const QString& line, bool& skipped) {
    if (line.startsWith(QLatin1Char(';'))) {
        // This format does not compare accounts, so the comment goes to the last row unless that
        // row's code is "; ".
        const int row = CommentRow(line, false);
        AppendComment(row, CommentText(Mid(line, 2, 61)));
        return;
    }
    if (IsDupTrn(Mid(line, 10, 6))) {
        skipped = true;
        CountSkippedRecord();
        return;
    }
    BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellDate(ColRawDate, Mid(line, 10, 6));
    SetCellText(ColRawCode, GenericTypeToCode(Mid(line, 17, 3)));
    SetCellText(ColRawSecType, Mid(line, 21, 2));
    SetCellText(ColRawSymbol, Trimmed(Mid(line, 24, 9)));
    SetCellText(ColRawAmount, Mid(line, 34, 12));
    SetCellText(ColRawName, Trimmed(Mid(line, 47, 6)));
    SetCellText(ColRawQty, Mid(line, 54, 11));
    SetCellText(ColRawCommission, Mid(line, 66, 9));
    SetCellText(ColRawBroker, Trimmed(Mid(line, 99, 6)));
    // A second amount in characters 87 to 97 gets a row of its own with code 2, for the same
    // account, date and security but without quantity or commission. One record with 12.50 there
    // gives two rows; blanks read as 0 and give one.
    if (vb::Val(Mid(line, 87, 11)) != 0) {
        BeginTrnRow();
        SetCellText(ColRawAccount, Trimmed(Mid(line, 1, 8)));
        SetCellDate(ColRawDate, Mid(line, 10, 6));
        SetCellText(ColRawCode, TrnCode(2));
        SetCellText(ColRawSecType, Mid(line, 21, 2));
        SetCellText(ColRawSymbol, Trimmed(Mid(line, 24, 9)));
        SetCellText(ColRawAmount, Mid(line, 87, 11));
        SetCellText(ColRawName, Trimmed(Mid(line, 47, 6)));
        SetCellText(ColRawBroker, Mid(line, 99, 6));
    }
}

// ---------------------------------------------------------------- MSPW

QString MSPWLineAcctNo(const QString& line) {
    // Takes the account from the parentheses: Name (123-456) gives 123-456. Without an opening one
    // the whole field is used, and without a closing one everything after the opening.
    const QString f = NthField(line, 1, QStringLiteral("\t"));
    const int open = f.indexOf(QLatin1Char('('));
    if (open < 0) return f;
    const int close = f.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? f.mid(open + 1) : f.mid(open + 1, close - open - 1);
}

void SetMSPWDate(int col, const QString& line, int field) {
    const QString t = NthField(line, field, QStringLiteral("\t"));
    // Two slashes alone are a date left blank. A readable date such as 1/5/2024 is stored as
    // 01052024, and other text is kept as it came.
    if (t == QStringLiteral("//")) {
        SetCellText(col, QString());
        return;
    }
    if (const auto d = vb::ParseDate(t)) {
        SetCellText(col, d->toString(QStringLiteral("MMddyyyy")));
        return;
    }
    SetCellText(col, t);
}

// May change code as well as the cell, so the caller must write the code column afterwards. A "by"
// or "wd" of -500 is stored as 500; a "dp" of -20 becomes "wd" with 20; other amounts keep their
// original text.
void SetMSPWAmount(int col, const QString& line, int field, QString& code, const QString& /*description*/) {
    const QString a = NthField(line, field, QStringLiteral("\t"));
    const double v = ValEdit(a);
    if (code == QStringLiteral("by") || code == QStringLiteral("wd")) {
        SetCellText(col, vb::NumberText(-v + 0.0));
    } else if (code == QStringLiteral("dp") && v < 0) {
        SetCellText(col, vb::NumberText(-v));
        code = QStringLiteral("wd");
    } else {
        SetCellText(col, a);
    }
}

void SetMSPWField(int col, const QString& line, int field) {
    SetCellText(col, NthField(line, field, QStringLiteral("\t")));
}

void ReadMSPWLine(const QString& line, bool& skipped) {
    // The heading is recognised only while the grid has no data rows.
    if (line.left(7) == QStringLiteral("Account") && ReviewGrid().DataRowCnt() == 0) return;
    const QString tab = QStringLiteral("\t");
    if (IsDupTrn(NthField(line, 4, tab))) {
        skipped = true;
        CountSkippedRecord();
        return;
    }
    const int row = BeginTrnRow();
    SetCellText(ColRawAccount, MSPWLineAcctNo(line));
    const QString description = NthField(line, 2, tab);
    QString code = TrnDescToCode(description);
    const QString secType = SecDescToType(NthField(line, 9, tab));
    // Both lookups above come before this line so that a change of the current row inside them
    // cannot send the following cells elsewhere.
    SetCurrentTrnRow(row);
    SetMSPWDate(ColRawTrade, line, 3);
    SetMSPWDate(ColRawDate, line, 4);
    SetMSPWAmount(ColRawAmount, line, 5, code, description);
    SetMSPWField(ColRawQty, line, 6);
    SetMSPWField(ColRawSymbol, line, 7);
    SetMSPWField(ColRawName, line, 8);
    // Written only now because SetMSPWAmount may have turned a deposit into a withdrawal.
    SetCellText(ColRawCode, code);
    SetCellText(ColRawSecType, secType);
    SetCellText(ColRawComment, description);
    SetCellText(ColRawMarker, QStringLiteral(" "));
    SetCellText(ColRawBroker, QStringLiteral(" "));
    SetCellText(ColRawCommission, QStringLiteral(" "));
    SetCellText(ColRawCheckNo, QString());
}

// ---------------------------------------------------------------- unposted file

QStringList SplitUnpostedLine(const QString& line) {
    // The result has exactly 17 entries: the empty entry 0 and one for each of grid columns 1 to
    // 16. Short lines are filled up with empty texts, and longer ones are refused with a subscript
    // error.
    QStringList fields{QString()};
    const QString s = line.trimmed();
    if (s.isEmpty()) {
        while (fields.size() <= 16)
            fields << QString();
        return fields;
    }
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        QString field;
        if (i < n && s[i] == QLatin1Char('"')) {
            // A quote ends the field only before a comma or the end of the line; a doubled
            // quote is one quote; any other quote (files written before doubling) is text.
            ++i;
            // For example "5"" pipe",x gives 5" pipe and then x. When no closing quote is found,
            // the rest of the line becomes the field.
            while (i < n) {
                const QChar c = s[i];
                if (c == QLatin1Char('"')) {
                    if (i + 1 >= n || s[i + 1] == QLatin1Char(',')) {
                        ++i;
                        break;
                    }
                    if (s[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                }
                field += c;
                ++i;
            }
            const qsizetype comma = s.indexOf(QLatin1Char(','), i);
            fields << field;
            if (comma < 0) break;
            i = comma + 1;
        } else {
            const qsizetype comma = s.indexOf(QLatin1Char(','), i);
            fields << s.mid(i, (comma < 0 ? n : comma) - i);
            if (comma < 0) break;
            i = comma + 1;
        }
        // Stops an overlong line at its first surplus field instead of splitting it to the end.
        if (fields.size() > 17) throw ReaderError(vb::errSubscript, vb::ErrorDescription(vb::errSubscript));
    }
    // The breaks above leave the loop before its own test, so the last field is counted here. A
    // comma after the 16th field adds an empty 17th and is refused too.
    if (fields.size() > 17) throw ReaderError(vb::errSubscript, vb::ErrorDescription(vb::errSubscript));
    while (fields.size() <= 16)
        fields << QString();
    return fields;
}

void ReadUnpostedLine(const QString& line) {
    BeginTrnRow();
    QStringList f = SplitUnpostedLine(line);
    // A date of ten characters is taken to be in the grid's form already. A shorter one such as
    // 1/5/2024 becomes 01/05/2024, and text that cannot be read as a date stays as it is.
    if (f[3].size() != 10) {
        if (const auto d = vb::ParseDate(f[3])) f[3] = d->toString(QStringLiteral("MM/dd/yyyy"));
    }
    for (int col = 1; col <= 16; ++col)
        SetCellText(col, f[col]);
}

// Without this call the choice made about aggregator messages would carry over into the next load.
void ResetStatementReaderMessages() {
    AggregatorMessagesOff() = false;
}

} // namespace mv
