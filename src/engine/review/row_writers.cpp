#include "engine/review/row_writers.h"

#include "engine/rows/statement_trn_key.h"

#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_amount.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/box_tally.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace mv {

namespace {

struct WriterSwitches {
    bool categoryOff = false;
    bool actionOff = false;
};

WriterSwitches& Switches() {
    static WriterSwitches s;
    return s;
}

int& Skipped() {
    static int n = 0;
    return n;
}

vb::SpreadGrid& G() {
    return ReviewGrid();
}

// The cell at (col, current row) gets the text; a text its type refuses is kept as it is.
void PutText(int col, const QString& given) {
    auto& g = G();
    const int row = g.Row();
    if (col > g.MaxCols() || row < 1) return;
    // Only a text too long for its column is cut (and so copied).
    QString fitted;
    const QString& text = given.size() > kTrnTextColumnWidth ? (fitted = TrnTextFit(col, given)) : given;
    g.SetBlockMode(false);
    g.SetCol(col);
    if (!g.SetText(text)) g.SetCellRaw(col, row, text);
}

// The cells of the current row written one after another, each as PutText writes it: the
// row's storage is looked up once.
class RowCells {
public:
    RowCells() : m_grid(G()), m_row(m_grid.Row()), m_writer(m_grid, m_row) {}
    void Put(int col, const QString& given) {
        if (col > m_grid.MaxCols() || m_row < 1) return;
        QString fitted;
        const QString& text = given.size() > kTrnTextColumnWidth ? (fitted = TrnTextFit(col, given)) : given;
        m_writer.Put(col, text, true);
    }

private:
    vb::SpreadGrid& m_grid;
    const int m_row;
    vb::SpreadGrid::RowWriter m_writer;
};

// What SetCellNumberText writes, through `put`.
template <typename Put> void PutNumberText(Put&& put, int col, const QString& text) {
    // Two calls, not one with a conditional: that would copy the text.
    if (text.isEmpty())
        put(col, QStringLiteral("0"));
    else
        put(col, text);
}

// What SetRawQtyCell writes, through `put`.
template <typename Put> void PutRawQty(Put&& put, int col, const QString& text, const QString& code) {
    if (text.isEmpty()) {
        put(col, QStringLiteral("0"));
        return;
    }
    const double v = vb::Val(text);
    if ((code == QStringLiteral("sl") || code == QStringLiteral("ss")) && v < 0) {
        put(col, vb::NumberText(-v));
        return;
    }
    put(col, text);
}

// A date cell's value as mmddyyyy.
void PutDateValue(int col, const QDate& date) {
    PutText(col, date.toString(QStringLiteral("MMddyyyy")));
}

} // namespace

void GrowTrnGrid() {
    auto& g = G();
    const int filled = g.DataRowCnt();
    if (g.MaxRows() <= filled) g.SetMaxRows(filled + 100);
}

int BeginTrnRow() {
    // GrowTrnGrid, the rows counted once: a sheet grown keeps its rows.
    auto& g = G();
    const int row = g.DataRowCnt() + 1;
    if (g.MaxRows() < row) g.SetMaxRows(row + 99);
    g.SetRow(row);
    return row;
}

int CurrentTrnRow() {
    return G().Row();
}

void SetCurrentTrnRow(int row) {
    G().SetRow(row);
}

void SetCellText(int col, const QString& text) {
    PutText(col, text);
}

void SetCellNumberText(int col, const QString& text) {
    PutNumberText(PutText, col, text);
}

void SetCellDate(int col, const QString& text) {
    const QString t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 2);
    if (t == QStringLiteral("//")) {
        PutText(col, QString());
        return;
    }
    if (const auto d = vb::ParseDate(t)) {
        PutDateValue(col, *d);
        return;
    }
    PutText(col, t);
}

void SetRawAmountCell(int col, const QString& text) {
    SetCellNumberText(col, text);
}

void SetRawQtyCell(int col, const QString& text, const QString& code) {
    PutRawQty(PutText, col, text, code);
}

// A text that reads as a date: that date; 6 characters: the text as it is (mmddyy);
// otherwise the characters of a yyyymmdd text reordered to mmddyyyy.
void SetRawDateCell(int col, const QString& text) {
    if (const auto d = vb::ParseDate(text)) {
        PutDateValue(col, *d);
        return;
    }
    if (text.size() == 6) {
        PutText(col, text);
        return;
    }
    PutText(col, text.mid(4, 2) + text.mid(6, 2) + text.left(4));
}

QString YmdToMdy(const QString& text) {
    if (text.size() != 8) return text;
    return text.mid(4, 2) + text.mid(6, 2) + text.mid(2, 2);
}

