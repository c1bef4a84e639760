#include "platform/grid/spread_grid.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <tuple>

using namespace vb;

namespace {

struct TypeCase {
    const char* name;
    int type;
    QString input;
    bool accepted;
    QString text;
    QString value;
};

void SetColumn(SpreadGrid& g, int col, int type) {
    g.SetRow(-1);
    g.SetCol(col);
    g.SetCol2(col);
    g.SetBlockMode(true);
    g.SetCellType(type);
    g.SetBlockMode(false);
}

} // namespace

TEST(SpreadGrid, TextAndValueByCellType) {
    const TypeCase cases[] = {
        {"edit", CellTypeEdit, "abc", true, "abc", "abc"},
        {"float", CellTypeFloat, "1234.5", true, "1234.50", "1234.50"},
        {"float with commas", CellTypeFloat, "1,234.5", true, "1234.50", "1234.50"},
        {"float word", CellTypeFloat, "abc", false, "", ""},
        {"integer", CellTypeInteger, "42", true, "42", "42"},
        {"integer fraction", CellTypeInteger, "4.5", false, "", ""},
        {"date slashes", CellTypeDate, "1/31/2005", true, "01/31/2005", "20050131"},
        {"date mmddyy", CellTypeDate, "013105", true, "01/31/2005", "20050131"},
        {"date invalid", CellTypeDate, "02/30/2005", false, "", ""},
        {"check", CellTypeCheckBox, "1", true, "1", "1"},
        {"check word", CellTypeCheckBox, "maybe", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid g;
        SetColumn(g, 2, c.type);
        g.SetCol(2);
        g.SetRow(3);
        EXPECT_EQ(g.SetText(c.input), c.accepted);
        EXPECT_EQ(g.Text(), c.text);
        EXPECT_EQ(g.Value(), c.value);
    }
}

TEST(SpreadGrid, FloatSeparatorAndDecimalsAffectTextOnly) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCol2(1);
    g.SetBlockMode(true);
    g.SetTypeFloatSeparator(true);
    g.SetTypeFloatDecimalPlaces(3);
    g.SetBlockMode(false);
    g.SetText(1, 1, "-1234567.5");
    EXPECT_EQ(g.CellText(1, 1), "-1,234,567.500");
    EXPECT_EQ(g.CellValue(1, 1), "-1234567.500");
}

