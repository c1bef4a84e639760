/*
 * Collects the tags of investment positions and security descriptions into records, and turns
 * those records into rows of one shared grid. Tags arrive one at a time through the hooks set by
 * InstallPositionsStore, so these must be installed before FillPositions loads the file. Each
 * value lands in a numbered record field, which PositionFieldColumn translates to a grid column. A
 * position appends a row keyed by its unique id in column 8; a security description then fills in
 * the rows already holding that id. Tag context and silenced messages live in one static state
 * that outlasts a single load.
 */
#include "review/positions_store.h"

#include "download/ofx_parser.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/readers/trn_loader.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/strings.h"

#include <memory>

namespace mv {

namespace {

// Data types of the grid columns.
constexpr int kDTString = 8;
// ReviewCellDelegate right-aligns numbers in columns of types 2 to 6 and 14, so currency and
// decimal columns qualify while dates (7) and strings (8) do not.
constexpr int kDTCurrency = 6;
constexpr int kDTDate = 7;
constexpr int kDTDecimal = 14;

// What must be remembered between tags, since PositionTagToField sees one tag per call. The class
// names and the portion count belong to one security and are cleared at its <SECINFO>; the MsgOff
// flags are left alone there, so a silenced message stays silenced for the following securities.
struct PosTagState {
    bool tagMsgOff = false;
    bool percentMsgOff = false;
    bool inMFAssetClass = false;
    bool inFIMFAssetClass = false;
    QString curAssetClass;
    QString curFIAssetClass;
    int fiClassCount = 0;
    bool mfUndefinedMsgOff = false;
    bool fiMaxMsgOff = false;
};

PosTagState& St() {
    static PosTagState s;
    return s;
}

struct ColSpec {
    int col;
    const char* header;
    const char* format;
    int dataType;
};

// Header, format and data type of each column (0 data type: none).
const ColSpec kCols[] = {
    {1, "Security", "", 0},
    {2, "Qty", "#,###.###", kDTDecimal},
    {3, "Unit Price", "#,##0.00", kDTCurrency},
    {4, "As of Date", "mm/dd/yyyy", kDTDate},
    {5, "Market Value", "#,##0.00", kDTCurrency},
    {6, "Account", "", 0},
    {7, "Symbol", "", 0},
    {8, "CUSIP", "", kDTString},
    {9, "FIID", "", kDTString},
    {10, "Held in Acct", "", 0},
    {11, "Position", "", 0},
    {12, "Rating", "", 0},
    {13, "Memo", "", 0},
    {14, "Asset Class", "", 0},
    {15, "FI Asset Class", "", 0},
    {16, "Sec Type", "", 0},
    {17, "Stock Type", "", 0},
    {18, "Yield %", "#,###.###", kDTDecimal},
    {19, "Yield as of", "", 0},
    {20, "MF Type", "", 0},
    {21, "Domestic Bond", "", 0},
    {22, "Intl Bond", "", 0},
    {23, "Large Stock", "", 0},
    {24, "Small Stock", "", 0},
    {25, "Intl Stock", "", 0},
    {26, "Money Market", "", 0},
    {27, "Other", "", 0},
    {28, "Undefined", "", 0},
    {29, "FI Class 1", "", 0},
    {30, "FI % 1", "", 0},
    {31, "FI Class 2", "", 0},
    {32, "FI % 2", "", 0},
    {33, "FI Class 3", "", 0},
    {34, "FI % 3", "", 0},
    {35, "FI Class 4", "", 0},
    {36, "FI % 4", "", 0},
    {37, "Bond Type", "", 0},
    {38, "Bond Class", "", 0},
    {39, "Par Value", "#,##0.00", kDTCurrency},
    {40, "Coupon Rate", "#,###.###", kDTDecimal},
    {41, "Coupon Date", "mm/dd/yyyy", kDTDate},
    {42, "Coupon Freq", "", 0},
    {43, "Call Price", "#,##0.00", kDTCurrency},
    {44, "Yield to Call", "#,###.###", kDTDecimal},
    {45, "Call Date", "mm/dd/yyyy", kDTDate},
    {46, "Call Type", "", 0},
    {47, "Yield to Maturity", "#,###.###", kDTDecimal},
    {48, "Maturity Date", "mm/dd/yyyy", kDTDate},
    {49, "Option Type", "", 0},
    {50, "Strike Price", "#,##0.00", kDTCurrency},
    {51, "Expire Date", "mm/dd/yyyy", kDTDate},
    {52, "Share/contract", "", kDTDecimal},
    {53, "Desc", "", 0},
    {54, "Reinv Div", "", 0},
    {55, "Reinv CG", "", 0},
    {56, "Cur Rate", "", 0},
    {57, "Cur Sym", "", 0},
};

// Tags that store their value in a field.
int DataTagField(const QString& tag) {
    // Two tags may share a field, and then the later one in the record wins: <MEMO> and <MEMO2>
    // both write 7, <DTPRICEASOF> and <DTASOF> both write 8. The numbers are record fields, not
    // grid columns.
    static const std::pair<const char*, int> tags[] = {
        {"<TICKER>", 1},       {"<FIID>", 2},       {"<SECNAME>", 3},      {"<HELDINACCT>", 4},
        {"<POSTYPE>", 5},      {"<RATING>", 6},     {"<MEMO>", 7},         {"<MEMO2>", 7},
        {"<DTPRICEASOF>", 8},  {"<DTASOF>", 8},     {"<UNITPRICE>", 9},    {"<UNITS>", 10},
        {"<MKTVAL>", 11},      {"<STOCKTYPE>", 15}, {"<YIELD>", 16},       {"<DTYIELDASOF>", 17},
        {"<MFTYPE>", 18},      {"<DEBTTYPE>", 35},  {"<DEBTCLASS>", 36},   {"<PARVALUE>", 37},
        {"<COUPONRT>", 38},    {"<DTCOUPON>", 39},  {"<COUPONFREQ>", 40},  {"<CALLPRICE>", 41},
        {"<YIELDTOCALL>", 42}, {"<DTCALL>", 43},    {"<CALLTYPE>", 44},    {"<YIELDTOMAT>", 45},
        {"<DTMAT>", 46},       {"<OPTTYPE>", 47},   {"<STRIKEPRICE>", 48}, {"<DTEXPIRE>", 49},
        {"<SHPERCTRCT>", 50},  {"<TYPEDESC>", 51},  {"<REINVDIV>", 52},    {"<REINVCG>", 53},
        {"<CURRATE>", 54},     {"<CURSYM>", 55},
    };
    for (const auto& [name, field] : tags)
        if (tag == QLatin1String(name)) return field;
    // Field numbers start at 1, so 0 can mean "not a data tag" and callers can test the result as
    // a condition.
    return 0;
}

// Rebuilds the opening form and looks it up: "</UNITS>" loses its first two characters, becomes
// "<UNITS>" and is found as field 10.
bool IsClosingOfDataTag(const QString& tag) {
    if (!tag.startsWith(QStringLiteral("</"))) return false;
    return DataTagField(QStringLiteral("<") + tag.mid(2)) > 0;
}

// These fields hold dates as the file writes them, year first, and go through SetPosDateCell. A
// date field added to DataTagField has to be listed here too, or its raw digits would reach the
// grid.
bool IsDateField(int field) {
    return field == 8 || field == 17 || field == 39 || field == 43 || field == 46 || field == 49;
}

} // namespace

vb::FlexGrid& PositionsGrid() {
    static std::unique_ptr<vb::FlexGrid> grid;
    if (!grid) {
        // The pointer is set before SetupPositionsGrid runs, because that function calls back into
        // PositionsGrid; with the pointer still null it would recurse without end.
        grid = std::make_unique<vb::FlexGrid>();
        grid->setObjectName(QStringLiteral("flexMVPositions"));
        SetupPositionsGrid();
    }
    return *grid;
}

// Fields 1 to 11 are in a different order from their columns and need the table, e.g. field 10
// (units) goes to column 2. From 12 on the column is the field plus 2, so 55 goes to 57. Columns 6
// and 8 have no field: AddPositionRow writes them directly. Any other field number gives -1.
int PositionFieldColumn(int field) {
    static const int low[] = {0, 7, 9, 1, 10, 11, 12, 13, 4, 3, 2, 5};
    if (field >= 1 && field <= 11) return low[field];
    if (field >= 12 && field <= 55) return field + 2;
    return -1;
}

void SetupPositionsGrid() {
    auto& g = PositionsGrid();
    g.SetCols(PositionsColCount);
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetColWidth(0, 576);
    for (const auto& c : kCols) {
        if (*c.format) g.SetColFormat(c.col, QString::fromLatin1(c.format));
        if (c.dataType) g.SetColDataType(c.col, c.dataType);
    }
}

void SetPositionHeaders() {
    auto& g = PositionsGrid();
    for (const auto& c : kCols)
        g.SetTextMatrix(0, c.col, QString::fromLatin1(c.header));
}

void PositionTagToField(const QString& tag, const QString& value, OFXPosRecord& record) {
    auto& s = St();
    // A new security starts with no class context; otherwise its first FI portion would continue
    // the count of the security before it. The record itself is not cleared here.
    if (tag == QStringLiteral("<SECINFO>")) {
        s.inMFAssetClass = false;
        s.inFIMFAssetClass = false;
        s.fiClassCount = 0;
        s.curAssetClass.clear();
        s.curFIAssetClass.clear();
        return;
    }
    if (tag == QStringLiteral("</SECINFO>")) return;
    if (const int field = DataTagField(tag)) {
        // Only the security name (3) and the memo (7) are unescaped; other values are stored as
        // received.
        record[field] = (field == 3 || field == 7) ? UnescapeAmp(value) : value;
        return;
    }
    if (tag == QStringLiteral("<ASSETCLASS>")) {
        record[12] = value;
        // Kept beside the record because the <PERCENT> that follows carries no class name of its
        // own.
        s.curAssetClass = value;
        return;
    }
    if (tag == QStringLiteral("<FIASSETCLASS>")) {
        record[13] = value;
        s.curFIAssetClass = value;
        return;
    }
    if (tag == QStringLiteral("<MFASSETCLASS>") || tag == QStringLiteral("</MFASSETCLASS>")) {
        // The second character tells the opening tag from the closing one, so one branch both sets
        // and clears the flag.
        s.inMFAssetClass = tag[1] != QLatin1Char('/');
        return;
    }
    if (tag == QStringLiteral("<FIMFASSETCLASS>") || tag == QStringLiteral("</FIMFASSETCLASS>")) {
        s.inFIMFAssetClass = tag[1] != QLatin1Char('/');
        return;
    }
    if (tag == QStringLiteral("<PERCENT>")) {
        // The enclosing block decides where a percentage belongs; outside both blocks it is
        // reported and not stored.
        if (s.inMFAssetClass)
            AddMFAssetPortion(s.curAssetClass, value, record);
        else if (s.inFIMFAssetClass)
            AddFIAssetPortion(s.curFIAssetClass, value, s.fiClassCount, record);
        else
            AskContinueMessages(QStringLiteral("Percent not define for Positions Data") + tag +
                                    QStringLiteral(" with value ") + value,
                                s.percentMsgOff);
        return;
    }
    static const QStringList quiet = {"</PERCENT>",     "<PORTION>",      "</PORTION>",      "<FIPORTION>",
                                      "</FIPORTION>",   "<UNIQUEIDTYPE>", "</UNIQUEIDTYPE>", "<UNITSSTREET>",
                                      "</UNITSSTREET>", "<UNITSUSER>",    "</UNITSUSER>",    "<CURRENCY>",
                                      "</CURRENCY>",    "</ASSETCLASS>",  "</FIASSETCLASS>"};
    if (quiet.contains(tag) || IsClosingOfDataTag(tag)) return;
    // Closing tags carry no value, so an unknown one passes without a message and only unknown
    // opening tags are reported.
    if (tag.startsWith(QStringLiteral("</"))) return;
    AskContinueMessages(QStringLiteral("Tag not used for Positions Data") + tag +
                            QStringLiteral(" with value ") + value,
                        s.tagMsgOff);
}

void AddMFAssetPortion(const QString& assetClass, const QString& percent, OFXPosRecord& record) {
    static const std::pair<const char*, int> classes[] = {
        {"DOMESTICBOND", 19}, {"INTLBOND", 20},  {"LARGESTOCK", 21}, {"SMALLSTOCK", 22},
        {"INTLSTOCK", 23},    {"MONEYMRKT", 24}, {"OTHER", 25},
    };
    // The class is compared in upper case, so the file's letter case does not matter.
    const QString upper = assetClass.toUpper();
    for (const auto& [name, field] : classes)
        if (upper == QLatin1String(name)) {
            record[field] = percent;
            return;
        }
    AskContinueMessages(QStringLiteral("Mutual fund asset class:") + kCrLf + assetClass + kCrLf +
                            QStringLiteral("not defined with percentage ") + percent + kCrLf +
                            QStringLiteral("Added to column ") + QStringLiteral("Undefined"),
                        St().mfUndefinedMsgOff);
    // Several unknown classes share this one field, so their percentages add up instead of
    // replacing each other: 12.5 followed by 7.5 leaves 20.
    record[26] = vb::NumberText(vb::Val(record[26]) + vb::Val(percent));
}

// Portions take pairs of fields from 27 on: count 0 writes 27 and 28, count 3 writes 33 and 34,
// shown in columns 29 to 36. The limit of four matters because the next pair would overwrite 35
// and 36, the debt type and class. The caller's count is advanced here.
void AddFIAssetPortion(const QString& assetClass, const QString& percent, int& count, OFXPosRecord& record) {
    if (count < 4) {
        record[27 + 2 * count] = assetClass;
        record[28 + 2 * count] = percent;
        ++count;
        return;
    }
    AskContinueMessages(
        QStringLiteral("Maximum FI mutual fund asset classes exceeded.(") + QString::number(4) +
            QStringLiteral(")") + kCrLf + QStringLiteral("FI mutual fund asset class:") + kCrLf + assetClass +
            kCrLf + QStringLiteral("with percent ") + percent + kCrLf + QStringLiteral("will be ignored."),
        St().fiMaxMsgOff);
}

// An empty text leaves the cell as it is, so a merge cannot erase what the position already
// supplied.
void SetPosCell(int row, int col, const QString& text) {
    if (text.isEmpty()) return;
    PositionsGrid().SetTextMatrix(row, col, text);
}

// Rearranges by position, dropping any time after the eighth character: "20240315120000" becomes
// "03/15/2024".
void SetPosDateCell(int row, int col, const QString& text) {
    if (text.isEmpty()) return;
    PositionsGrid().SetTextMatrix(
        row, col, text.mid(4, 2) + QLatin1Char('/') + text.mid(6, 2) + QLatin1Char('/') + text.left(4));
}

void FillPositionRow(int row, const OFXPosRecord& record) {
    PositionsGrid().SetTextMatrix(row, 0, QString::number(row));
    for (int field = 1; field <= OFXPosRecord::FieldCount; ++field) {
        if (record[field].isEmpty()) continue;
        if (IsDateField(field))
            SetPosDateCell(row, PositionFieldColumn(field), record[field]);
        else
            SetPosCell(row, PositionFieldColumn(field), record[field]);
    }
}

// The new row is the last one: with only the header row present, Rows goes from 1 to 2 and the
// position gets row 1. The id in column 8 is what MergeSecInfoRow searches for later.
void AddPositionRow(const QString& acctId, const QString& uniqueId, const OFXPosRecord& record) {
    auto& g = PositionsGrid();
    g.SetRows(g.Rows() + 1);
    const int row = g.Rows() - 1;
    g.SetRow(row);
    g.SetTextMatrix(row, 6, acctId);
    g.SetTextMatrix(row, 8, uniqueId);
    FillPositionRow(row, record);
}

void MergeSecInfoRow(const QString& uniqueId, const OFXPosRecord& record) {
    // An empty id would match every row whose column 8 is blank and spread one description over
    // unrelated positions.
    if (uniqueId.isEmpty()) return;
    // Every position of the security takes it: one held in two places (cash and margin), or
    // in two statements of the account, is the same security.
    auto& g = PositionsGrid();
    // Only rows already in the grid are reached, so positions must be added before the
    // descriptions are merged. Filled fields of the description replace the row's values.
    for (int row = 1; row < g.Rows(); ++row)
        if (g.TextMatrix(row, 8) == uniqueId) FillPositionRow(row, record);
}

void HideEmptyPositionCols() {
    auto& g = PositionsGrid();
    // With no positions at all every column would be empty: the columns stay shown over an
    // empty grid rather than a blank window.
    if (g.Rows() <= g.FixedRows()) {
        for (int c = 0; c < g.Cols(); ++c)
            g.SetColHidden(c, false);
        return;
    }
    for (int c = 1; c < g.Cols(); ++c) {
        bool empty = true;
        // The scan of a column stops at its first text. It starts below the fixed row, so a header
        // alone does not keep a column visible.
        for (int r = g.FixedRows(); r < g.Rows() && empty; ++r)
            empty = g.TextRef(r, c).isEmpty();
        g.SetColHidden(c, empty);
    }
    g.SetColHidden(0, false);
}

void FillPositions(QString& caption) {
    auto& g = PositionsGrid();
    g.SetRows(1);
    // Headers left from an earlier fill would otherwise count in AutoSize below.
    for (int c = 0; c < g.Cols(); ++c)
        g.SetTextMatrix(0, c, QString());
    g.SetRedraw(false);
    // Reading the file again for its positions must not take the statement's balance and
    // period away from the summary of the rows already loaded.
    const QString balDate = GetStmtBalDate(), balAmt = GetStmtBalAmt();
    const QString start = GetStmtDateStart(), end = GetStmtDateEnd();
    bool isOFX = false, acctFound = false, headerSeen = false;
    // The rows are added during this call, through the installed hooks.
    LoadTrnFile(GetTrnFileName(), GetBrokerAcctNo(), true, isOFX, acctFound, headerSeen);
    SetStmtBalanceTexts(balDate, balAmt);
    SetStmtDateStart(start);
    SetStmtDateEnd(end);
    // The caption (and so the print job's name) shows the account number masked.
    caption += QStringLiteral(" - ") + MaskedBrokerAcctNo() + QStringLiteral(" - ") + GetTrnFileName();
    // Each column as wide as its widest text (the headers are not written yet), within
    // 1 and 3744 twips; a little room for the cell's margins.
    g.SetAutoSizeMode(0);
    g.AutoSize(0, g.Cols() - 1, false, 120);
    for (int c = 0; c < g.Cols(); ++c)
        g.SetColWidth(c, std::clamp(g.ColWidth(c), 1, 3744));
    SetPositionHeaders();
    // Headers stay readable: a column is at least as wide as its header (the texts alone
    // decide which columns are empty).
    for (int c = 1; c < g.Cols(); ++c)
        g.SetColWidth(c, std::max(g.ColWidth(c), g.TextWidthTwips(g.TextMatrix(0, c)) + 240));
    HideEmptyPositionCols();
    g.SetRedraw(true);
}

void InstallPositionsStore() {
    auto& h = TrnReaderHooks();
    h.positionTagToField = [](const QString& tag, const QString& value, OFXPosRecord& record) {
        PositionTagToField(tag, value, record);
    };
    h.addPositionRow = [](const QString& acctId, const QString& uniqueId, const OFXPosRecord& record) {
        AddPositionRow(acctId, uniqueId, record);
    };
    h.mergeSecInfoRow = [](const QString& uniqueId, const OFXPosRecord& record) {
        MergeSecInfoRow(uniqueId, record);
    };
}

// Assigning a fresh state also turns the silenced messages back on, which <SECINFO> does not do.
void ResetPositionsStore() {
    St() = PosTagState();
}

} // namespace mv