QString OFXDateToMDY(const QString& text) {
    if (const auto d = vb::ParseDate(text)) return d->toString(QStringLiteral("MMddyyyy"));
    if (text.size() == 6) return text;
    return text.mid(4, 2) + text.mid(6, 2) + text.left(4);
}

QString OFXDateToShortDate(const QString& text) {
    if (text.isEmpty()) return QString();
    auto d = vb::ParseDate(text);
    if (!d) {
        const QDate ofx(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        if (!ofx.isValid()) return QString();
        d = ofx;
    }
    return vb::FormatDate(*d, QStringLiteral("Short Date")).value_or(QString());
}

QString QIFDateToMDY(const QString& text) {
    return OFXDateToMDY(text);
}

namespace {
// The text ConvertDate reads for a date text; false for a length it leaves without a date.
bool ConvertDateText(const QString& text, QString& t) {
    switch (text.size()) {
    case 6:
        t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 2);
        return true;
    case 8:
        t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 4);
        return true;
    case 10:
        t = text;
        return true;
    default:
        return false;
    }
}
} // namespace

QDate ConvertDate(const QString& text) {
    QString t;
    if (!ConvertDateText(text, t)) return QDate();
    for (;;) {
        if (const auto d = vb::ParseDate(t)) return *d;
        const int answer = TallyBox(QStringLiteral("Converting date"), [&] {
            return AlertAbortRetryIgnore(QStringLiteral("Error:") + vb::ErrorDescription(vb::errTypeMismatch) +
                                         QStringLiteral(" ") + QString::number(vb::errTypeMismatch) + kCrLf +
                                         QStringLiteral("Converting date") + text);
        });
        if (answer != vb::vbRetry) return QDate();
    }
}

bool IsDupTrn(const QString& dateText) {
    if (dateText.isEmpty()) return true;
    ConvertDate(dateText);
    return false;
}

namespace {

// What an OFX date text becomes in a row, kept by text: a statement repeats a few hundred
// dates over many thousand rows, and reading a date costs many times a look-up. Only what
// depends on the text alone is kept; a date that would ask the user still asks every time.
struct OFXDateRead {
    QString text;             // the date as the file gives it
    QString cell;             // what SetRawDateCell writes for it
    bool dated = false;       // OFXDateToMDY gives a text: the transaction is not refused
    bool convertible = false; // ConvertDate reads that text without asking
};

// The slot is handed out, not copied: it stays as it is until the next date is read.
const OFXDateRead& ReadOFXDate(const QString& text) {
    constexpr size_t kSlots = 256;
    static std::array<OFXDateRead, kSlots> seen;
    static std::array<bool, kSlots> used{};
    size_t h = size_t(text.size());
    for (QChar c : text)
        h = h * 31 + c.unicode();
    const size_t i = h % kSlots;
    OFXDateRead& slot = seen[i];
    if (used[i] && slot.text == text) return slot;
    const QString mdy = OFXDateToMDY(text);
    slot.text = text;
    slot.dated = !mdy.isEmpty();
    QString t;
    // A packed date is digits: "2005/108" is no date, however the separators read.
    const bool digits = std::all_of(mdy.begin(), mdy.end(), [](QChar c) { return c.isDigit(); });
    slot.convertible = !ConvertDateText(mdy, t) || ((mdy.size() == 10 || digits) && vb::ParseDate(t).has_value());
    if (const auto d = vb::ParseDate(text))
        slot.cell = d->toString(QStringLiteral("MMddyyyy"));
    else if (text.size() == 6)
        slot.cell = text;
    else
        slot.cell = text.mid(4, 2) + text.mid(6, 2) + text.left(4);
    used[i] = true;
    return slot;
}

// IsDupTrn(OFXDateToMDY(text)) with the date read once per text: true (refuse) for no date.
bool RefuseOFXDate(const OFXDateRead& date) {
    if (!date.dated) return true;
    if (!date.convertible) ConvertDate(OFXDateToMDY(date.text));
    return false;
}

// Starts the row of an OFX record (made the current row) and gives its date's cell text; a
// record whose date is refused gets no row and is counted skipped (null).
const QString* BeginOFXRow(const QString& dateText, bool& skipped) {
    const OFXDateRead& date = ReadOFXDate(dateText);
    if (RefuseOFXDate(date)) {
        skipped = true;
        CountSkippedRecord();
        return nullptr;
    }
    BeginTrnRow();
    return &date.cell;
}

// The rows noted for the window to leave out: their numbers, and "" for a bank or card
// statement's or the other currency's code.
std::vector<std::pair<int, QString>>& NotTaken() {
    static std::vector<std::pair<int, QString>> rows;
    return rows;
}

// The current row is a statement's in another currency than the books': noted.
void NoteOtherCurrencyRow() {
    const QString currency = StatementCurrency();
    if (!currency.isEmpty() && currency != QLatin1String("USD")) NotTaken().push_back({CurrentTrnRow(), currency});
}

} // namespace