// The number a cell keeps, read without its text, is offered only where the value the engine
// reads (CellTextOrValue) is that same number.
TEST(SpreadGrid, KeptNumbersAreOfferedOnlyWhereTheValueIsTheSameNumber) {
    struct Case {
        const char* name;
        int type;
        int decimals; // the float cells' places
        QString stored;
        bool offered;
        qint64 units;
        int unitDecimals;
    };
    const Case cases[] = {
        {"float padded", CellTypeFloat, 2, "12.5", true, 125, 1},
        {"float whole", CellTypeFloat, 2, "-40", true, -40, 0},
        {"float rounded", CellTypeFloat, 1, "12.25", false, 0, 0},
        {"static text", CellTypeStaticText, 2, "7.05", true, 705, 2},
        {"date", CellTypeDate, 2, "20050131", false, 0, 0},
        {"word", CellTypeStaticText, 2, "Dep", false, 0, 0},
        {"zero", CellTypeFloat, 2, "0", false, 0, 0},
        {"empty", CellTypeFloat, 2, "", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid g;
        SetColumn(g, 1, c.type);
        g.SetRow(-1);
        g.SetCol(1);
        g.SetCol2(1);
        g.SetBlockMode(true);
        g.SetTypeFloatDecimalPlaces(c.decimals);
        g.SetBlockMode(false);
        g.SetCellRaw(1, 1, c.stored);
        qint64 units = 0;
        int decimals = 0;
        ASSERT_EQ(g.CellNumberUnits(1, 1, units, decimals), c.offered);
        QString text;
        if (c.offered) {
            EXPECT_EQ(units, c.units);
            EXPECT_EQ(decimals, c.unitDecimals);
            ASSERT_TRUE(g.CellNumberText(1, 1, text));
            EXPECT_EQ(text.toDouble(), g.CellTextOrValue(1, 1).toDouble());
        }
    }
}

// A view of a cell's text, read without making a copy, is what CellTextOrValue shows, and is
// refused where the shown value is made from the stored text; a shown view is what CellText
// shows, refused only for a number cell.
TEST(SpreadGrid, TextViewsAgreeWithTheShownValue) {
    struct Case {
        const char* name;
        int type;
        QString stored;
        bool viewed;
        bool shownViewed;
    };
    const Case cases[] = {
        {"word", CellTypeStaticText, "Dep", true, true},
        {"check number kept as a number", CellTypeStaticText, "1042", true, true},
        {"negative decimal", CellTypeEdit, "-7.05", true, true},
        {"padded text", CellTypeStaticText, " 12 ", true, true},
        {"empty", CellTypeStaticText, "", true, true},
        {"float", CellTypeFloat, "12.5", false, false},
        {"stored date", CellTypeDate, "20240229", false, true},
        {"stored date of the first year kept", CellTypeDate, "10000101", false, true},
        {"stored date at the last year", CellTypeDate, "99991231", false, true},
        {"stored date of a year before 1000", CellTypeDate, "09990105", false, false},
        {"date kept as shown", CellTypeDate, "02/29/2024", true, true},
        {"no date", CellTypeDate, "20241341", true, true},
        {"eight digits no date", CellTypeDate, "20240230", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid g;
        SetColumn(g, 1, c.type);
        g.SetCellRaw(1, 1, c.stored);
        QStringView view;
        std::array<char16_t, 16> scratch{};
        ASSERT_EQ(g.CellTextView(1, 1, view, scratch), c.viewed);
        if (c.viewed) {
            EXPECT_EQ(view.toString(), g.CellTextOrValue(1, 1));
        }
        std::array<char16_t, 16> shownScratch{};
        ASSERT_EQ(g.CellShownView(1, 1, view, shownScratch), c.shownViewed);
        if (c.shownViewed) {
            EXPECT_EQ(view.toString(), g.CellText(1, 1));
        }
    }
}

TEST(SpreadGrid, DateValueIsYyyymmdd) {
    SpreadGrid g;
    SetColumn(g, 3, CellTypeDate);
    g.SetCol(3);
    g.SetRow(1);
    EXPECT_TRUE(g.SetValue("20240229"));
    EXPECT_EQ(g.Text(), "02/29/2024");
}

// Each date column is held to its own limits, written to in turns; a limit that is no date
// holds nothing back.
TEST(SpreadGrid, DateCellsKeepToTheirColumnsLimits) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(20);
    for (int col = 1; col <= 3; ++col)
        SetColumn(g, col, CellTypeDate);
    const auto limit = [&g](int col, const QString& min, const QString& max) {
        g.SetRow(-1);
        g.SetCol(col);
        g.SetCol2(col);
        g.SetBlockMode(true);
        g.SetTypeDateMin(min);
        g.SetTypeDateMax(max);
        g.SetBlockMode(false);
    };
    limit(2, "01012005", "12312005");
    limit(3, "abc", "12312099");
    const struct {
        int col;
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {
        {1, "12311899", false, ""},        {2, "12312004", false, ""},        {3, "01011850", true, "18500101"},
        {1, "01011900", true, "19000101"}, {2, "01012005", true, "20050101"}, {3, "12312099", true, "20991231"},
        {1, "12312099", true, "20991231"}, {2, "12312005", true, "20051231"}, {3, "01012100", false, ""},
        {1, "01012100", false, ""},        {2, "01012006", false, ""},        {2, "6/15/2005", true, "20050615"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " " + c.typed);
        g.SetCol(c.col);
        g.SetRow(++row);
        EXPECT_EQ(g.SetText(QString::fromLatin1(c.typed)), c.accepted);
        EXPECT_EQ(g.CellRaw(c.col, row), QString::fromLatin1(c.stored));
    }
}

// Dates typed as digits are checked by hand: each is taken exactly where the calendar has the
// day and the column's limits allow it, and stored as that day.
TEST(SpreadGrid, DigitDatesAreTheCalendarsDays) {
    SpreadGrid g;
    g.SetMaxCols(1);
    g.SetMaxRows(2);
    SetColumn(g, 1, CellTypeDate);
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCol2(1);
    g.SetBlockMode(true);
    g.SetTypeDateMin("02281900");
    g.SetTypeDateMax("02292000");
    g.SetBlockMode(false);
    const char* typed[] = {
        "02292000", "03012000", "02282000", "02291900", "02281900", "02271900", "03011900", "02291996", "02291999",
        "00012000", "13012000", "01002000", "01322000", "04311999", "04301999", "12311999", "01010000",
        "010130",   "123129",   "022900",   "022999",   "022996",   "000000",   "99999999", "1231999",
        "12/31/1999", "2/29/1996", "2/30/1996", "12-31-99", "1.1.30",
    };
    const QDate lo(1900, 2, 28), hi(2000, 2, 29);
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        QDate d;
        bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        if (digits && text.size() == 8) {
            d = QDate(text.mid(4).toInt(), text.left(2).toInt(), text.mid(2, 2).toInt());
        } else if (digits && text.size() == 6) {
            const int yy = text.mid(4).toInt();
            d = QDate(yy + (yy < 30 ? 2000 : 1900), text.left(2).toInt(), text.mid(2, 2).toInt());
        } else {
            const QStringList parts = text.split(QRegularExpression("[/.-]"));
            if (parts.size() == 3) {
                int y = parts[2].toInt();
                if (parts[2].size() == 2) y += y < 30 ? 2000 : 1900;
                d = QDate(y, parts[0].toInt(), parts[1].toInt());
            }
        }
        const bool taken = d.isValid() && d >= lo && d <= hi;
        g.SetCol(1);
        g.SetRow(1);
        g.SetText(QString());
        EXPECT_EQ(g.SetText(text), taken);
        EXPECT_EQ(g.CellRaw(1, 1), taken ? d.toString("yyyyMMdd") : QString());
    }
}

// One text into many rows of a column: each cell as writing it cell by cell leaves it (a cell
// whose type refuses the text given it as it is), whatever the cells held and their types.
TEST(SpreadGrid, ATextInManyRowsIsWrittenAsCellByCell) {
    const auto fill = [](SpreadGrid& g) {
        g.SetMaxCols(3);
        g.SetMaxRows(8);
        SetColumn(g, 2, CellTypeStaticText);
        for (int row = 1; row <= 8; ++row) {
            g.SetCol(2);
            g.SetRow(row);
            g.SetText(QString("old %1").arg(row % 3));
        }
        // Rows 3 and 6 are number cells, row 7 a date cell.
        for (const auto& [row, type] : {std::pair{3, CellTypeFloat}, {6, CellTypeFloat}, {7, CellTypeDate}}) {
            g.SetCol(2);
            g.SetRow(row);
            g.SetCellType(type);
        }
        g.SetCol(1);
        g.SetRow(1);
    };
    const std::vector<int> rows = {2, 3, 5, 6, 7, 8};
    for (const QString& text : {QString("T12"), QString("12.50"), QString("01022005"), QString(), QString("old 2")}) {
        SCOPED_TRACE(text.toStdString());
        SpreadGrid one, many;
        fill(one);
        fill(many);
        for (int row : rows) {
            one.SetCol(2);
            one.SetRow(row);
            if (!one.SetText(text)) one.SetCellRaw(2, row, text);
        }
        many.SetTextInRows(2, rows, text);
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(many.CellRaw(2, row), one.CellRaw(2, row)) << row;
        EXPECT_EQ(many.Col(), one.Col());
        EXPECT_EQ(many.Row(), one.Row());
        EXPECT_EQ(many.DataRowCnt(), one.DataRowCnt());
        // Each cell holds its own reference to the shared text: emptying some leaves the rest.
        for (int row : {2, 5}) {
            many.SetCellRaw(2, row, QString());
            one.SetCellRaw(2, row, QString());
        }
        many.SetText(3, 1, QVariant(QStringLiteral("T12")));
        one.SetText(3, 1, QVariant(QStringLiteral("T12")));
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(many.CellRaw(2, row), one.CellRaw(2, row)) << row;
    }
}

// The rows of each shown text are those a look at every cell's text finds, in order: numbers
// kept in compact form, texts a number or date cell shows in another form, texts told apart
// only by case or a blank, and a text written again after so many others that it was given a
// second code.
TEST(SpreadGrid, TheRowsOfEachTextAreThoseEachCellShows) {
    SpreadGrid g;
    g.SetMaxCols(2);
    g.SetMaxRows(40100);
    SetColumn(g, 1, CellTypeStaticText);
    const QStringList texts = {"100000000", "00123", "A", "a", "", " A", "12.5", "12.50", "20240229", "02/29/2024"};
    for (int row = 1; row <= 60; ++row)
        g.SetCellRaw(1, row, texts[row % texts.size()]);
    // Float and date cells among the texts: "12.5" and "12.50" look alike in the first,
    // "20240229" and "02/29/2024" in the second.
    for (const auto& [row, type] : {std::pair{6, CellTypeFloat},
                                    {7, CellTypeFloat},
                                    {18, CellTypeDate},
                                    {19, CellTypeDate},
                                    {29, CellTypeDate}}) {
        g.SetCol(1);
        g.SetRow(row);
        g.SetCellType(type);
    }
    // So many texts elsewhere that "A" written again is coded anew.
    for (int row = 1; row <= 40000; ++row)
        g.SetCellRaw(2, row, QString("other %1").arg(row));
    for (int row : {70, 40050})
        g.SetCellRaw(1, row, "A");
    QHash<QString, std::vector<int>> expected;
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (const QString text = g.CellText(1, row); !text.isEmpty()) expected[text].push_back(row);
    const auto rows = g.RowsOfTexts(1);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.value("A").back(), 40050);
    EXPECT_EQ(rows.value("02/29/2024").size(), 7u);
    EXPECT_EQ(g.RowsOfTexts(2).size(), 40000);
}

// A row written through a row writer holds what writing its cells one by one leaves, texts a
// cell refuses kept as they are or not, whatever the columns' types and limits, the cells held
// before, and columns past those the rows were first stored with.
TEST(SpreadGrid, ARowWriterWritesAsCellByCell) {
    const auto layout = [](SpreadGrid& g) {
        g.SetMaxCols(6);
        g.SetMaxRows(4);
        SetColumn(g, 1, CellTypeStaticText);
        SetColumn(g, 2, CellTypeFloat);
        SetColumn(g, 3, CellTypeDate);
        SetColumn(g, 4, CellTypeInteger);
        SetColumn(g, 5, CellTypeCheckBox);
        g.SetCol(2);
        g.SetCol2(2);
        g.SetRow(-1);
        g.SetRow2(-1);
        g.SetBlockMode(true);
        g.SetTypeFloatMax("100");
        g.SetBlockMode(false);
        // Row 3 holds texts before; its date cell has a limit of its own.
        for (int col = 1; col <= 6; ++col)
            g.SetText(col, 3, QVariant(QStringLiteral("1")));
        g.SetCol(3);
        g.SetRow(3);
        g.SetTypeDateMin("01012006");
    };
    const struct {
        int col;
        const char* text;
    } writes[] = {
        {1, "ACME"}, {2, "-262.950"}, {3, "01022005"}, {4, "12"}, {5, "1"},  {6, "x"}, {2, "1e3"}, {2, "12.34567"},
        {3, "13012005"}, {3, "6/15/2005"}, {4, "1.5"}, {5, "maybe"}, {1, ""}, {2, ""}, {7, "past"}, {9, "wider"},
        {2, "100.01"}, {3, "02292004"}, {1, "ACME"}, {8, "later"},
    };
    for (const bool raw : {true, false})
        for (int row : {1, 3}) {
            SCOPED_TRACE(std::to_string(row) + (raw ? " raw" : ""));
            SpreadGrid one, many;
            layout(one);
            layout(many);
            SpreadGrid::RowWriter writer(many, row);
            for (const auto& w : writes) {
                SCOPED_TRACE(w.text);
                // The sheet widens half way: the rows' storage is laid out again.
                if (&w == &writes[14]) {
                    one.SetMaxCols(10);
                    many.SetMaxCols(10);
                }
                one.SetBlockMode(false);
                one.SetCol(w.col);
                one.SetRow(row);
                bool accepted = one.SetText(QString::fromLatin1(w.text));
                if (!accepted && raw) one.SetCellRaw(w.col, row, QString::fromLatin1(w.text));
                EXPECT_EQ(writer.Put(w.col, QString::fromLatin1(w.text), raw), accepted);
                EXPECT_EQ(many.Col(), one.Col());
                EXPECT_EQ(many.Row(), one.Row());
            }
            for (int r = 1; r <= 4; ++r)
                for (int c = 0; c <= 10; ++c)
                    EXPECT_EQ(many.CellRaw(c, r), one.CellRaw(c, r)) << c << " " << r;
            EXPECT_EQ(many.DataRowCnt(), one.DataRowCnt());
            EXPECT_EQ(many.ColumnStamp(2), one.ColumnStamp(2));
        }
}

