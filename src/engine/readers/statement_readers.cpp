#include "engine/readers/statement_readers.h"

#include "engine/readers/kept_line_fields.h"

#include "engine/core/cap_gain.h"
#include "engine/review/row_writers.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_amount.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/box_tally.h"
#include "shell/strings.h"

#include <cmath>
#include <functional>
#include <optional>

namespace mv {

namespace {

bool& AggregatorMessagesOff() {
    static bool off = false;
    return off;
}

struct ReadingState {
    QString path;
    int lineNo = 0;
    bool abort = false;
    // The row collecting comment lines and its comment so far (see AppendComment).
    int commentRow = 0;
    QString comment;
    bool commentHasText = false;
    // The last transaction line was refused: its comment lines go with it (in a fixed-record
    // file, those of the same account).
    bool lastRefused = false;
    QString refusedAccount;
    // The currency the statement declares ("": the books' own).
    QString currency;
    // A kept line's number did not read: the kept file's rows are not loaded.
    bool keptStopped = false;
};

ReadingState& State() {
    static ReadingState s;
    return s;
}

// Characters start..start+len-1 (1-based) of a line, as far as the line goes.
QString Mid(const QString& line, int start, int len) {
    return line.mid(start - 1, len);
}

QString Field(const QStringList& fields, int n) {
    return n < fields.size() ? fields[n] : QString();
}

QString Trimmed(const QString& text) {
    return text.trimmed();
}

bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// "on line 12 of file:" and the path, when a load names the line.
QString LineWords() {
    const auto& st = State();
    if (st.lineNo <= 0) return QString();
    return kCrLf + QStringLiteral("on line") + SignColumnText(st.lineNo) + QStringLiteral(" of file:") +
           kCrLf + st.path;
}

// The signs that stand for a currency beside its code.
bool IsSignOf(const QString& sign, const QString& code) {
    static const struct {
        const char16_t* sign;
        const char* codes;
    } signs[] = {
        {u"$", "USD CAD AUD NZD HKD SGD MXN"}, {u"\u20ac", "EUR"},     {u"\u00a3", "GBP"},
        {u"\u00a5", "JPY CNY"},               {u"\u20b9", "INR"},     {u"\u20a9", "KRW"},
        {u"\u20aa", "ILS"},                   {u"\u20a3", "CHF FRF"},
    };
    for (const auto& s : signs)
        if (sign == QStringView(s.sign))
            return QString::fromLatin1(s.codes).split(QLatin1Char(' ')).contains(code);
    return false;
}

// The currency written beside an amount is the statement's own (or the generic sign, which
// names none).
bool IsStatementCurrency(const QString& written) {
    const QString own = State().currency.isEmpty() ? QStringLiteral("USD") : State().currency;
    return written == own || written == QStringView(u"\u00a4") || IsSignOf(written, own);
}

// A line not loaded because one of its numbers cannot be read as the one number it is: one
// box per kind per file (the later ones counted by the box tally), and never a silent 0.
void RefuseNumber(const QString& what, const QString& text, vb::FileAmountFault fault, bool otherCurrency = false,
                  const QString& ending = QStringLiteral("The line was not loaded.")) {
    QString kind = QStringLiteral("Invalid number"), reason;
    if (otherCurrency) {
        kind = QStringLiteral("Amount in another currency");
        reason = QStringLiteral(" is in another currency than the statement's (") +
                 (State().currency.isEmpty() ? QStringLiteral("USD") : State().currency) + QStringLiteral("):");
    } else if (fault == vb::FileAmountFault::Empty) {
        kind = QStringLiteral("Amount missing");
        reason = QStringLiteral(" is empty");
    } else if (fault == vb::FileAmountFault::UnclearComma) {
        kind = QStringLiteral("Unclear comma");
        reason = QStringLiteral(" is written with a comma that may be the decimal point or a thousands separator:");
    } else if (fault == vb::FileAmountFault::TooLarge) {
        reason = QStringLiteral(" is too large:");
    } else {
        reason = QStringLiteral(" is not a number:");
    }
    const QString given = fault == vb::FileAmountFault::Empty && !otherCurrency ? QString() : kCrLf + text.trimmed();
    TallyMsgBox(kind, QStringLiteral("The ") + what + reason + given + LineWords() + kCrLf + kCrLf + ending);
    State().lastRefused = true;
}

// A number field of a line, by the one reading of statement numbers (TakeStatementAmount).
// An empty field is allowed (*number empty) unless required; any other field that does not
// read refuses the line (false).
bool TakeNumber(const QString& what, const QString& text, std::optional<vb::FileAmount>& number,
                bool required = false, vb::FileDecimalMark mark = vb::FileDecimalMark::Point,
                const QString& ending = QStringLiteral("The line was not loaded.")) {
    vb::FileAmountFault fault;
    number = vb::ReadFileAmount(text, &fault, mark);
    if (number && !number->currency.isEmpty() && !IsStatementCurrency(number->currency)) {
        number.reset();
        RefuseNumber(what, text, fault, true, ending);
        return false;
    }
    // Money beyond the suite's transaction limit is refused as it is read, never shown otherwise.
    if (number && what != QLatin1String("quantity") && !(GetTrnAmtMax() > std::abs(number->value * 100))) {
        number.reset();
        fault = vb::FileAmountFault::TooLarge;
    }
    if (number || (fault == vb::FileAmountFault::Empty && !required)) return true;
    RefuseNumber(what, text, fault, false, ending);
    return false;
}

// A trade's code: buy, sell, short sale, cover.
bool IsTradeCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    return c == TrnCode(3) || c == TrnCode(9) || c == TrnCode(10) || c == TrnCode(4);
}

// A trade that gives shares may leave its amount empty (shares moved without money); any other
// line moves money, and an empty amount refuses it (never a silent 0.00). `trade` tells (only
// asked for a line whose amount is empty) whether the line is a trade.
bool AmountOrShares(const std::optional<vb::FileAmount>& amount, const std::optional<vb::FileAmount>& shares,
                    const std::function<bool()>& trade) {
    if (amount || (shares && shares->value != 0 && trade())) return true;
    RefuseNumber(QStringLiteral("amount"), QString(), vb::FileAmountFault::Empty);
    return false;
}

// The refusal test of a line's date. An empty text refuses the line (counted with the
// records without a date). A text that is no date brings up the date conversion's box once
// per file: Abort stops the file, and the line is refused and counted as one without a
// date (loading it would give a row with a date that does not exist).
bool AcceptLineDate(const QString& text, const std::optional<QDate>& date) {
    if (text.isEmpty()) {
        CountSkippedRecord();
        State().lastRefused = true;
        return false;
    }
    if (date && date->isValid()) return true;
    for (;;) {
        const int answer = TallyBox(QStringLiteral("Converting date"), [&] {
            return AlertAbortRetryIgnore(
                QStringLiteral("Error:") + vb::ErrorDescription(vb::errTypeMismatch) + QStringLiteral(" ") +
                QString::number(vb::errTypeMismatch) + kCrLf + QStringLiteral("Converting date") + text);
        });
        if (answer == vb::vbRetry) continue;
        if (answer == vb::vbAbort) State().abort = true;
        break;
    }
    CountSkippedRecord();
    State().lastRefused = true;
    return false;
}

// A six-character mmddyy text as a date (the two-digit year by the program's century window).
std::optional<QDate> MdyDate(const QString& text) {
    if (text.size() != 6 || !AllDigits(text)) return std::nullopt;
    return vb::ParseDate(text.left(2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') +
                         text.mid(4, 2));
}

// The trailer texts of the fixed-record files that carry no comment.
QString CommentText(const QString& raw) {
    const QString t = raw.trimmed();
    if (t == QStringLiteral("this is an interest trailer") || t == QStringLiteral("this is a reorg  trailer"))
        return QString();
    return t;
}

// Joins a comment line to a row's comment. The comment is gathered here and written once
// (FlushReaderComments): rewriting the whole cell for each of many comment lines would cost
// the square of their length.
void AppendComment(int row, const QString& comment) {
    auto& st = State();
    if (st.commentRow != row) {
        FlushReaderComments();
        st.commentRow = row;
        st.comment = ReviewGrid().CellText(ColRawComment, row);
        st.commentHasText = !st.comment.trimmed().isEmpty();
    }
    if (st.commentHasText) {
        st.comment += QLatin1Char(' ');
        st.comment += comment;
    } else {
        st.comment = comment;
        st.commentHasText = !comment.isEmpty();
    }
    SetCurrentTrnRow(row);
}

// A comment line's row: the last row when it may collect comments, else a new one.
int CommentRow(const QString& line, bool fixedRecord) {
    auto& g = ReviewGrid();
    const int last = g.DataRowCnt();
    if (last > 0 && g.CellText(ColRawCode, last) != QStringLiteral("; ") &&
        (!fixedRecord || g.CellText(ColRawAccount, last) == Mid(line, 1, 8)))
        return last;
    const int row = BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellText(ColRawCode, Mid(line, 10, 2).toLower());
    SetCellDate(ColRawDate, Mid(line, 13, 6));
    return row;
}

// A number cell: the plain number, or the field as it stands when it is empty.
void SetNumberCell(int col, const std::optional<vb::FileAmount>& number, const QString& field) {
    SetCellText(col, number ? number->text : field);
}

} // namespace

bool TakeStatementAmount(const QString& what, QString& text, bool required, bool ofx) {
    // Nearly every amount is a plain decimal of a few digits, well within the limit: it reads
    // the same by every rule, and is taken as it is.
    if (vb::IsPlainFileAmount(text, 12)) return true;
    // Nor is a field left empty that may be (a transaction without a commission or a quantity).
    if (text.isEmpty() && !required) return true;
    std::optional<vb::FileAmount> number;
    if (!TakeNumber(what, text, number, required,
                    ofx ? vb::FileDecimalMark::PointOrComma : vb::FileDecimalMark::Point))
        return false;
    if (number) text = number->text;
    return true;
}

bool AcceptStatementAmount(const QString& what, const QString& text) {
    QString read = text;
    return TakeStatementAmount(what, read, false, true);
}

void SetStatementCurrency(const QString& code) {
    State().currency = code.trimmed().toUpper();
}

QString StatementCurrency() {
    return State().currency;
}

void SetReaderLine(const QString& path, int lineNo) {
    auto& st = State();
    // Called for every line: the path is the same text each time, so it is not taken again.
    if (path.isEmpty() || st.path.constData() != path.constData() || st.path.size() != path.size())
        st.path = path;
    st.lineNo = lineNo;
    if (lineNo <= 1) {
        st.abort = false;
        st.lastRefused = false;
        st.currency.clear();
        st.keptStopped = false;
    }
}

int ReaderLineNo() {
    return State().lineNo;
}

bool ReaderAbortRequested() {
    return State().abort;
}

bool KeptFileStopped() {
    return State().keptStopped;
}

void FlushReaderComments() {
    auto& st = State();
    if (st.commentRow <= 0) return;
    const int current = CurrentTrnRow();
    SetCurrentTrnRow(st.commentRow);
    SetCellText(ColRawComment, st.comment);
    SetCurrentTrnRow(current);
    st.commentRow = 0;
    st.comment.clear();
    st.commentHasText = false;
}

// ---------------------------------------------------------------- aggregator

QStringList SplitAggregatorLine(const QString& line, int maxFields, bool* complete) {
    // One pass over the line: a long line of quoted fields costs its length.
    QStringList fields{QString()};
    if (complete) *complete = true;
    const QString s = line.trimmed();
    if (s.isEmpty()) return fields;
    const qsizetype n = s.size();
    const QChar quote = QLatin1Char('"'), comma = QLatin1Char(',');
    qsizetype i = 0;
    for (;;) {
        if (maxFields > 0 && fields.size() > maxFields) break;
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        if (i < n && s[i] == quote) {
            QString field;
            ++i;
            bool closed = false;
            while (i < n) {
                const qsizetype q = s.indexOf(quote, i);
                if (q < 0) {
                    field += QStringView(s).mid(i);
                    i = n;
                    break;
                }
                field += QStringView(s).mid(i, q - i);
                if (q + 1 < n && s[q + 1] == quote) {
                    field += quote;
                    i = q + 2;
                    continue;
                }
                i = q + 1;
                closed = true;
                break;
            }
            if (!closed && complete) *complete = false;
            // Blanks after the closing quote are dropped; any other text up to the comma is
            // kept with the field, as spreadsheets read it.
            qsizetype next = s.indexOf(comma, i);
            if (next < 0) next = n;
            QStringView rest = QStringView(s).mid(i, next - i);
            if (!rest.trimmed().isEmpty()) field += rest.trimmed();
            fields << field;
            if (next >= n) break;
            i = next + 1;
            continue;
        }
        const qsizetype next = s.indexOf(comma, i);
        fields << s.mid(i, (next < 0 ? n : next) - i);
        if (next < 0) break;
        i = next + 1;
    }
    return fields;
}

double AggregatorNumber(const QString& text) {
    const auto a = vb::ReadFileAmount(text);
    return a ? a->value : 0.0;
}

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
        if (AggregatorNumber(qty) == 0) return TrnCode(11);
        if (AggregatorNumber(amount) >= 0) return TrnCode(3);
        sign = -1;
        return TrnCode(9);
    }
    AskContinueMessages(QStringLiteral("Invalid ByAllAccounts Transaction code:") + kCrLf + type + kCrLf +
                            QStringLiteral("on row:") + SignColumnText(CurrentTrnRow()),
                        AggregatorMessagesOff());
    return QString();
}