void ForgetRowsNotTaken() {
    NotTaken().clear();
}

RowsNotTaken TakeOutRowsNotTaken() {
    RowsNotTaken out;
    auto& rows = NotTaken();
    auto& g = ReviewGrid();
    // From the last, a run of rows at a time: the numbers of those before stay as noted.
    for (size_t end = rows.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1].first == rows[begin].first - 1)
            --begin;
        const int first = rows[begin].first, last = std::min(rows[end - 1].first, g.DataRowCnt());
        if (first >= 1 && last >= first) g.DeleteRows(first, last - first + 1);
        end = begin;
    }
    for (const auto& noted : rows) {
        const QString& currency = noted.second;
        if (currency.isEmpty()) {
            ++out.bank;
            continue;
        }
        auto same = std::find_if(out.currencies.begin(), out.currencies.end(),
                                 [&](const auto& c) { return c.first == currency; });
        if (same == out.currencies.end())
            out.currencies.push_back({currency, 1});
        else
            ++same->second;
    }
    rows.clear();
    if (CurrentTrnRow() > g.DataRowCnt()) SetCurrentTrnRow(g.DataRowCnt());
    return out;
}

void AddOFXInvRow(const QString& acctId, const QString& code, const QString& settleDate,
                  const QString& tradeDate, const QString& amount, const QString& units,
                  const QString& uniqueId, const QString& name, const QString& secType, const QString& memo,
                  const QString& brokerId, const QString& commission, const QString& trnType,
                  const QString& checkNum, bool& skipped, const QString& fitId) {
    // The numbers as the one reading gives them (the parser has mostly read them already: a
    // plain text is taken as it is, uncopied).
    QString amountText = amount, unitsText = units, commissionText = commission;
    if (!TakeStatementAmount(QStringLiteral("amount"), amountText, false, true) ||
        !TakeStatementAmount(QStringLiteral("quantity"), unitsText, false, true) ||
        !TakeStatementAmount(QStringLiteral("commission"), commissionText, false, true))
        return;
    const QString* settle = BeginOFXRow(settleDate, skipped);
    if (!settle) return;
    {
        RowCells cells;
        const auto put = [&cells](int col, const QString& text) { cells.Put(col, text); };
        put(ColRawAccount, acctId);
        put(ColRawCode, code);
        put(ColRawDate, *settle);
        put(ColRawTrade, ReadOFXDate(tradeDate).cell);
        PutNumberText(put, ColRawAmount, amountText);
        PutRawQty(put, ColRawQty, unitsText, code);
        put(ColRawCusip, uniqueId);
        put(ColRawName, name);
        put(ColRawSecType, secType);
        put(ColRawComment, memo);
        put(ColRawMarker, trnType);
        put(ColRawBroker, brokerId);
        PutNumberText(put, ColRawCommission, commissionText);
        put(ColRawCheckNo, checkNum);
    }
    // Beside the row's cells, once they are written.
    SetReviewRowOwnId(CurrentTrnRow(), fitId);
    NoteOtherCurrencyRow();
}

void AddOFXBankRow(const QString& acctId, const QString& trnType, const QString& posted,
                   const QString& amount, const QString& name, const QString& memo, const QString& org,
                   const QString& checkNum, const QString& refNum, const QString& fitId, bool& skipped) {
    // A bank transaction is its amount: one that is empty or missing is refused, never 0.00.
    QString amountText = amount;
    if (!TakeStatementAmount(QStringLiteral("amount"), amountText, true, true)) return;
    const QString* date = BeginOFXRow(posted, skipped);
    if (!date) return;
    {
        RowCells cells;
        const auto put = [&cells](int col, const QString& text) { cells.Put(col, text); };
        put(ColRawAccount, acctId);
        put(ColRawCode, trnType);
        put(ColRawDate, *date);
        PutNumberText(put, ColRawAmount, amountText);
        put(ColRawName, name);
        put(ColRawComment, memo);
        put(ColRawMarker, fitId);
        put(ColRawBroker, org);
        put(ColRawSymbol, checkNum);
        put(ColRawCusip, refNum);
    }
    // Beside the row's cells, once they are written.
    SetReviewRowOwnId(CurrentTrnRow(), fitId);
    NotTaken().push_back({CurrentTrnRow(), QString()});
}