// Writing the current cell: past the sheet's end nothing is written and nothing refused; a
// column or row of -1 writes the whole row or column.
TEST(SpreadGrid, SetTextWritesTheCurrentCellOrItsWholeRowOrColumn) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(4);
    g.SetBlockMode(false);
    g.SetCol(4);
    g.SetRow(1);
    EXPECT_TRUE(g.SetText("past the last column"));
    g.SetCol(1);
    g.SetRow(5);
    EXPECT_TRUE(g.SetText("past the last row"));
    EXPECT_EQ(g.DataRowCnt(), 0);
    g.SetCol(-1);
    g.SetRow(2);
    EXPECT_TRUE(g.SetText("row"));
    g.SetCol(3);
    g.SetRow(-1);
    EXPECT_TRUE(g.SetText("col"));
    g.SetCol(2);
    g.SetRow(4);
    EXPECT_TRUE(g.SetText("cell"));
    const char* expected[4][3] = {
        {"", "", "col"}, {"row", "row", "col"}, {"", "", "col"}, {"", "cell", "col"}};
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(g.CellRaw(c, r), QString::fromLatin1(expected[r - 1][c - 1])) << r << "," << c;
}

TEST(SpreadGrid, ComboListAndCurSel) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeComboBox);
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCol2(1);
    g.SetBlockMode(true);
    g.SetTypeComboBoxList("Yes\tNo\tMaybe");
    g.SetBlockMode(false);
    g.SetCol(1);
    g.SetRow(2);
    EXPECT_EQ(g.TypeComboBoxCount(), 3);
    g.SetTypeComboBoxIndex(2);
    EXPECT_EQ(g.TypeComboBoxString(), "Maybe");
    g.SetTypeComboBoxCurSel(1);
    EXPECT_EQ(g.Text(), "No");
    EXPECT_EQ(g.TypeComboBoxCurSel(), 1);
    EXPECT_EQ(g.Value(), "1");
}

TEST(SpreadGrid, StylesInheritAndLaterColumnSettingOverridesCells) {
    SpreadGrid g;
    g.SetMaxCols(5);
    g.SetMaxRows(10);
    g.SetCol(2);
    g.SetRow(4);
    g.SetFontBold(true);
    EXPECT_TRUE(g.Info(2, 4).fontBold);
    EXPECT_FALSE(g.Info(2, 5).fontBold);
    // A whole row through -1 in Col.
    g.SetCol(-1);
    g.SetRow(6);
    g.SetLock(true);
    for (int c = 1; c <= 5; ++c)
        EXPECT_TRUE(g.IsCellLocked(c, 6));
    EXPECT_FALSE(g.IsCellLocked(1, 5));
    // A later column setting wins over the earlier cell setting.
    g.SetRow(-1);
    g.SetCol(2);
    g.SetCol2(2);
    g.SetBlockMode(true);
    g.SetFontBold(false);
    g.SetBlockMode(false);
    EXPECT_FALSE(g.Info(2, 4).fontBold);
    // Whole sheet.
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetBlockMode(true);
    g.SetLock(false);
    g.SetBlockMode(false);
    EXPECT_FALSE(g.IsCellLocked(3, 6));
}

TEST(SpreadGrid, HiddenRowsColsAndTwips) {
    SpreadGrid g;
    g.SetMaxCols(4);
    g.SetColWidth(2, 1500);
    g.SetColHiddenAt(3, true);
    g.SetRowHiddenAt(2, true);
    EXPECT_EQ(g.ColWidth(2), 1500);
    EXPECT_EQ(g.ColWidth(1) % TwipsPerPixel, 0);
    int x, y, w, h;
    ASSERT_TRUE(g.GetCellPos(4, 3, x, y, w, h));
    EXPECT_EQ(x, g.ColWidth(0) + g.ColWidth(1) + 1500); // hidden column 3 takes no room
    EXPECT_EQ(y, g.RowHeight(0) + g.RowHeight(1));      // hidden row 2 takes no room
    EXPECT_FALSE(g.GetCellPos(5, 0, x, y, w, h));
}

TEST(SpreadGrid, DataRowCountAndRedrawSwitch) {
    SpreadGrid g;
    EXPECT_EQ(g.DataRowCnt(), 0);
    g.SetText(2, 7, "x");
    g.SetText(1, 3, "y");
    EXPECT_EQ(g.DataRowCnt(), 7);
    int layouts = 0, cells = 0;
    QObject::connect(&g, &SpreadGrid::LayoutChanged, [&] { ++layouts; });
    QObject::connect(&g, &SpreadGrid::CellsChanged, [&] { ++cells; });
    g.SetReDraw(false);
    g.SetText(1, 1, "a");
    g.SetMaxRows(1000);
    EXPECT_EQ(cells + layouts, 0);
    g.SetReDraw(true);
    EXPECT_EQ(layouts, 1);
}

TEST(SpreadGrid, SortByTwoKeysIsStableAndKeepsRowState) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(20);
    SetColumn(g, 2, CellTypeFloat);
    const char* rows[][3] = {
        {"b", "10", "r1"}, {"a", "5", "r2"}, {"b", "2", "r3"}, {"a", "5", "r4"}, {"B", "10", "r5"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetText(c + 1, r + 1, rows[r][c]);
    g.SetRowHiddenAt(3, true); // r3 stays hidden wherever it goes
    g.SetRowData(3, 33);
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, SortOrderAscending);
    g.SetSortKey(2, 2);
    g.SetSortKeyOrder(2, SortOrderDescending);
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetAction(SS_ACTION_SORT);
    QStringList order;
    for (int r = 1; r <= 5; ++r)
        order << g.CellText(3, r);
    EXPECT_EQ(order, QStringList({"r2", "r4", "r1", "r5", "r3"}));
    EXPECT_TRUE(g.RowHiddenAt(5));
    EXPECT_EQ(g.RowData(5).toInt(), 33);
    EXPECT_EQ(g.DataRowCnt(), 5); // empty rows stay below
}

TEST(SpreadGrid, NumericSortIsNotTextual) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    for (auto [r, v] : {std::pair{1, "100"}, {2, "9"}, {3, "-5"}, {4, ""}})
        g.SetText(1, r, v);
    g.SetText(2, 4, "keeps row");
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, SortOrderAscending);
    g.SortRows(-1, -1);
    EXPECT_EQ(g.CellRaw(1, 1), "");
    EXPECT_EQ(g.CellRaw(1, 2), "-5");
    EXPECT_EQ(g.CellRaw(1, 4), "100");
}

TEST(SpreadGrid, FormulaCells) {
    EXPECT_EQ(EvaluateFormula("=2*3"), 6.0);
    EXPECT_EQ(EvaluateFormula("= (1+2) / 4"), 0.75);
    EXPECT_FALSE(EvaluateFormula("=2*"));
    EXPECT_FALSE(EvaluateFormula("=1/0"));
    EXPECT_FALSE(EvaluateFormula("2*3"));
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    g.SetCol(1);
    g.SetRow(1);
    EXPECT_FALSE(g.SetText("=2*3")); // formulas need AllowUserFormulas
    g.SetAllowUserFormulas(true);
    EXPECT_TRUE(g.SetText("=2*3"));
    EXPECT_EQ(g.Text(), "=2*3");
    EXPECT_EQ(g.Value(), "6");
    EXPECT_EQ(g.Formula(), "=2*3");
}