QString AggregatorLineAccount(const QString& line) {
    return Field(SplitAggregatorLine(line, 1), 1);
}

namespace {

// A date field of the aggregator file, yyyymmdd, as the cell text of a date cell: the year
// the file gives is kept (no century guessed from two digits). Another text is cut into
// pairs as mmddyy. Empty: an empty cell. A text that is no date refuses the line.
bool AggregatorDate(const QString& field, QString& cell) {
    cell.clear();
    if (field.isEmpty()) return true;
    std::optional<QDate> date;
    if (field.size() == 8 && AllDigits(field)) {
        const QDate d(field.left(4).toInt(), field.mid(4, 2).toInt(), field.mid(6, 2).toInt());
        if (d.isValid()) date = d;
    } else {
        const QString t =
            Mid(field, 1, 2) + QLatin1Char('/') + Mid(field, 3, 2) + QLatin1Char('/') + Mid(field, 5, 2);
        date = vb::ParseDate(t);
    }
    if (!AcceptLineDate(field, date)) return false;
    cell = date->toString(QStringLiteral("MMddyyyy"));
    return true;
}

} // namespace

void ReadAggregatorLine(const QString& line, bool& /*skipped*/) {
    // An empty line (an extra line end, LF CR line ends) is no transaction.
    if (line.trimmed().isEmpty()) return;
    State().lastRefused = false;
    bool complete = true;
    const QStringList f = SplitAggregatorLine(line, 0, &complete);
    if (Field(f, 1).toUpper() == QStringLiteral("ACCOUNT_IDENTIFIER")) return;
    if (!complete) {
        // The fields after an unclosed quote are lost in it: the row would miss its date
        // and amount.
        TallyMsgBox(QStringLiteral("Unclosed quote"), QStringLiteral("A quoted field is not closed:") +
                                                          kCrLf + line + LineWords() + kCrLf + kCrLf +
                                                          QStringLiteral("The line was not loaded."));
        State().lastRefused = true;
        return;
    }
    // Every field the row takes is checked before the row is begun: a line is loaded whole
    // or not at all.
    QString date, trade;
    if (!AggregatorDate(Field(f, 10), date) || !AggregatorDate(Field(f, 11), trade)) return;
    std::optional<vb::FileAmount> amountField, qtyField, commission;
    if (!TakeNumber(QStringLiteral("amount"), Field(f, 15), amountField) ||
        !TakeNumber(QStringLiteral("quantity"), Field(f, 13), qtyField) ||
        !TakeNumber(QStringLiteral("commission"), Field(f, 12), commission) ||
        !AmountOrShares(amountField, qtyField, [&] {
            static const QStringList trades = {"buy", "reinvestment", "split", "closure", "sell", "transfer"};
            return trades.contains(Field(f, 9).toLower());
        }))
        return;
    const int row = BeginTrnRow();
    SetCellText(ColRawAccount, Field(f, 1));
    SetCellText(ColRawDate, date);
    int sign = 1;
    QString code = AggregatorTypeToCode(Field(f, 9), qtyField ? qtyField->text : QString(),
                                        amountField ? amountField->text : QString(), sign);
    SetCurrentTrnRow(row);
    SetCellText(ColRawSecType, QString());
    if (Field(f, 3).toUpper() == QStringLiteral("CUSIP"))
        SetCellText(ColRawCusip, Field(f, 2));
    else
        SetCellText(ColRawSymbol, Field(f, 2));
    const double amount = amountField ? amountField->value : 0.0;
    const double qty = qtyField ? qtyField->value : 0.0;
    if (code == TrnCode(3)) {
        sign = amount < 0 ? -1 : 1;
    } else if (code == TrnCode(5)) {
        // An amount of 0 gives no sign: the line's type keeps it a deposit (a correction of a
        // booked deposit to nothing is read as that deposit).
        if (amount >= 0) {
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
        if (amount == 0 && qty > 0) code = TrnCode(3);
    }
    SetCellText(ColRawCode, code);
    // A split (its quantity the shares it gives) and shares transferred in are told apart from
    // a buy by their row's type, as an OFX statement's are.
    const QString type = Field(f, 9).trimmed().toLower();
    if (code == TrnCode(3) && type == QStringLiteral("split"))
        SetCellText(ColRawMarker, QStringLiteral("<SPLIT>"));
    else if ((code == TrnCode(3) || code == TrnCode(9)) && type == QStringLiteral("transfer"))
        SetCellText(ColRawMarker, QStringLiteral("<TRANSFER>"));
    // Shares transferred out bring no money: the lot gives up its basis, whatever value the line
    // gives them.
    if (code == TrnCode(9) && type == QStringLiteral("transfer"))
        SetCellText(ColRawAmount, QStringLiteral("0"));
    else
        SetCellText(ColRawAmount, vb::NumberText(sign * amount + 0.0));
    SetCellText(ColRawName, Field(f, 36));
    if ((code == TrnCode(9) || code == TrnCode(10)) && qty < 0)
        SetCellText(ColRawQty, vb::NumberText(-qty));
    else
        SetNumberCell(ColRawQty, qtyField, Field(f, 13));
    SetNumberCell(ColRawCommission, commission, Field(f, 12));
    SetCellText(ColRawBroker, QStringLiteral("BAA"));
    SetCellText(ColRawComment, Field(f, 37));
    SetCellText(ColRawTrade, trade);
}

// ---------------------------------------------------------------- fixed records

void ReadFixedRecord(const QString& line, bool& skipped) {
    const QString code = Mid(line, 10, 2);
    if (code == QStringLiteral("xc") || code == QStringLiteral("; ")) {
        // The comments of a refused transaction are not given to the row before it.
        if (State().lastRefused && State().refusedAccount == Mid(line, 1, 8)) return;
        const int row = CommentRow(line, true);
        AppendComment(row, CommentText(Mid(line, 20, 61)));
        return;
    }
    State().lastRefused = false;
    State().refusedAccount = Mid(line, 1, 8);
    // The trade date, then the settlement date when one is given: a date that does not
    // exist refuses the line, whichever of the two it is.
    const QString trade = Mid(line, 13, 6);
    if (!AcceptLineDate(trade, MdyDate(trade))) {
        skipped = true;
        return;
    }
    QString settle = trade;
    if (Mid(line, 81, 1) == QStringLiteral(" ") &&
        (Mid(line, 88, 1) == QStringLiteral(" ") || line.size() == 87)) {
        const QString given = Mid(line, 82, 6);
        if (!given.trimmed().isEmpty()) settle = given;
    } else if (Mid(line, 81, 1) == QStringLiteral(" ") && line.size() > 81 && line.size() < 87 &&
               !Mid(line, 82, 6).trimmed().isEmpty()) {
        // A settlement date cut short by the line's end is no date: the date box, not the
        // trade date in its place.
        settle = Mid(line, 82, 6);
    }
    if (settle != trade && !AcceptLineDate(settle, MdyDate(settle))) {
        skipped = true;
        return;
    }
    std::optional<vb::FileAmount> amount, qty, commission;
    if (!TakeNumber(QStringLiteral("amount"), Mid(line, 32, 12), amount) ||
        !TakeNumber(QStringLiteral("quantity"), Mid(line, 52, 12), qty) ||
        !TakeNumber(QStringLiteral("commission"), Mid(line, 72, 9), commission) ||
        !AmountOrShares(amount, qty, [&] { return IsTradeCode(code); }))
        return;
    BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellText(ColRawCode, code.toLower());
    SetCellDate(ColRawTrade, trade);
    SetCellText(ColRawSecType, Mid(line, 20, 2));
    SetCellText(ColRawSymbol, Trimmed(Mid(line, 23, 9)));
    SetNumberCell(ColRawAmount, amount, Mid(line, 32, 12));
    SetCellText(ColRawName, Trimmed(Mid(line, 44, 7)));
    SetNumberCell(ColRawQty, qty, Mid(line, 52, 12));
    SetCellText(ColRawBroker, Mid(line, 64, 7));
    SetNumberCell(ColRawCommission, commission, Mid(line, 72, 9));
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
    TallyMsgBox(QStringLiteral("Invalid Schwab Generic Transaction code"),
                QStringLiteral("Invalid Schwab Generic Transaction code:") + kCrLf + type + kCrLf +
                    QStringLiteral("on row:") + SignColumnText(row));
    SetCurrentTrnRow(row);
    return QString();
}

void ReadGenericRecord(const QString& line, bool& skipped) {
    if (line.startsWith(QLatin1Char(';'))) {
        if (State().lastRefused) return;
        const int row = CommentRow(line, false);
        AppendComment(row, CommentText(Mid(line, 2, 61)));
        return;
    }
    State().lastRefused = false;
    const QString date = Mid(line, 10, 6);
    if (!AcceptLineDate(date, MdyDate(date))) {
        skipped = true;
        return;
    }
    std::optional<vb::FileAmount> amount, qty, commission, interest;
    if (!TakeNumber(QStringLiteral("amount"), Mid(line, 34, 12), amount) ||
        !TakeNumber(QStringLiteral("quantity"), Mid(line, 54, 11), qty) ||
        !AmountOrShares(amount, qty,
                        [&] {
                            const QString type = Mid(line, 17, 3).toLower();
                            return type == QStringLiteral("buy") || type == QStringLiteral("sel");
                        }) ||
        !TakeNumber(QStringLiteral("commission"), Mid(line, 66, 9), commission) ||
        !TakeNumber(QStringLiteral("accrued interest"), Mid(line, 87, 11), interest))
        return;
    BeginTrnRow();
    SetCellText(ColRawAccount, Mid(line, 1, 8));
    SetCellDate(ColRawDate, date);
    SetCellText(ColRawCode, GenericTypeToCode(Mid(line, 17, 3)));
    SetCellText(ColRawSecType, Mid(line, 21, 2));
    SetCellText(ColRawSymbol, Trimmed(Mid(line, 24, 9)));
    SetNumberCell(ColRawAmount, amount, Mid(line, 34, 12));
    SetCellText(ColRawName, Trimmed(Mid(line, 47, 6)));
    SetNumberCell(ColRawQty, qty, Mid(line, 54, 11));
    SetNumberCell(ColRawCommission, commission, Mid(line, 66, 9));
    SetCellText(ColRawBroker, Trimmed(Mid(line, 99, 6)));
    if (interest && interest->value != 0) {
        BeginTrnRow();
        SetCellText(ColRawAccount, Trimmed(Mid(line, 1, 8)));
        SetCellDate(ColRawDate, date);
        SetCellText(ColRawCode, TrnCode(2));
        SetCellText(ColRawSecType, Mid(line, 21, 2));
        SetCellText(ColRawSymbol, Trimmed(Mid(line, 24, 9)));
        SetCellText(ColRawAmount, interest->text);
        SetCellText(ColRawName, Trimmed(Mid(line, 47, 6)));
        SetCellText(ColRawBroker, Mid(line, 99, 6));
    }
}

CSLayout CSLineLayout(const QString& line, QString* padded) {
    if (line.trimmed().isEmpty()) return CSLayout::Blank;
    auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    const bool generic = line.startsWith(QLatin1Char(';')) ||
                         (AllDigits(Mid(line, 10, 6)) && Mid(line, 16, 1) == QStringLiteral(" "));
    if (generic) {
        if (padded) *padded = line.size() < 104 ? line.leftJustified(104, QLatin1Char(' ')) : line;
        return CSLayout::Generic;
    }
    const QString code = Mid(line, 10, 2);
    const bool fixed = line.size() >= 13 && Mid(line, 12, 1) == QStringLiteral(" ") &&
                       (code == QStringLiteral("; ") || (isLetter(code[0]) && isLetter(code[1])));
    if (fixed) {
        if (padded) *padded = line;
        return CSLayout::Fixed;
    }
    return CSLayout::Neither;
}

void RefuseUnknownLayout(const QString& line) {
    TallyMsgBox(QStringLiteral("Unknown record layout"),
                QStringLiteral("This line fits neither record layout:") + kCrLf + line + LineWords() + kCrLf +
                    kCrLf + QStringLiteral("The line was not loaded."));
    State().lastRefused = true;
    State().refusedAccount = Mid(line, 1, 8);
}

// ---------------------------------------------------------------- MSPW

QString MSPWLineAcctNo(const QString& line) {
    const QString f = NthField(line, 1, QStringLiteral("\t"));
    const int open = f.indexOf(QLatin1Char('('));
    if (open < 0) return f;
    const int close = f.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? f.mid(open + 1) : f.mid(open + 1, close - open - 1);
}

void SetMSPWDate(int col, const QString& line, int field) {
    const QString t = NthField(line, field, QStringLiteral("\t"));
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

void SetMSPWAmount(int col, const QString& line, int field, QString& code, const QString& /*description*/) {
    const QString a = NthField(line, field, QStringLiteral("\t"));
    // Read by the file amount rule, never the desktop's locale; the line was refused
    // before this when the field is no number.
    const auto number = vb::ReadFileAmount(a);
    const double v = number ? number->value : 0.0;
    if (code == QStringLiteral("by") || code == QStringLiteral("wd")) {
        SetCellText(col, vb::NumberText(-v + 0.0));
    } else if (code == QStringLiteral("dp") && v < 0) {
        SetCellText(col, vb::NumberText(-v));
        code = QStringLiteral("wd");
    } else {
        SetCellText(col, number ? number->text : a);
    }
}

void SetMSPWField(int col, const QString& line, int field) {
    SetCellText(col, NthField(line, field, QStringLiteral("\t")));
}

void ReadMSPWLine(const QString& line, bool& skipped) {
    if (line.left(7) == QStringLiteral("Account") && ReviewGrid().DataRowCnt() == 0) return;
    const QString tab = QStringLiteral("\t");
    // The dates are read as dates in any month/day/year form ("01/06/05" included); the
    // settlement date is also the refusal test's.
    const QString settle = NthField(line, 4, tab);
    if (!AcceptLineDate(settle, vb::ParseDate(settle))) {
        skipped = true;
        return;
    }
    const QString trade = NthField(line, 3, tab);
    if (!trade.isEmpty() && trade != QStringLiteral("//") && !AcceptLineDate(trade, vb::ParseDate(trade))) {
        skipped = true;
        return;
    }
    std::optional<vb::FileAmount> amount, qty;
    if (!TakeNumber(QStringLiteral("amount"), NthField(line, 5, tab), amount) ||
        !TakeNumber(QStringLiteral("quantity"), NthField(line, 6, tab), qty) ||
        !AmountOrShares(amount, qty, [&] {
            const QString words = NthField(line, 2, tab);
            return IsTradeCode(TrnDescToCode(words)) ||
                   words.trimmed().compare(QLatin1String("TRANSFER HOLDING"), Qt::CaseInsensitive) == 0;
        }))
        return;
    const int row = BeginTrnRow();
    SetCellText(ColRawAccount, MSPWLineAcctNo(line));
    const QString description = NthField(line, 2, tab);
    QString code = TrnDescToCode(description);
    // A holding moved in or out, and a merger's or name change's shares exchanged for nothing, are
    // a transfer of shares, not cash: in, the amount is their cost; out, the lot gives up its
    // basis and no money comes.
    const QString words = description.trimmed().toUpper();
    const bool noMoney = !amount || amount->value == 0;
    bool holdingTransfer = false;
    if (qty && qty->value != 0) {
        if (words == QLatin1String("TRANSFER HOLDING")) {
            holdingTransfer = true;
            code = qty->value > 0 ? TrnCode(3) : TrnCode(9);
        } else if (noMoney &&
                   (words == QLatin1String("LONG NAMECHG IN") || words == QLatin1String("EXCHANGED") ||
                    words == QLatin1String("EXCHANGED-IN"))) {
            holdingTransfer = true;
            code = TrnCode(3);
        } else if (noMoney && (words == QLatin1String("LONG NAMECHG OUT") ||
                               words == QLatin1String("DEBIT EXCHANGED"))) {
            holdingTransfer = true;
            code = TrnCode(9);
        }
    }
    const QString secType = SecDescToType(NthField(line, 9, tab));
    SetCurrentTrnRow(row);
    SetMSPWDate(ColRawTrade, line, 3);
    SetMSPWDate(ColRawDate, line, 4);
    SetMSPWAmount(ColRawAmount, line, 5, code, description);
    SetNumberCell(ColRawQty, qty, NthField(line, 6, tab));
    SetMSPWField(ColRawSymbol, line, 7);
    SetMSPWField(ColRawName, line, 8);
    SetCellText(ColRawCode, code);
    SetCellText(ColRawSecType, secType);
    SetCellText(ColRawComment, description);
    SetCellText(ColRawMarker, QStringLiteral(" "));
    if (holdingTransfer) {
        SetCellText(ColRawMarker, QStringLiteral("<TRANSFER>"));
        SetCellText(ColRawQty, vb::NumberText(std::fabs(qty->value)));
        const auto cost = vb::ReadFileAmount(NthField(line, 5, tab));
        SetCellText(ColRawAmount, code == TrnCode(3) && cost ? vb::NumberText(std::fabs(cost->value))
                                                             : QStringLiteral("0"));
    }
    SetCellText(ColRawBroker, QStringLiteral(" "));
    SetCellText(ColRawCommission, QStringLiteral(" "));
    SetCellText(ColRawCheckNo, QString());
}

// ---------------------------------------------------------------- unposted file

QStringList SplitUnpostedLine(const QString& line, bool escaped, int* given) {
    QStringList fields{QString()};
    // This program's own files may carry the typed cells as a 17th field, what the summary
    // needs of the statement as an 18th and the user who kept the row as a 19th.
    const qsizetype maxFields = escaped ? 20 : 17;
    const QString s = line.trimmed();
    if (given) *given = 0;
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
        // Fields past the format's last (a newer program's, or a text with a comma written
        // without quotes) are not read; this program's own files may carry the typed cells as a
        // 17th field.
        if (fields.size() >= maxFields) break;
    }
    if (given) *given = int(fields.size()) - 1;
    while (fields.size() <= 16)
        fields << QString();
    if (escaped)
        for (QString& f : fields)
            f = UnescapeUnpostedText(f);
    return fields;
}

void ReadUnpostedLine(const QString& line, bool escaped) {
    int given = 0;
    QStringList f = SplitUnpostedLine(line, escaped, &given);
    // The numbers by the one reading of statement numbers (a line an earlier version kept may
    // hold them as its statement wrote them: "(12.50)", "$12.50"). One that does not read stops
    // the file: none of its rows is loaded, and the file is left as it is, for nothing typed in
    // it to be lost.
    static const std::pair<int, const char*> numbers[] = {{7, "amount"}, {9, "quantity"}, {11, "commission"}};
    for (const auto& [col, what] : numbers) {
        if (vb::IsPlainFileAmount(f[col], 12)) continue;
        std::optional<vb::FileAmount> number;
        if (!TakeNumber(QString::fromLatin1(what), f[col], number, false, vb::FileDecimalMark::Point,
                        QStringLiteral("None of the rows kept in this file was loaded; the file is left as it is."))) {
            State().keptStopped = State().abort = true;
            return;
        }
        if (number) f[col] = number->text;
    }
    BeginTrnRow();
    if (given < 16) {
        // The row is still loaded (nothing of the line is lost); the user is told which of
        // its texts are empty because the line did not have them.
        static const char* const names[] = {
            "Account", "Code",   "Date",       "Security", "Symbol", "CUSIP",   "Amount", "Name",
            "Qty",     "Broker", "Commission", "Trade",    "*",      "Comment", "Check#", "Match number"};
        QStringList missing;
        for (int n = given + 1; n <= 16; ++n)
            missing << QString::number(n) + QStringLiteral(" ") + QString::fromLatin1(names[n - 1]);
        TallyMsgBox(
            QStringLiteral("Unposted line with missing fields"),
            QStringLiteral("This line has") + SignColumnText(given) +
                QStringLiteral(" of the 16 fields of an unposted line:") + kCrLf + line + LineWords() +
                kCrLf + kCrLf + QStringLiteral("Missing: field") + (16 - given > 1 ? "s " : " ") +
                missing.join(QStringLiteral(", ")) + QStringLiteral(". The row was loaded with ") +
                (16 - given > 1 ? QStringLiteral("them") : QStringLiteral("it")) + QStringLiteral(" empty."));
    }
    if (f[3].size() != 10) {
        if (const auto d = vb::ParseDate(f[3])) f[3] = d->toString(QStringLiteral("MM/dd/yyyy"));
    }
    for (int col = 1; col <= 16; ++col)
        SetCellText(col, f[col]);
    // What the user typed goes with the row (through the sort) until the audit puts it back.
    if (escaped && f.size() > 17 && (!f[17].isEmpty() || f.size() > 19)) {
        ReviewGrid().SetRowData(CurrentTrnRow(), KeptRowData(f[17], f.value(19)));
        if (const QString bad = KeptPlaceMarksProblem(f.value(19)); !bad.isEmpty())
            TallyMsgBox(QStringLiteral("Damaged place mark"),
                        QStringLiteral("The place this line gives its transaction among like ones is out of range: ") +
                            bad + LineWords() + kCrLf + kCrLf +
                            QStringLiteral("The row was loaded without it."));
    }
    if (escaped && f.size() > 18 && !f[18].isEmpty()) TakeStatementField(CurrentTrnRow(), f[18]);
}

void ResetStatementReaderMessages() {
    AggregatorMessagesOff() = false;
    State() = ReadingState();
}

} // namespace mv