namespace {
// A QIF date that is no day of the calendar ("1/32'24", "2/29'23") counts as no date.
bool IsQIFDate(const QString& text) {
    if (vb::ParseDate(text)) return true;
    const QString mdy = QIFDateToMDY(text);
    if (mdy.size() != 6 && mdy.size() != 8) return false;
    for (QChar c : mdy)
        if (!c.isDigit()) return false;
    return vb::ParseDate(mdy.left(2) + QLatin1Char('/') + mdy.mid(2, 2) + QLatin1Char('/') + mdy.mid(4))
        .has_value();
}
} // namespace

void AddQIFRow(const QString& date, const QString& amount, const QString& payee, const QString& memo,
               const QString& number, const QString& category, const QString& sectionType,
               const QString& security, const QString& /*price*/, const QString& quantity,
               const QString& commission, bool& skipped, bool amountGiven) {
    const bool invst = sectionType == QStringLiteral("Invst");
    // The numbers as the one reading gives them. A bank record is its amount; an investment
    // record may have none (shares in), but one given empty is no amount either.
    QString amountText = amount, quantityText = quantity, commissionText = commission;
    if (!TakeStatementAmount(QStringLiteral("amount"), amountText, !invst || amountGiven) ||
        !TakeStatementAmount(QStringLiteral("quantity"), quantityText) ||
        !TakeStatementAmount(QStringLiteral("commission"), commissionText))
        return;
    if (!IsQIFDate(date) || IsDupTrn(QIFDateToMDY(date))) {
        skipped = true;
        CountSkippedRecord();
        return;
    }
    BeginTrnRow();
    SetCellText(ColRawAccount, GetBrokerAcctNo());
    SetCellText(ColRawSymbol, QString());
    const double value = vb::Val(amountText);
    if (value > 0) {
        if (!invst) SetCellText(ColRawCode, QIFCategoryCode(category, 5));
    } else {
        if (!invst) SetCellText(ColRawCode, QIFCategoryCode(category, 11));
        const double n = vb::Val(number);
        if ((sectionType == QStringLiteral("Bank") || sectionType.isEmpty()) && n > 0) {
            const QString numberText = vb::NumberText(n);
            if (numberText.size() <= 5) {
                SetCellText(ColRawCode, QStringLiteral("wd"));
                SetCellText(ColRawSymbol, numberText);
            }
        }
    }
    SetRawDateCell(ColRawDate, date);
    SetRawAmountCell(ColRawAmount, amountText);
    SetCellText(ColRawComment, memo.isEmpty() ? category : memo);
    static const QStringList bankTypes = {"Bank", "Cash", "CCard", "Oth A", "Oth L"};
    if (bankTypes.contains(sectionType)) {
        SetCellText(ColRawName, payee);
        SetCellText(ColRawCusip, number);
        SetCellText(ColRawBroker, sectionType + category);
    } else if (invst) {
        SetCellText(ColRawName, security);
        SetCellText(ColRawQty, quantityText);
        SetCellText(ColRawCommission, commissionText);
        SetCellText(ColRawBroker, number);
        SetCellText(ColRawCode, QIFActionCode(number));
    }
    // A withdrawal's amount is the charge itself; QIF bank amounts carry the sign of the
    // account's change (T-48.75), which would otherwise turn the payment into a deposit.
    if (value < 0 && G().CellText(ColRawCode, G().Row()) == QLatin1String("wd"))
        SetRawAmountCell(ColRawAmount, vb::NumberText(-value));
}

QString QIFCategoryCode(const QString& category, int defaultIndex) {
    const QString lower = category.toLower();
    if (lower == QStringLiteral("_intinc")) return TrnCode(7);
    if (lower == QStringLiteral("_divinc")) return TrnCode(6);
    const QString code = TrnCode(defaultIndex);
    AskContinueMessages(QStringLiteral("undefined QIF Cat: ") + category + kCrLf +
                            QStringLiteral("For determing Trncode. Assuming ") + code,
                        Switches().categoryOff);
    return code;
}