TEST(SpreadGrid, SelectionActionsAndClipText) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(3);
    g.SetText(1, 1, "a");
    g.SetText(2, 1, "b");
    g.SetText(1, 2, "c");
    QString copied;
    g.onClipboardText = [&](const QString& t) { copied = t; };
    g.SetCol(1);
    g.SetRow(1);
    g.SetCol2(2);
    g.SetRow2(2);
    g.SetAction(SS_ACTION_SELECT_BLOCK);
    EXPECT_TRUE(g.IsBlockSelected());
    EXPECT_EQ(g.SelBlockCol2(), 2);
    g.SetAction(SS_ACTION_CLIPBOARD_COPY);
    EXPECT_EQ(copied, "a\tb\r\nc\t\r\n");
    g.SetAction(SS_ACTION_DESELECT_BLOCK);
    EXPECT_FALSE(g.IsBlockSelected());
    g.SetCol(3);
    g.SetRow(2);
    g.SetAction(SS_ACTION_ACTIVE_CELL);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST(SpreadGrid, InsertAndDeleteRowsKeepMaxRows) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetText(1, 1, "a");
    g.SetText(1, 2, "b");
    g.InsertRows(1, 1);
    EXPECT_EQ(g.CellText(1, 2), "a");
    EXPECT_EQ(g.MaxRows(), 3);
    g.DeleteRows(1, 2);
    EXPECT_EQ(g.CellText(1, 1), "b");
}

TEST(SpreadGrid, EventsWithCancel) {
    SpreadGrid g;
    int changes = 0;
    std::vector<int> modes;
    QObject::connect(&g, &SpreadGrid::Change, [&](int, int) { ++changes; });
    QObject::connect(&g, &SpreadGrid::EditMode, [&](int, int, int mode, bool) { modes.push_back(mode); });
    bool cancelNext = true;
    QObject::connect(&g, &SpreadGrid::LeaveCell,
                     [&](int, int, int, int, bool& cancel) { cancel = cancelNext; });
    EXPECT_FALSE(g.MoveActiveCell(2, 2));
    EXPECT_EQ(g.ActiveRow(), 1);
    cancelNext = false;
    EXPECT_TRUE(g.MoveActiveCell(2, 2));
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_TRUE(g.UserEdit(2, 2, "x"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    // Locked cells take no edit; static text neither.
    g.SetCol(2);
    g.SetRow(2);
    g.SetLock(true);
    EXPECT_FALSE(g.UserEdit(2, 2, "y"));
    g.SetCol(3);
    g.SetCellType(CellTypeStaticText);
    EXPECT_FALSE(g.UserEdit(3, 2, "y"));
    EXPECT_EQ(changes, 1);
    int key = 9;
    QObject::connect(&g, &SpreadGrid::KeyDown, [](int& k, int) { k = 0; });
    g.RaiseKeyDown(key, 0);
    EXPECT_EQ(key, 0);
}

// A sheet of one float cell at (1, 1), the current cell.
void OneFloatCell(SpreadGrid& g) {
    g.SetMaxRows(2);
    g.SetMaxCols(1);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeFloat);
}

TEST(SpreadGrid, FloatCellsReadTypedNumbers) {
    SpreadGrid g;
    OneFloatCell(g);
    struct C {
        const char* typed;
        bool accepted;
        const char* value;
    } cases[] = {
        {"12.5", true, "12.5"}, {"+5", true, "5"},     {".5", true, "0.5"},
        {"5.", true, "5"},      {"1e3", true, "1000"}, {"-1,234.5", true, "-1234.5"},
        {" 12 ", true, "12"},   {"+-5", false, ""},    {"1e", false, ""},
        {"--5", false, ""},     {"abc", false, ""},    {"1e999", false, ""},
        // Plain decimals keep their digits, without the zeros that add nothing, whether they
        // come in that form already or not.
        {"-262.95", true, "-262.95"}, {"0.5", true, "0.5"},       {"-0.5", true, "-0.5"},
        {"100", true, "100"},         {"100.0", true, "100"},     {"007", true, "7"},
        {"-0012.50", true, "-12.5"},  {"12.500", true, "12.5"},   {"0.000", true, "0"},
        {"0.0001", true, "0.0001"},   {"-.25", true, "-0.25"},    {"1234567.12345", true, "1234567.12345"},
        {"12345678901.2345", true, "12345678901.2345"},           {"-00123456.789000", true, "-123456.789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g.SetText(1, 1, QVariant(QString()));
        EXPECT_EQ(g.SetText(1, 1, QVariant(QString(c.typed))), c.accepted);
        EXPECT_EQ(g.CellRaw(1, 1), QString(c.value));
    }
}

// A plain decimal's value is worked out from its digits for the limits' check: at and just past
// the limits, and in forms read the general way, it is refused exactly where the value read by
// the C library lies outside them, and kept as the shortest text of that value.
TEST(SpreadGrid, FloatLimitsHoldAsTheReadValueDoes) {
    SpreadGrid g;
    OneFloatCell(g);
    g.SetTypeFloatMin("-100.05");
    g.SetTypeFloatMax("0.3");
    const char* typed[] = {
        "0.3",    "0.30",   "0.30000000000001", "0.299999999999999", "0.1",   ".3",      "-.3",  "3.",
        "-100.05", "-100.050", "-100.0500000001", "-100.049999999999", "-100", "-0012.5", "0",    "0.000",
        "-0",     "-0.0",   "1e-1",              "3e-1",              "+0.3",  " 0.3 ",   "0.0001", "-0.00010",
        "0.00001", "12345678901234567", "-99.123456789012345", "0.123456789012345",
    };
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        const double v = QString(text).remove(' ').toDouble();
        const bool inside = v >= -100.05 && v <= 0.3;
        g.SetText(1, 1, QVariant(QString()));
        EXPECT_EQ(g.SetText(1, 1, QVariant(text)), inside);
        if (inside && !text.contains('e') && !text.contains(' ') && !text.startsWith('+') && text != "-0" &&
            text != "-0.0")
            EXPECT_EQ(g.CellRaw(1, 1), QString::number(v, 'g', 15));
    }
}

// A number's code made from its parts is the code its text gets, wherever the text is kept as
// a number, and there is none where the text is kept as a text.
TEST(SpreadGrid, ANumbersCodeFromItsPartsIsTheCodeOfItsText) {
    const struct {
        const char* text;
        bool negative;
        uint64_t digits;
        int decimals;
    } cases[] = {
        {"0", false, 0, 0},           {"5", false, 5, 0},           {"-5", true, 5, 0},
        {"0.5", false, 5, 1},         {"-0.005", true, 5, 3},       {"0.0001", false, 1, 4},
        {"-262.95", true, 26295, 2},  {"268435455", false, 268435455, 0},
        {"268435456", false, 268435456, 0}, {"-26843545.6", true, 268435456, 1},
        {"2684354.55", false, 268435455, 2}, {"20050101", false, 20050101, 0}, {"99991231", false, 99991231, 0},
        {"123.456", false, 123456, 3}, {"12.3456", false, 123456, 4},
    };
    detail::CellTexts texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const uint32_t encoded = texts.Encode(QString::fromLatin1(c.text));
        uint32_t code = 0;
        const bool made = detail::CellTexts::DecimalCode(c.negative, c.digits, c.decimals, code);
        EXPECT_EQ(made, detail::CellTexts::IsNumber(encoded));
        if (made) EXPECT_EQ(code, encoded);
        texts.Release(encoded);
    }
}

// Limits changed between writes hold from the next write on, a cell's own limit over its
// column's, the sheet's where the column has none.
TEST(SpreadGrid, ChangedLimitsHoldFromTheNextWrite) {
    SpreadGrid g;
    g.SetMaxCols(2);
    g.SetMaxRows(4);
    SetColumn(g, 1, CellTypeFloat);
    SetColumn(g, 2, CellTypeDate);
    const auto write = [&g](int col, int row, const char* text) {
        g.SetCol(col);
        g.SetRow(row);
        return g.SetText(QString::fromLatin1(text));
    };
    const auto limit = [&g](int col, int row, auto set) {
        g.SetCol(col);
        g.SetCol2(col);
        g.SetRow(row);
        g.SetRow2(row);
        g.SetBlockMode(true);
        set();
        g.SetBlockMode(false);
    };
    EXPECT_TRUE(write(1, 1, "50"));
    EXPECT_TRUE(write(2, 1, "06152005"));
    limit(1, -1, [&] { g.SetTypeFloatMax("10"); });
    limit(2, -1, [&] { g.SetTypeDateMax("01012005"); });
    EXPECT_FALSE(write(1, 1, "50"));
    EXPECT_FALSE(write(2, 1, "06152005"));
    limit(1, 2, [&] { g.SetTypeFloatMax("1000"); });
    limit(2, 2, [&] { g.SetTypeDateMax("12312005"); });
    EXPECT_TRUE(write(1, 2, "50"));
    EXPECT_TRUE(write(2, 2, "06152005"));
    EXPECT_FALSE(write(1, 3, "50"));
    EXPECT_FALSE(write(2, 3, "06152005"));
    limit(-1, -1, [&] { g.SetTypeFloatMin("-1"); });
    EXPECT_FALSE(write(1, 4, "-2"));
    EXPECT_TRUE(write(1, 4, "-1"));
    g.Reset();
    g.SetMaxCols(2);
    SetColumn(g, 1, CellTypeFloat);
    EXPECT_TRUE(write(1, 1, "-2"));
    EXPECT_FALSE(write(1, 1, "99999999999.01"));
    // So with row writers: a column's type changed between rows holds from the next row.
    EXPECT_TRUE(SpreadGrid::RowWriter(g, 2).Put(1, QStringLiteral("7"), false));
    SetColumn(g, 1, CellTypeDate);
    EXPECT_FALSE(SpreadGrid::RowWriter(g, 3).Put(1, QStringLiteral("7"), false));
    EXPECT_TRUE(SpreadGrid::RowWriter(g, 3).Put(1, QStringLiteral("07042005"), false));
    EXPECT_EQ(g.CellRaw(1, 3), QStringLiteral("20050704"));
}

// A number written from characters kept elsewhere keeps its text when they change later.
TEST(SpreadGrid, AFloatCellKeepsItsTextWhenTheCharactersWrittenChange) {
    SpreadGrid g;
    OneFloatCell(g);
    char16_t chars[] = u"1234.5678"; // four decimals: kept as a text, not as a number
    ASSERT_TRUE(g.SetText(QString::fromRawData(reinterpret_cast<const QChar*>(chars), 9)));
    chars[0] = u'9';
    EXPECT_EQ(g.CellRaw(1, 1), QStringLiteral("1234.5678"));
}

namespace {

// The last row holding text, found the slow way.
int ScannedDataRows(const SpreadGrid& g) {
    for (int r = g.MaxRows(); r >= 1; --r)
        for (int c = 1; c <= g.MaxCols(); ++c)
            if (!g.CellRaw(c, r).isEmpty()) return r;
    return 0;
}

} // namespace

TEST(SpreadGrid, DataRowCountFollowsEveryKindOfChange) {
    SpreadGrid g;
    g.SetMaxCols(4);
    g.SetMaxRows(50);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"fill", [&] { for (int r = 1; r <= 30; ++r) g.SetCellRaw(1 + r % 4, r, QString::number(r)); }},
        {"clear the last row", [&] { g.SetCellRaw(1 + 30 % 4, 30, QString()); }},
        {"clear a block at the end",
         [&] {
             g.SetBlockMode(true);
             g.SetCol(1), g.SetCol2(4), g.SetRow(25), g.SetRow2(29);
             g.SetAction(SS_ACTION_CLEAR_TEXT);
             g.SetBlockMode(false);
         }},
        {"insert rows above", [&] { g.InsertRows(3, 10); }},
        {"insert rows past the end", [&] { g.InsertRows(45, 10); }},
        {"delete rows", [&] { g.DeleteRows(1, 7); }},
        {"sort with empty keys",
         [&] {
             g.SetCellRaw(2, 40, "z");
             g.SetSortKey(1, 1);
             g.SetSortKeyOrder(1, SortOrderDescending);
             g.SortRows(1, 45);
         }},
        {"shrink", [&] { g.SetMaxRows(12); }},
        {"grow again", [&] { g.SetMaxRows(60); }},
        {"header row only", [&] { g.Reset(), g.SetCellRaw(1, 0, "head"); }},
        {"column zero only", [&] { g.SetCellRaw(0, 9, "label"); }},
        {"write past the old end", [&] { g.SetText(3, 55, "x"); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_EQ(g.DataRowCnt(), ScannedDataRows(g));
    }
}

TEST(SpreadGrid, NumberCellValuesAreTheFixedDecimalText) {
    // Cells read the way a loader stores them; the value is the number with the column's
    // decimals, as QString::number writes it.
    const char* raws[] = {"12.5",  "-12.5",  "5",      "5.",        "0",       "-0",      "-0.00",  "0.125", "1.005",
                          "0.285", "007.5",  ".5",     "-.5",       "1e3",     "1,234.5", " 12.5 ", "abc",   "99999999999999.5",
                          "123456789012.99",  "1234567890123.456", "12.3456789", "-99999999999.99"};
    for (int decimals : {0, 2, 3, 6}) {
        SpreadGrid g;
        SetColumn(g, 1, CellTypeFloat);
        g.SetRow(-1), g.SetCol(1), g.SetCol2(1), g.SetBlockMode(true);
        g.SetTypeFloatDecimalPlaces(decimals);
        g.SetBlockMode(false);
        for (const char* raw : raws) {
            SCOPED_TRACE(std::string(raw) + " with " + std::to_string(decimals) + " decimals");
            g.SetCellRaw(1, 1, QString::fromLatin1(raw));
            QString plain = QString::fromLatin1(raw).trimmed();
            plain.remove(',');
            bool ok = false;
            const double d = plain.toDouble(&ok);
            EXPECT_EQ(g.CellValue(1, 1), ok ? QString::number(d, 'f', decimals) : QString::fromLatin1(raw));
            EXPECT_EQ(g.CellTextOrValue(1, 1), g.CellValue(1, 1));
        }
    }
}

TEST(SpreadGrid, DateCellsShowTheirStoredDates) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeDate);
    for (const char* raw : {"20240229", "20230229", "00000101", "20241302", "-20240102", "01/02/2024", "2024010",
                            "09990101", "abcdefgh", "2024 1 2"}) {
        SCOPED_TRACE(raw);
        g.SetCellRaw(1, 1, QString::fromLatin1(raw));
        const QDate d = QDate::fromString(QString::fromLatin1(raw), "yyyyMMdd");
        const QString shown = d.isValid() ? d.toString("MM/dd/yyyy") : QString::fromLatin1(raw);
        EXPECT_EQ(g.CellText(1, 1), shown);
        EXPECT_EQ(g.CellTextOrValue(1, 1), shown);
    }
}

TEST(SpreadGrid, TextSortIgnoresCaseForEveryAlphabet) {
    const QStringList keys = {"b", "B", "a", QString::fromUtf8("é"), QString::fromUtf8("É"), "e", "E",
                              "", "Zeta", "zeta", QString::fromUtf8("Ärger"), "arger", "a b", "A_B", "10", "9"};
    SpreadGrid g;
    g.SetMaxCols(2);
    g.SetMaxRows(keys.size());
    for (int r = 0; r < keys.size(); ++r) {
        g.SetCellRaw(1, r + 1, keys[r]);
        g.SetCellRaw(2, r + 1, QString::number(r));
    }
    std::vector<int> expected(size_t(keys.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
    });
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, SortOrderAscending);
    g.SortRows(1, int(keys.size()));
    for (int r = 0; r < keys.size(); ++r)
        EXPECT_EQ(g.CellRaw(2, r + 1), QString::number(expected[size_t(r)])) << r;
}