QString QIFActionCode(const QString& action) {
    struct Entry {
        const char* words[7];
        int index;
    };
    static const Entry table[] = {
        {{"BUY", "BUYX"}, 3},
        {{"CGLONG", "CGLONGX", "CGMID", "CGMIDX", "CGSHORT", "CGSHORTX"}, 3},
        {{"DIV", "DIVX"}, 6},
        {{"INTINC", "INTINCX", "MARGINT", "MARGINTX"}, 7},
        {{"MISCEXP", "MISCEXPX"}, 11},
        {{"MISCINC", "MISCINCX"}, 5},
        {{"REINVDIV", "REINVINT", "REINVLG", "REINVMD", "REINVSH"}, 3},
        {{"REMINDER"}, 13},
        {{"RTRNCAP", "RTRNCAPX"}, 8},
        {{"SELL", "SELLX"}, 9},
        {{"SHRSIN"}, 3},
        {{"SHRSOUT"}, 9},
        {{"STKSPLIT"}, 3},
        {{"XIN"}, 3},
        {{"XOUT"}, 9},
    };
    const QString upper = action.toUpper();
    for (const auto& e : table)
        for (const char* w : e.words) {
            if (!w) break;
            if (upper == QLatin1String(w)) {
                // A return of capital carries no shares.
                if (e.index == 8) SetCellText(ColRawQty, QStringLiteral("0"));
                return TrnCode(e.index);
            }
        }
    AskContinueMessages(QStringLiteral("undefined QIF Action: ") + action + kCrLf +
                            QStringLiteral("For determing Trncode. Assuming ") + TrnCode(13),
                        Switches().actionOff);
    return TrnCode(13);
}

namespace {

// The review rows of each CUSIP text, kept while the column stays the same: a statement's
// security list names every security once, and a scan of the whole grid for each of them
// would make loading a large statement quadratic.
struct CusipRows {
    const vb::SpreadGrid* grid = nullptr;
    quint64 stamp = 0;
    QHash<QString, std::vector<int>> rows;
};

const std::vector<int>& RowsOfCusip(const QString& cusip) {
    static CusipRows index;
    const auto& g = G();
    const quint64 stamp = g.ColumnStamp(ColRawCusip);
    if (index.grid != &g || index.stamp != stamp) {
        index.grid = &g;
        index.stamp = stamp;
        index.rows = g.RowsOfTexts(ColRawCusip);
    }
    static const std::vector<int> none;
    const auto it = index.rows.constFind(cusip);
    return it == index.rows.constEnd() ? none : *it;
}

} // namespace

void SetOFXSecInfo(const QString& uniqueId, const QString& ticker, const QString& name,
                   const QString& secType) {
    if (uniqueId.isEmpty()) return;
    if (ticker.isEmpty() && secType.isEmpty()) return;
    if (const auto& add = TrnEngineHooks().addSecurity) add(ticker, uniqueId, name, secType);
    auto& g = G();
    const std::vector<int>& rows = RowsOfCusip(uniqueId);
    if (rows.empty()) return;
    // Each text written into all the rows at once (coded once): the same cells as writing them
    // row by row, and the grid's current cell left where that leaves it.
    const auto fitted = [](int col, const QString& text) {
        return text.size() > kTrnTextColumnWidth ? TrnTextFit(col, text) : text;
    };
    const auto put = [&](int col, const QString& text) {
        if (col <= g.MaxCols()) g.SetTextInRows(col, rows, fitted(col, text));
    };
    g.SetRow(rows.back());
    put(ColRawSymbol, ticker);
    if (!secType.isEmpty()) put(ColRawSecType, secType);
    put(ColRawName, name);
    if (!secType.isEmpty() && ColRawSecType <= g.MaxCols()) g.SetCol(ColRawSecType);
}

void SetStmtBalance(const QString& dateText, const QString& amountText) {
    // Read as the statement's amounts are ("(1,234.50)" is -1234.50); one that does not read, or
    // names a currency, is shown as the statement gives it.
    if (!amountText.isEmpty() && !vb::IsPlainFileAmount(amountText, 15))
        if (const auto a = vb::ReadFileAmount(amountText, nullptr, vb::FileDecimalMark::PointOrComma);
            a && a->currency.isEmpty()) {
            SetStmtBalanceTexts(dateText, a->text);
            return;
        }
    SetStmtBalanceTexts(dateText, amountText);
}

bool IsBondSecType(const QString& type) {
    static const QStringList bonds = {"cb", "cv", "gb", "mb", "mv", "zt", "debt"};
    return bonds.contains(type);
}

bool IsOptionSecType(const QString& type) {
    static const QStringList options = {"cl", "pt", "opt"};
    return options.contains(type);
}

QString QtyForSecType(const QString& qty, const QString& type) {
    return ScaleQtyBySecType(qty, type);
}

void CountSkippedRecord() {
    ++Skipped();
}

int SkippedRecordCount() {
    return Skipped();
}

void ResetSkippedRecords() {
    Skipped() = 0;
}

void ResetRowWriterMessages() {
    Switches() = WriterSwitches();
}

} // namespace mv