// Text keys in either order next to a number key: rows that tie on a text in any case keep
// their order, whatever number of rows share a text.
TEST(SpreadGrid, TextKeysInEitherOrderWithANumberKey) {
    const QStringList words = {"Dep", "dep", "Chg", "CHG", "101", "", QString::fromUtf8("Über"), "uber", "9"};
    const QStringList dates = {"01/02/2024", "12/31/2023", "01/02/2024", "01/10/2024"};
    SpreadGrid g;
    g.SetMaxCols(4);
    constexpr int kRows = 200;
    g.SetMaxRows(kRows);
    SetColumn(g, 3, CellTypeFloat);
    struct Row {
        QString word, date;
        double amount;
    };
    std::vector<Row> rows;
    for (int r = 0; r < kRows; ++r) {
        rows.push_back({words[(r * 7) % words.size()], dates[(r * 3) % dates.size()], double((r * 13) % 5)});
        g.SetCellRaw(1, r + 1, rows.back().word);
        g.SetCellRaw(2, r + 1, rows.back().date);
        g.SetCellRaw(3, r + 1, QString::number(rows.back().amount));
        g.SetCellRaw(4, r + 1, QString::number(r));
    }
    for (int order : {SortOrderAscending, SortOrderDescending}) {
        SCOPED_TRACE(order);
        std::vector<int> expected(kRows);
        for (int r = 0; r < kRows; ++r)
            expected[size_t(r)] = g.CellRaw(4, r + 1).toInt();
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            int c = rows[size_t(a)].date.compare(rows[size_t(b)].date, Qt::CaseInsensitive);
            if (c == 0) c = rows[size_t(a)].word.compare(rows[size_t(b)].word, Qt::CaseInsensitive);
            if (c != 0) return order == SortOrderAscending ? c < 0 : c > 0;
            return rows[size_t(a)].amount < rows[size_t(b)].amount;
        });
        g.SetSortKey(1, 2);
        g.SetSortKeyOrder(1, order);
        g.SetSortKey(2, 1);
        g.SetSortKeyOrder(2, order);
        g.SetSortKey(3, 3);
        g.SetSortKeyOrder(3, SortOrderAscending);
        g.SortRows(1, kRows);
        for (int r = 0; r < kRows; ++r)
            ASSERT_EQ(g.CellRaw(4, r + 1), QString::number(expected[size_t(r)])) << r;
        // Two rows compared by the keys as the sort orders them: in order, equal only when the
        // keys are.
        for (int r = 1; r < kRows; ++r) {
            const Row& a = rows[size_t(expected[size_t(r - 1)])];
            const Row& b = rows[size_t(expected[size_t(r)])];
            const bool same = a.date.compare(b.date, Qt::CaseInsensitive) == 0 &&
                              a.word.compare(b.word, Qt::CaseInsensitive) == 0 && a.amount == b.amount;
            EXPECT_EQ(g.CompareRowsByKeys(r, r + 1), same ? 0 : -1) << r;
            EXPECT_EQ(g.CompareRowsByKeys(r + 1, r), same ? 0 : 1) << r;
        }
    }
}

// Rows put into a new order without a sort: the rows named come first in that order, with their
// cells, hidden flags and row data; the others are emptied.
TEST(SpreadGrid, RearrangedRowsKeepTheirContentsAndTheRestAreEmptied) {
    SpreadGrid g;
    g.SetMaxCols(2);
    g.SetMaxRows(8);
    for (int r = 1; r <= 6; ++r) {
        g.SetCellRaw(1, r, QString::number(r));
        g.SetRowData(r, r * 10);
    }
    g.SetRowHiddenAt(5, true);
    g.RearrangeRows({5, 2, 6, 1});
    EXPECT_EQ(g.DataRowCnt(), 4);
    const int want[] = {5, 2, 6, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.CellRaw(1, i + 1), QString::number(want[i])) << i;
        EXPECT_EQ(g.RowData(i + 1).toInt(), want[i] * 10) << i;
        EXPECT_EQ(g.RowHiddenAt(i + 1), want[i] == 5) << i;
    }
    for (int r = 5; r <= 8; ++r) {
        EXPECT_EQ(g.CellRaw(1, r), QString()) << r;
        EXPECT_FALSE(g.RowData(r).isValid()) << r;
    }
}

TEST(SpreadGrid, BlockStylesEqualCellByCellStyles) {
    SpreadGrid byCell, byBlock;
    for (auto* g : {&byCell, &byBlock}) {
        g->SetMaxCols(5);
        g->SetMaxRows(20);
        g->SetRow(3), g->SetCol(2); // a cell that already has a style of its own
        g->SetFontBold(true);
    }
    const auto apply = [](SpreadGrid& g) {
        g.SetCellType(CellTypeStaticText);
        g.SetLock(true);
        g.SetForeColor(QColor(192, 0, 0));
        g.SetCellType(CellTypeCheckBox);
    };
    for (int r = 2; r <= 12; ++r)
        for (int c = 2; c <= 3; ++c) {
            byCell.SetCol(c), byCell.SetRow(r);
            apply(byCell);
        }
    byBlock.SetBlockMode(true);
    byBlock.SetCol(2), byBlock.SetCol2(3), byBlock.SetRow(2), byBlock.SetRow2(12);
    apply(byBlock);
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 5; ++c) {
            SCOPED_TRACE(QString("%1,%2").arg(c).arg(r).toStdString());
            const SpreadCellInfo a = byCell.Info(c, r), b = byBlock.Info(c, r);
            EXPECT_EQ(a.cellType, b.cellType);
            EXPECT_EQ(a.lock, b.lock);
            EXPECT_EQ(a.fontBold, b.fontBold);
            EXPECT_EQ(a.foreColor, b.foreColor);
        }
    // Styles are forgotten with the sheet: a cell set after a reset has only what it was given.
    byBlock.Reset();
    byBlock.SetBlockMode(false);
    byBlock.SetCol(2), byBlock.SetRow(2);
    byBlock.SetCellType(CellTypeStaticText);
    EXPECT_FALSE(byBlock.Info(2, 2).lock);
    EXPECT_EQ(byBlock.Info(2, 2).foreColor, QColor());
    EXPECT_EQ(byBlock.CellTypeAt(2, 2), CellTypeStaticText);
}

// Cells keep short plain numbers in a compact form and share equal texts: every text comes
// back exactly as written, whatever it looks like.
TEST(SpreadGrid, CellsGiveBackExactlyTheTextWritten) {
    const QStringList texts = {"0",          "-0",       "007",       "1.",         ".5",        "0.5",
                               "-0.50",      "1.2345",   "+1",        "1e5",        "268435455", "268435456",
                               "-268435455", "12.345",   "1,234.50",  "20050101",   " 12",       "12 ",
                               "00",         "0.000",    "99999999999", "-",        "Dep",       "12/31/2025",
                               QString::fromUtf8("Über"), QString(2, QChar(0x4E2D)), "a\tb"};
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(int(texts.size()));
    for (int r = 1; r <= texts.size(); ++r) {
        g.SetCellRaw(1, r, texts[r - 1]);
        g.SetCellRaw(2, r, texts[r - 1]); // the same text twice: shared
    }
    for (int r = 1; r <= texts.size(); ++r) {
        EXPECT_EQ(g.CellRaw(1, r), texts[r - 1]) << r;
        EXPECT_EQ(g.CellRaw(2, r), texts[r - 1]) << r;
        EXPECT_FALSE(g.CellEmpty(1, r));
    }
    // A shared text changed in one cell stays in the other.
    g.SetCellRaw(1, texts.size(), "changed");
    EXPECT_EQ(g.CellRaw(2, texts.size()), texts.back());
    g.SetCellRaw(2, 1, g.CellRaw(2, 1)); // written over with itself
    EXPECT_EQ(g.CellRaw(2, 1), "0");
    g.SetCellRaw(2, 1, QString());
    EXPECT_TRUE(g.CellEmpty(2, 1));
}

// Rows moved, inserted, deleted and columns inserted or deleted carry their texts with them;
// a sheet emptied and filled again (its storage kept, or given back at no rows) reads the same.
TEST(SpreadGrid, RowAndColumnChangesKeepTheTexts) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(4);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            g.SetCellRaw(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    g.SetCellRaw(1, 0, "head");
    g.InsertRows(2, 1); // the last row falls off
    EXPECT_EQ(g.CellRaw(1, 3), "r2c1");
    EXPECT_TRUE(g.CellEmpty(1, 2));
    EXPECT_EQ(g.CellRaw(3, 4), "r3c3");
    g.DeleteRows(1, 2);
    EXPECT_EQ(g.CellRaw(1, 1), "r2c1");
    EXPECT_EQ(g.DataRowCnt(), 2);
    g.SetRow(1);
    g.SetCol(2);
    g.SetAction(SS_ACTION_INSERT_COL);
    EXPECT_EQ(g.CellRaw(1, 1), "r2c1");
    EXPECT_TRUE(g.CellEmpty(2, 1));
    EXPECT_EQ(g.CellRaw(3, 1), "r2c2"); // the last column falls off
    g.SetAction(SS_ACTION_DELETE_COL);
    EXPECT_EQ(g.CellRaw(2, 2), "r3c2");
    EXPECT_TRUE(g.CellEmpty(3, 2));
    // A wider sheet keeps the rows written before it widened; a narrower one drops the cells
    // beyond its last column.
    g.SetMaxCols(40);
    g.SetCellRaw(40, 1, "far");
    EXPECT_EQ(g.CellRaw(1, 1), "r2c1");
    EXPECT_EQ(g.CellRaw(40, 1), "far");
    g.SetMaxCols(2);
    g.SetMaxCols(40);
    EXPECT_TRUE(g.CellEmpty(40, 1));
    EXPECT_EQ(g.CellRaw(2, 1), "r2c2");
    EXPECT_EQ(g.CellRaw(1, 0), "head");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) g.SetMaxRows(0); // gives the storage back
        g.Reset();
        g.SetMaxRows(300);
        EXPECT_EQ(g.DataRowCnt(), 0);
        EXPECT_TRUE(g.CellEmpty(1, 1));
        for (int r = 1; r <= 300; ++r)
            g.SetCellRaw(r % 3 + 1, r, QString::number(r * 3) + (r % 2 ? "" : "x"));
        for (int r = 1; r <= 300; ++r)
            ASSERT_EQ(g.CellRaw(r % 3 + 1, r), QString::number(r * 3) + (r % 2 ? "" : "x")) << r;
        EXPECT_EQ(g.DataRowCnt(), 300);
    }
}

// Sorting on keys with many distinct values and equal texts in other cases keeps the order of
// a stable comparison sort, in both directions and with a number key.
TEST(SpreadGrid, SortOfManyRowsMatchesAStableSort) {
    SpreadGrid g;
    g.SetMaxCols(4);
    constexpr int kRows = 3000;
    g.SetMaxRows(kRows);
    SetColumn(g, 2, CellTypeFloat);
    struct Row {
        QString word;
        double amount;
        int id;
    };
    std::vector<Row> rows;
    for (int r = 0; r < kRows; ++r) {
        const int w = (r * 7919) % 997;
        rows.push_back({(w % 2 ? QStringLiteral("Name%1") : QStringLiteral("NAME%1")).arg(w % 500),
                        double((r * 104729) % 2003) / 4.0 - 100, r});
        g.SetCellRaw(1, r + 1, rows.back().word);
        g.SetCellRaw(2, r + 1, QString::number(rows.back().amount));
        g.SetCellRaw(3, r + 1, QString::number(r));
    }
    for (int wordOrder : {SortOrderAscending, SortOrderDescending}) {
        SCOPED_TRACE(wordOrder);
        std::vector<int> expected(kRows);
        for (int r = 0; r < kRows; ++r)
            expected[size_t(r)] = g.CellRaw(3, r + 1).toInt();
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int c = rows[size_t(a)].word.compare(rows[size_t(b)].word, Qt::CaseInsensitive);
            if (c != 0) return wordOrder == SortOrderAscending ? c < 0 : c > 0;
            return rows[size_t(a)].amount > rows[size_t(b)].amount;
        });
        g.SetSortKey(1, 1);
        g.SetSortKeyOrder(1, wordOrder);
        g.SetSortKey(2, 2);
        g.SetSortKeyOrder(2, SortOrderDescending);
        g.SetSortKey(3, 0);
        g.SortRows(-1, -1);
        for (int r = 0; r < kRows; ++r)
            ASSERT_EQ(g.CellRaw(3, r + 1), QString::number(expected[size_t(r)])) << r;
    }
}

// A column's stamp never comes back to a value a caller kept while the column's cells may have
// changed since: not when the sheet is made narrower and wider again (which drops the column's
// cells) and the column is then written as often as before.
TEST(SpreadGrid, AColumnsStampNeverComesBackToAKeptValue) {
    SpreadGrid g;
    g.SetMaxCols(8);
    g.SetMaxRows(10);
    const int col = 6;
    for (int row = 1; row <= 5; ++row)
        g.SetCellRaw(col, row, QString::number(row));
    const quint64 kept = g.ColumnStamp(col), keptCells = g.ColumnCellsStamp(col);
    std::vector<std::pair<quint64, quint64>> seen;
    g.SetMaxCols(3);
    seen.push_back({g.ColumnStamp(col), g.ColumnCellsStamp(col)});
    g.SetMaxCols(8);
    seen.push_back({g.ColumnStamp(col), g.ColumnCellsStamp(col)});
    for (int row = 1; row <= 8; ++row) {
        g.SetCellRaw(col, row, QString::number(100 + row));
        seen.push_back({g.ColumnStamp(col), g.ColumnCellsStamp(col)});
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i].first, kept) << "after step " << i;
        EXPECT_NE(seen[i].second, keptCells) << "after step " << i;
    }
}

// The cells' stamp of a column stands while only the look of the sheet changes (a lookup of
// stored numbers stays good through a matching that styles and hides rows), and moves with
// anything that may put other text at a row of the column.
TEST(SpreadGrid, AColumnsCellsStampMovesOnlyWithItsStoredTexts) {
    const int col = 4;
    const auto fresh = [&] {
        auto g = std::make_unique<SpreadGrid>();
        g->SetMaxCols(8);
        g->SetMaxRows(10);
        for (int row = 1; row <= 6; ++row)
            g->SetCellRaw(col, row, QString::number(7 - row));
        return g;
    };
    const std::vector<std::pair<const char*, std::function<void(SpreadGrid&)>>> looks = {
        {"a cell's colour", [](SpreadGrid& g) {
             g.SetCol(col);
             g.SetRow(2);
             g.SetForeColor(QColor(Qt::red));
         }},
        {"a block's type", [](SpreadGrid& g) {
             g.SetBlockMode(true);
             g.SetCol(col);
             g.SetCol2(col);
             g.SetRow(1);
             g.SetRow2(6);
             g.SetCellType(CellTypeStaticText);
         }},
        {"a row hidden", [](SpreadGrid& g) { g.SetRowHiddenAt(3, true); }},
        {"another column written", [](SpreadGrid& g) { g.SetCellRaw(col + 1, 2, QStringLiteral("x")); }},
    };
    for (const auto& [what, change] : looks) {
        auto g = fresh();
        const quint64 before = g->ColumnCellsStamp(col);
        change(*g);
        EXPECT_EQ(g->ColumnCellsStamp(col), before) << what;
    }
    const std::vector<std::pair<const char*, std::function<void(SpreadGrid&)>>> texts = {
        {"a cell written", [](SpreadGrid& g) { g.SetCellRaw(col, 2, QStringLiteral("9")); }},
        {"rows sorted", [](SpreadGrid& g) {
             g.SetSortKey(1, col);
             g.SetSortKeyOrder(1, SortOrderAscending);
             g.SortRows(-1, -1);
         }},
        {"rows rearranged", [](SpreadGrid& g) { g.RearrangeRows({2, 1, 3, 4, 5, 6}); }},
        {"a row inserted", [](SpreadGrid& g) { g.InsertRows(2, 1); }},
        {"a row deleted", [](SpreadGrid& g) { g.DeleteRows(2, 1); }},
        {"fewer rows", [](SpreadGrid& g) { g.SetMaxRows(3); }},
        {"the sheet reset", [](SpreadGrid& g) { g.Reset(); }},
    };
    for (const auto& [what, change] : texts) {
        auto g = fresh();
        const quint64 before = g->ColumnCellsStamp(col);
        change(*g);
        EXPECT_NE(g->ColumnCellsStamp(col), before) << what;
    }
}

// A column's stamp stands while only other columns are styled (the statement rows' keys are kept
// over their columns through a matching that styles its mark columns), and moves with a style of
// its own cells, of every column, or with its texts.
TEST(SpreadGrid, AColumnsStampMovesWithItsOwnLookAndTexts) {
    const int col = 4;
    const auto fresh = [&] {
        auto g = std::make_unique<SpreadGrid>();
        g->SetMaxCols(8);
        g->SetMaxRows(10);
        for (int row = 1; row <= 6; ++row)
            g->SetCellRaw(col, row, QString::number(7 - row));
        return g;
    };
    const auto block = [](SpreadGrid& g, int col1, int col2) {
        g.SetBlockMode(true);
        g.SetCol(col1);
        g.SetCol2(col2);
        g.SetRow(1);
        g.SetRow2(6);
    };
    const std::vector<std::pair<const char*, std::function<void(SpreadGrid&)>>> others = {
        {"another column's block typed", [&](SpreadGrid& g) {
             block(g, col + 1, col + 2);
             g.SetCellTypeAndLock(CellTypeStaticText, true);
         }},
        {"another column's cell coloured", [](SpreadGrid& g) {
             g.SetBlockMode(false);
             g.SetCol(col - 1);
             g.SetRow(2);
             g.SetForeColor(QColor(Qt::red));
         }},
        {"another column written", [](SpreadGrid& g) { g.SetCellRaw(col + 1, 2, QStringLiteral("x")); }},
        {"a row's data set", [](SpreadGrid& g) { g.SetRowData(2, QStringLiteral("nth=1")); }},
    };
    for (const auto& [what, change] : others) {
        auto g = fresh();
        const quint64 before = g->ColumnStamp(col);
        change(*g);
        EXPECT_EQ(g->ColumnStamp(col), before) << what;
    }
    const std::vector<std::pair<const char*, std::function<void(SpreadGrid&)>>> own = {
        {"its cell typed", [](SpreadGrid& g) {
             g.SetBlockMode(false);
             g.SetCol(col);
             g.SetRow(3);
             g.SetCellType(CellTypeFloat);
         }},
        {"a block over it typed", [&](SpreadGrid& g) {
             block(g, col - 1, col + 1);
             g.SetTypeFloatDecimalPlaces(3);
         }},
        {"every column's rows typed", [&](SpreadGrid& g) {
             block(g, -1, -1);
             g.SetCellType(CellTypeFloat);
         }},
        {"its whole column typed", [](SpreadGrid& g) {
             g.SetBlockMode(true);
             g.SetCol(col);
             g.SetCol2(col);
             g.SetRow(-1);
             g.SetRow2(-1);
             g.SetCellType(CellTypeFloat);
         }},
        {"a cell written", [](SpreadGrid& g) { g.SetCellRaw(col, 2, QStringLiteral("9")); }},
        {"a row deleted", [](SpreadGrid& g) { g.DeleteRows(2, 1); }},
        {"the sheet reset", [](SpreadGrid& g) { g.Reset(); }},
    };
    for (const auto& [what, change] : own) {
        auto g = fresh();
        const quint64 before = g->ColumnStamp(col);
        change(*g);
        EXPECT_NE(g->ColumnStamp(col), before) << what;
    }
}

// The rows' data stamp moves with anything that may give a row other data, and tells one sheet
// from another made after it.
TEST(SpreadGrid, TheRowsDataStampMovesWithTheirData) {
    const auto fresh = [] {
        auto g = std::make_unique<SpreadGrid>();
        g->SetMaxCols(4);
        g->SetMaxRows(10);
        for (int row = 1; row <= 4; ++row) {
            g->SetCellRaw(1, row, QString::number(row));
            g->SetRowData(row, QStringLiteral("nth=%1").arg(row));
        }
        return g;
    };
    const std::vector<std::tuple<const char*, std::function<void(SpreadGrid&)>, bool>> cases = {
        {"a row's data set", [](SpreadGrid& g) { g.SetRowData(2, QStringLiteral("nth=9")); }, true},
        {"rows rearranged", [](SpreadGrid& g) { g.RearrangeRows({2, 1, 3, 4}); }, true},
        {"a row inserted", [](SpreadGrid& g) { g.InsertRows(2, 1); }, true},
        {"the sheet reset", [](SpreadGrid& g) { g.Reset(); }, true},
        {"a cell written", [](SpreadGrid& g) { g.SetCellRaw(1, 2, QStringLiteral("x")); }, false},
        {"a cell coloured", [](SpreadGrid& g) {
             g.SetCol(1);
             g.SetRow(2);
             g.SetForeColor(QColor(Qt::red));
         }, false},
    };
    for (const auto& [what, change, moves] : cases) {
        auto g = fresh();
        const quint64 before = g->RowDataStamp();
        change(*g);
        EXPECT_EQ(g->RowDataStamp() != before, moves) << what;
    }
    const auto one = fresh(), other = fresh();
    EXPECT_NE(one->Serial(), other->Serial());
}

// A sheet read afresh holds no marks to clear: its columns stand clear until a data cell of them
// is written or a row is hidden, and again after a reset; headers, other columns and rows shown
// leave them clear.
TEST(SpreadGrid, ColumnsStandClearUntilWrittenOrARowHidden) {
    const int col = 4;
    const std::vector<std::tuple<const char*, std::function<void(SpreadGrid&)>, bool>> cases = {
        {"nothing", [](SpreadGrid&) {}, true},
        {"its header written", [](SpreadGrid& g) { g.SetCellRaw(col, 0, QStringLiteral("h")); }, true},
        {"another column written", [](SpreadGrid& g) { g.SetCellRaw(col + 1, 2, QStringLiteral("x")); }, true},
        {"a row shown", [](SpreadGrid& g) { g.SetRowHiddenAt(3, false); }, true},
        {"a cell written", [](SpreadGrid& g) { g.SetCellRaw(col, 2, QStringLiteral("1")); }, false},
        {"a cell emptied", [](SpreadGrid& g) {
             g.SetCellRaw(col, 2, QStringLiteral("1"));
             g.SetCellRaw(col, 2, QString());
         }, false},
        {"a row writer's cell", [](SpreadGrid& g) { SpreadGrid::RowWriter(g, 5).Put(col, QStringLiteral("7"), false); },
         false},
        {"a column inserted before it", [](SpreadGrid& g) {
             g.SetCellRaw(col - 1, 2, QStringLiteral("x"));
             g.SetCol(2);
             g.SetAction(SS_ACTION_INSERT_COL);
         }, false},
        {"a row hidden", [](SpreadGrid& g) { g.SetRowHiddenAt(3, true); }, false},
        {"a block of rows hidden", [](SpreadGrid& g) {
             g.SetBlockMode(true);
             g.SetCol(1);
             g.SetCol2(2);
             g.SetRow(2);
             g.SetRow2(3);
             g.SetRowHidden(true);
         }, false},
    };
    for (const bool reset : {false, true}) {
        for (const auto& [what, change, clear] : cases) {
            SpreadGrid g;
            g.SetMaxCols(8);
            g.SetMaxRows(10);
            if (reset) {
                // Marks of an earlier reading are gone with the reset.
                g.SetCellRaw(col, 1, QStringLiteral("1"));
                g.SetRowHiddenAt(1, true);
                EXPECT_FALSE(g.ClearSinceReset({col}));
                g.Reset();
                g.SetMaxCols(8);
                g.SetMaxRows(10);
            }
            change(g);
            EXPECT_EQ(g.ClearSinceReset({col}), clear) << what << (reset ? " after a reset" : "");
            EXPECT_EQ(g.ClearSinceReset({col + 2, col}), clear) << what << " among others";
        }
    }
}
