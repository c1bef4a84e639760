// A seeded walk of user steps through the Chart of Accounts window on a small chart: node
// clicks, header sorts, drop-downs picked from or only opened and left, typing, Copy and
// Paste, Add, renames in the tree, questions for a whole class, group or category answered
// Yes, No or Cancel, F5, the Folders view and the account qualifier. The walk keeps its own
// copy of every stored column of the chart's tables (Accounts, Balances, COA, COAIdx, the
// account index) and applies to it what each step must write by the rules of the window;
// after every step the whole database is compared with that copy, the touched row included,
// and the grid must show the entry each row stands for.
#include "coa_window_fixture.h"

#include "accounts/chart/format_types.h"
#include "accounts/chart/report_sections.h"
#include "accounts/chart/tax_codes.h"
#include "accounts/chartwin/chart_keys.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "platform/desktop/clipboard.h"
#include "platform/msgbox/msgbox.h"
#include "support/walk_seeds.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlRecord>

#include <cmath>
#include <deque>
#include <functional>
#include <map>

using coatest::COAWindowTest;

namespace {

// A stored value as the walk compares it: dates as yyyy-MM-dd, numbers to four places,
// texts trimmed, NULL as an empty text.
QString NumText(double d) {
    double r = std::round(d * 10000) / 10000;
    if (r == 0) r = 0;
    return QString::number(r, 'f', 4);
}
QString Norm(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(Qt::ISODate);
    const QString s = v.toString().trimmed();
    static const QRegularExpression date(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})([ T].*)?$"));
    if (const auto m = date.match(s); m.hasMatch()) return m.captured(1);
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? NumText(d) : s;
}

using Fields = std::map<QString, QString>;

// Every stored row of the entity's chart tables, keyed.
struct Tables {
    std::map<int, Fields> accounts;                 // Accounts by number
    std::map<std::pair<int, int>, Fields> balances; // Balances by (account, year)
    std::map<int, Fields> chart;                    // COAIdx by Index_No
    std::map<int, Fields> groups;                   // COA by Group_No
    std::map<int, int> accountIdx;                  // AccountIdx: Index_No -> Account_No
};

// Answers the boxes of a step: each question takes the next of the answers drawn for the
// step; OK boxes are counted; an error box fails the walk.
class WalkPrompter : public vb::Prompter {
public:
    WalkPrompter() { m_previous = vb::SetPrompter(this); }
    ~WalkPrompter() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) {
            questions << box.prompt;
            if (onQuestion) onQuestion(box.prompt);
            if (answers.empty()) return vb::vbCancel;
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        others << box.prompt;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbAbort;
        if (buttons == vb::vbOKCancel || buttons == vb::vbRetryCancel) return vb::vbCancel;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    std::deque<int> answers;
    QStringList questions, others;
    // What happens while a question is up (another user's work).
    std::function<void(const QString&)> onQuestion;

private:
    vb::Prompter* m_previous = nullptr;
};

class COAWalkTest : public COAWindowTest {
protected:
    Tables Read() {
        Tables t;
        QSqlQuery a = Conn().Run("SELECT * FROM Accounts WHERE Entity_No=1");
        const QSqlRecord aColumns = a.record();
        while (a.next()) {
            Fields f;
            for (int i = 0; i < aColumns.count(); ++i)
                f[aColumns.fieldName(i)] = Norm(a.value(i));
            t.accounts[a.value("Account_No").toInt()] = f;
        }
        QSqlQuery b = Conn().Run("SELECT * FROM Balances WHERE Entity_No=1");
        const QSqlRecord bColumns = b.record();
        while (b.next()) {
            Fields f;
            for (int i = 0; i < bColumns.count(); ++i)
                f[bColumns.fieldName(i)] = Norm(b.value(i));
            t.balances[{b.value("Account_No").toInt(), b.value("Yr").toInt()}] = f;
        }
        QSqlQuery c = Conn().Run("SELECT * FROM COAIdx WHERE Entity_No=1");
        const QSqlRecord cColumns = c.record();
        while (c.next()) {
            Fields f;
            for (int i = 0; i < cColumns.count(); ++i)
                f[cColumns.fieldName(i)] = Norm(c.value(i));
            t.chart[c.value("Index_No").toInt()] = f;
        }
        QSqlQuery g = Conn().Run("SELECT * FROM COA WHERE Entity_No=1");
        const QSqlRecord gColumns = g.record();
        while (g.next()) {
            Fields f;
            for (int i = 0; i < gColumns.count(); ++i)
                f[gColumns.fieldName(i)] = Norm(g.value(i));
            t.groups[g.value("Group_No").toInt()] = f;
        }
        QSqlQuery x = Conn().Run("SELECT Index_No, Account_No FROM AccountIdx WHERE Entity_No=1");
        while (x.next())
            t.accountIdx[x.value(0).toInt()] = x.value(1).toInt();
        return t;
    }
    // What an account row holds before anything but its keys is written (the tables' defaults).
    Fields FreshAccountRow() {
        Exec("INSERT INTO Accounts (Entity_No, Account_No) VALUES (99, 1)");
        QSqlQuery a = Conn().Run("SELECT * FROM Accounts WHERE Entity_No=99");
        const QSqlRecord aColumns = a.record();
        Fields f;
        if (a.next())
            for (int i = 0; i < aColumns.count(); ++i)
                f[aColumns.fieldName(i)] = Norm(a.value(i));
        Exec("DELETE FROM Accounts WHERE Entity_No=99");
        return f;
    }
    Fields FreshBalancesRow() {
        Exec("INSERT INTO Balances (Entity_No, Account_No, Yr) VALUES (99, 1, 2026)");
        QSqlQuery b = Conn().Run("SELECT * FROM Balances WHERE Entity_No=99");
        const QSqlRecord bColumns = b.record();
        Fields f;
        if (b.next())
            for (int i = 0; i < bColumns.count(); ++i)
                f[bColumns.fieldName(i)] = Norm(b.value(i));
        Exec("DELETE FROM Balances WHERE Entity_No=99");
        return f;
    }

    // ---- the model and its rules
    Tables model;
    Fields freshAccount, freshBalances;

    static int I(const Fields& f, const char* col) { return int(std::lround(f.at(col).toDouble())); }
    static double D(const Fields& f, const QString& col) { return f.at(col).toDouble(); }
    int Count() { return I(model.chart[0], "Account_Code"); }
    int Type(int p) { return I(model.chart[p], "Group_Type"); }
    int No(int p) { return I(model.chart[p], "Group_No"); }
    int Code(int p) { return I(model.chart[p], "Account_Code"); }
    int LastBelow(int p) {
        int last = p;
        while (last + 1 <= Count() && Type(last + 1) > Type(p))
            ++last;
        return last;
    }
    // The account index: every account in the order of its upper-cased name.
    void ReindexAccounts() {
        QList<QPair<QString, int>> names;
        for (const auto& [no, f] : model.accounts)
            if (no > 0 && !f.at("Account_Name").startsWith("~Del")) names.append({f.at("Account_Name").toUpper(), no});
        std::sort(names.begin(), names.end());
        std::map<int, int> idx;
        idx[0] = int(names.size());
        for (int i = 0; i < names.size(); ++i)
            idx[i + 1] = names[i].second;
        // The count row holds the count in Account_No.
        model.accountIdx = idx;
    }
    bool NameTaken(const QString& upper, int except) {
        for (const auto& [no, f] : model.accounts)
            if (no != except && f.at("Account_Name").toUpper() == upper) return true;
        return false;
    }
    // The database's values for no date: of a day's serial number, and of a packed date.
    static constexpr const char* kNoYear = "1899-12-30";
    static constexpr const char* kNoDate = "1801-01-01";
    static QString Year(const QString& text, bool start) {
        return text.isEmpty() ? QString(kNoYear) : text + (start ? "-01-01" : "-12-31");
    }
    static bool IsYear(const QString& t) {
        static const QRegularExpression y(QStringLiteral("^\\d{4}$"));
        return t.isEmpty() || y.match(t).hasMatch();
    }
    // The number a cell's text stands for: a formula's value, or a plain number.
    static bool Number(const QString& text, double& v) {
        if (text == "=10*3") return v = 30, true;
        bool ok = false;
        v = QString(text).remove(',').toDouble(&ok);
        return ok;
    }
    static bool DateText(const QString& text, QString& iso) {
        const QDate d = QDate::fromString(text, "MM/dd/yyyy");
        if (!d.isValid()) return false;
        iso = d.toString(Qt::ISODate);
        return true;
    }
    Fields& Bal(int account) { return model.balances[{account, 2026}]; }
    bool HasYear(int account) { return model.balances.count({account, 2026}) > 0; }
    // A position column of the current month as the window shows it: the year's row, or the
    // Accounts row's position where the year has no row yet.
    double Held(int account, const QString& col) {
        if (HasYear(account)) return D(Bal(account), col + "3");
        static const std::map<QString, QString> fromAccount = {
            {"Cost", "Cost_Basis"}, {"Tax", "Tax_Basis"}, {"Qty", "Qty"}, {"Price", "Price"}};
        return D(model.accounts[account], fromAccount.at(col));
    }
    // The year's row that a typed value makes where the year has none: it holds the Accounts
    // row's position (cost, tax, quantity, price, entry date) in every month, money at zero.
    Fields& YearRow(int account) {
        if (!HasYear(account)) {
            const Fields& acc = model.accounts[account];
            Fields bal = freshBalances;
            bal["Entity_No"] = NumText(1);
            bal["Account_No"] = NumText(account);
            for (int m = 0; m <= 12; ++m) {
                const QString n = QString::number(m);
                bal["Cost" + n] = acc.at("Cost_Basis");
                bal["Tax" + n] = acc.at("Tax_Basis");
                bal["Qty" + n] = acc.at("Qty");
                bal["Price" + n] = acc.at("Price");
                bal["Eval_Date" + n] = acc.at("Evaluation_Date");
            }
            model.balances[{account, 2026}] = bal;
        }
        return Bal(account);
    }
    // Adds the change to months `from` to 12 of a Balances column (a year without a row has
    // nothing to add to).
    void AddMonths(int account, const QString& col, int from, double change) {
        if (!HasYear(account)) return;
        for (int m = from; m <= 12; ++m) {
            const QString c = col + QString::number(m);
            Bal(account)[c] = NumText(D(Bal(account), c) + change);
        }
    }

    // An account renamed: upper case; refused when another account holds the name.
    void RenameAccount(int account, const QString& typed) {
        const QString n = Norm(typed.trimmed().toUpper());
        if (n.isEmpty() || n == model.accounts[account]["Account_Name"] || NameTaken(n, account)) return;
        model.accounts[account]["Account_Name"] = n;
        ReindexAccounts();
    }
    void RenameGroup(int p, const QString& typed) {
        QString n = typed.trimmed();
        if (n.isEmpty()) return;
        if (Type(p) == 3 && !n.endsWith(':')) n += ':';
        model.groups[No(p)]["Group_Name"] = Norm(n);
    }

    // What a committed cell text of an account row writes. `items`: the cell's list (a choice
    // cell takes only one of its items; a pasted text outside it is refused).
    void AccountCell(int p, int col, const QString& raw, const QStringList& items) {
        const QString text = raw.trimmed();
        const int a = No(p);
        const int code = Code(p);
        const bool incExp = mv::IsIncExpCode(code);
        const double s = mv::ACTBalanceSign(code);
        Fields& acc = model.accounts[a];
        double v = 0;
        QString iso;
        switch (col) {
        case 1:
            RenameAccount(a, raw);
            break;
        case 3: {
            if (incExp || !Number(text, v)) break;
            const double d = std::round((v - (HasYear(a) ? s * D(Bal(a), "Balance0") : 0)) * 100) / 100;
            if (d == 0) break;
            YearRow(a);
            AddMonths(a, "Balance", 0, s * d);
            AddMonths(0, "Balance", 0, -s * d);
            break;
        }
        case 5:
            if (!incExp && items.contains(raw))
                acc["Format_Type"] = NumText(mv::FormatfromText(text, formatNames));
            break;
        case 6:
            if (items.contains(raw))
                model.chart[p]["Tax_Code"] = NumText(mv::TaxCodefromDesc(text, taxCodes));
            break;
        case 8:
            if (items.contains(raw)) model.chart[p]["Pass"] = NumText(mv::SectionfromName(text));
            break;
        case 13:
        case 14:
            if (IsYear(text)) acc[col == 13 ? "Start_Date" : "Delete_Date"] = Year(text, col == 13);
            break;
        case 15:
            // The price goes to the month and the later months (no later entry date stops it),
            // and on into the Accounts row, which ends where December does.
            if (!incExp && Number(text, v) && (HasYear(a) || s * v != Held(a, "Price"))) {
                for (int m = 3; m <= 12; ++m)
                    YearRow(a)["Price" + QString::number(m)] = NumText(s * v);
                acc["Price"] = NumText(s * v);
            }
            break;
        case 17:
            if (!incExp && Number(text, v)) acc["Last_Check_No"] = NumText(double(std::llround(v)));
            break;
        case 18:
            if (Number(text, v) && (HasYear(a) || std::round(v * 100) != 0))
                YearRow(a)["Payment"] = NumText(s * std::round(v * 100) / 100);
            break;
        case 19:
        case 23:
            if (!incExp && DateText(text, iso)) acc[col == 19 ? "Date_Acquired" : "Date_Sold"] = iso;
            break;
        case 20:
        case 21:
        case 22: {
            if (incExp || !Number(text, v)) break;
            const QString name = col == 20 ? "Cost" : (col == 21 ? "Tax" : "Qty");
            const double value = col == 22 ? v : std::round(v * 100) / 100;
            const double held = s * Held(a, name);
            if (value == held) break;
            YearRow(a)[name + "3"] = NumText(s * value);
            AddMonths(a, name, 4, s * (value - held));
            // A holding's change reaches its Accounts row, which ends where December does.
            acc[name == "Qty" ? "Qty" : name + "_Basis"] = Bal(a)[name + "12"];
            break;
        }
        case 24:
            if (!incExp && Number(text, v)) acc["Proceeds"] = NumText(s * std::round(v * 100) / 100);
            break;
        case 25:
            if (!incExp) acc["Account_Desc"] = Norm(raw.trimmed());
            break;
        default:
            break;
        }
    }

    // A class, group or category row: the name, or the question whether the value goes to
    // everything below. Returns the number of questions the rules ask.
    int FolderCell(int p, int col, const QString& raw, const QStringList& items,
                   const std::array<int, 2>& answer) {
        const QString text = raw.trimmed();
        if (col == 1) {
            RenameGroup(p, raw);
            return 0;
        }
        if (col != 5 && col != 6 && col != 8 && col != 13 && col != 14) return 0;
        if (col == 5 && mv::IsIncExpCode(Code(p))) return 0;
        if ((col == 5 || col == 6 || col == 8) && !items.contains(raw)) return 0;
        if ((col == 13 || col == 14) && !IsYear(text)) return 0;
        const int last = LastBelow(p);
        const int a1 = answer[0];
        if (a1 == vb::vbCancel) return 1;
        switch (col) {
        case 6: {
            const QString c = NumText(mv::TaxCodefromDesc(text, taxCodes));
            model.groups[No(p)]["Tax_Code"] = c;
            model.chart[p]["Tax_Code"] = c;
            if (a1 != vb::vbYes) return 1;
            bool cascade = true;
            int asked = 1;
            if (Type(p) < 3) {
                asked = 2;
                cascade = answer[1] == vb::vbYes;
            }
            for (int i = p + 1; cascade && i <= last; ++i)
                model.chart[i]["Tax_Code"] = c;
            return asked;
        }
        case 8: {
            const QString s = NumText(mv::SectionfromName(text));
            for (int i = p; i <= (a1 == vb::vbYes ? last : p); ++i)
                model.chart[i]["Pass"] = s;
            return 1;
        }
        case 5: {
            const qint16 f = mv::FormatfromText(text, formatNames);
            model.groups[No(p)]["Format_Type"] = NumText(f);
            for (int i = p + 1; a1 == vb::vbYes && i <= last; ++i) {
                if (Type(i) < 4)
                    model.groups[No(i)]["Format_Type"] = NumText(f);
                else if (!mv::IsSoldFt(qint16(I(model.accounts[No(i)], "Format_Type"))) &&
                         !mv::IsIncExpCode(Code(i)))
                    model.accounts[No(i)]["Format_Type"] = NumText(f);
            }
            return 1;
        }
        default:
            for (int i = p + 1; a1 == vb::vbYes && i <= last; ++i)
                if (Type(i) >= 4)
                    model.accounts[No(i)][col == 13 ? "Start_Date" : "Delete_Date"] = Year(text, col == 13);
            return 1;
        }
    }

    // An account added below the selected category or account: the lowest free number, the
    // category's code, format, tax code and section, active from this year, placed right
    // after the selected node.
    void AddAccount(int p, const QString& name) {
        int category = p;
        while (category > 0 && Type(category) != 3)
            --category;
        int number = 1;
        while (model.accounts.count(number))
            ++number;
        Fields acc = freshAccount;
        acc["Entity_No"] = NumText(1);
        acc["Account_No"] = NumText(number);
        acc["Account_Name"] = Norm(name.toUpper());
        acc["Account_Code"] = NumText(Code(category));
        acc["Format_Type"] = model.groups[No(category)]["Format_Type"];
        acc["Start_Date"] = "2026-01-01";
        acc["Account_Class"] = NumText(mv::ClassofCode(Code(category)));
        acc["Amt_Currency"] = "$";
        // The account-information dates are kept for balance-sheet accounts only.
        for (const char* date : {"Date_Acquired", "Date_Sold", "Evaluation_Date"})
            if (!mv::IsIncExpCode(Code(category))) acc[date] = kNoDate;
        model.accounts[number] = acc;
        // Its balances for the year: nothing yet.
        Fields bal = freshBalances;
        bal["Entity_No"] = NumText(1);
        bal["Account_No"] = NumText(number);
        model.balances[{number, 2026}] = bal;
        std::map<int, Fields> chart;
        for (auto& [i, f] : model.chart) {
            Fields g = f;
            if (i > p) g["Index_No"] = NumText(i + 1);
            chart[i > p ? i + 1 : i] = g;
        }
        chart[0]["Account_Code"] = NumText(Count() + 1);
        chart[p + 1] = {{"Entity_No", NumText(1)},
                        {"Index_No", NumText(p + 1)},
                        {"Account_Code", NumText(Code(category))},
                        {"Tax_Code", model.chart[category]["Tax_Code"]},
                        {"Group_Type", NumText(4)},
                        {"Pass", model.chart[category]["Pass"]},
                        {"Group_No", NumText(number)}};
        model.chart = chart;
        ReindexAccounts();
    }

    // ---- the comparison
    template <class K>
    void CompareRows(const char* table, const std::map<K, Fields>& stored,
                     const std::map<K, Fields>& expected) {
        auto key = [](const K& k) {
            if constexpr (std::is_same_v<K, int>)
                return QString::number(k);
            else
                return QString("%1/%2").arg(k.first).arg(k.second);
        };
        for (const auto& [k, f] : expected) {
            auto it = stored.find(k);
            ASSERT_NE(it, stored.end()) << table << " row " << key(k).toStdString() << " is missing";
            for (const auto& [col, value] : f) {
                const auto c = it->second.find(col);
                ASSERT_NE(c, it->second.end()) << table << " has no column " << col.toStdString();
                EXPECT_EQ(c->second.toStdString(), value.toStdString())
                    << table << " row " << key(k).toStdString() << " column " << col.toStdString();
            }
            if (HasFailure()) return;
        }
        for (const auto& [k, f] : stored)
            ASSERT_TRUE(expected.count(k)) << table << " row " << key(k).toStdString() << " was not expected";
    }
    void Compare(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        const Tables t = Read();
        CompareRows("Accounts", t.accounts, model.accounts);
        CompareRows("Balances", t.balances, model.balances);
        CompareRows("COAIdx", t.chart, model.chart);
        CompareRows("COA", t.groups, model.groups);
        if (HasFailure()) return;
        ASSERT_EQ(t.accountIdx, model.accountIdx) << "the account index";
        // Every grid row shows the entry it stands for (the cell being edited aside).
        if (hands::CellEditor(View())) return;
        for (int r = 1; r <= edit->FilledRows(); ++r) {
            const int p = int(edit->grdAcct.RowData(r).toLongLong());
            ASSERT_TRUE(p >= 1 && p <= Count()) << "row " << r;
            if (Type(p) >= 4) {
                ASSERT_EQ(edit->grdAcct.CellText(2, r).trimmed().toStdString(), std::to_string(No(p)))
                    << "row " << r;
                // A name another copy changed shows once this window reloads.
                const QString name = Norm(edit->grdAcct.CellText(1, r));
                if (staleNames.count(No(p)) && staleNames[No(p)].contains(name)) continue;
                ASSERT_EQ(name.toStdString(), model.accounts[No(p)]["Account_Name"].toStdString()) << "row " << r;
            } else {
                ASSERT_EQ(Norm(edit->grdAcct.CellText(1, r)).toStdString(),
                          model.groups[No(p)]["Group_Name"].toStdString())
                    << "row " << r;
            }
        }
    }

    QStringList VisibleCols() {
        QStringList out;
        for (int c = 1; c <= 25; ++c)
            if (!View()->isColumnHidden(c - 1) && c != 16) out << QString::number(c);
        return out;
    }
    // The click reached the cell (a widget the window lays over the grid may take it instead).
    bool OnCell(int col, int row) {
        return edit->grdAcct.ActiveCol() == col && edit->grdAcct.ActiveRow() == row;
    }
    int RowPosition(int row) { return int(edit->grdAcct.RowData(row).toLongLong()); }
    bool Editable(int p, int col) {
        static const QList<int> readOnly = {2, 4, 7, 9, 10, 11, 12};
        if (readOnly.contains(col)) return false;
        if (Type(p) < 4) return true;
        const bool incExp = mv::IsIncExpCode(Code(p));
        return !incExp || col == 1 || col == 6 || col == 8 || col == 13 || col == 14 || col == 18;
    }

    void Walk(quint32 seed, int steps) {
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        // The net-worth account's balances, which every starting balance moves.
        Exec("INSERT INTO Balances (Entity_No,Account_No,Yr,Payment,Balance0) VALUES (1,0,2026,0,0)");
        model = Read();
        freshAccount = FreshAccountRow();
        freshBalances = FreshBalancesRow();
        QString qualifier;
        auto& hooks = mv::ChartQualifier();
        hooks.pattern = [&] { return qualifier; };
        hooks.caption = [&] { return qualifier.isEmpty() ? QString() : "/" + qualifier; };
        hooks.passes = [&](const QString& name) {
            return qualifier.isEmpty() || name.endsWith("/" + qualifier);
        };
        hooks.showDialog = [&] { qualifier = qualifier.isEmpty() ? "JOINT" : ""; };
        WalkPrompter prompts;
        auto& w = OpenEdit();
        hands::Show(&w);
        ASSERT_TRUE(hands::ClickMenu(&w, "Options|Show Columns|Show All"));
        taxCodes = w.TaxCodes;
        formatNames = w.FormatNames;
        QRandomGenerator random(seed);
        auto pick = [&random](const QStringList& items) {
            return items.at(int(random.bounded(quint32(items.size()))));
        };
        auto answer = [&random] {
            const int a[] = {vb::vbYes, vb::vbNo, vb::vbCancel};
            return a[random.bounded(3u)];
        };
        const QStringList names = {"Alpha", "Bravo/JOINT",   "House Fund", "Holiday Fund",
                                   "cash",  "Savings/JOINT", "Visa"};
        const QStringList folderNames = {"Cash Box", "Holdings", "Misc:", "Savings"};
        const QStringList numbers = {"12.34", "-5", "0", "1000", "=10*3", "250.50", "7"};
        const QStringList dates = {"03/15/2026", "12/31/2025", "01/01/2027"};
        const QStringList texts = {"note", "a longer description of the account", "x"};
        const QStringList pastes = {"2026", "2025",         "CASH",      "12.5",
                                    "abc",  "Holiday Fund", "next year", "=10*3"};
        int added = 0;
        int lastRow = 0, lastCol = 0;
        for (int i = 1; i <= steps && !HasFailure(); ++i) {
            prompts.questions.clear();
            prompts.others.clear();
            // The window is the active one again after a dialog, as the user's next click makes it.
            if (QApplication::activeWindow() != &w) hands::Show(&w);
            const std::array<int, 2> answers = {answer(), answer()};
            prompts.answers = {answers[0], answers[1]};
            int expectedQuestions = 0;
            const int kind = int(random.bounded(13u));
            const int rows = w.FilledRows();
            int row = rows > 0 ? 1 + int(random.bounded(quint32(rows))) : 0;
            int col = pick(VisibleCols()).toInt();
            // Half the edits correct the cell edited last, as users do.
            if (kind >= 2 && kind <= 4 && lastRow >= 1 && lastRow <= rows &&
                VisibleCols().contains(QString::number(lastCol)) && random.bounded(2u)) {
                row = lastRow;
                col = lastCol;
            }
            QString step = QString("seed %1 step %2: ").arg(seed).arg(i);
            const int nodes = w.tvwCOA->NodeCount();
            auto randomNode = [&](int minLevel, int maxLevel) -> QTreeWidgetItem* {
                QList<QTreeWidgetItem*> fit;
                for (int n = 1; n <= nodes; ++n) {
                    QTreeWidgetItem* node = w.tvwCOA->Node(n);
                    const qint32 p = qint32(mv::ChartTree::Tag(node));
                    const int level =
                        node == w.tvwCOA->Node(1) ? 0 : (p >= 1 && p <= Count() ? std::min(Type(p), 4) : -1);
                    if (level >= minLevel && level <= maxLevel) fit << node;
                }
                return fit.isEmpty() ? nullptr : fit.at(int(random.bounded(quint32(fit.size()))));
            };
            // A step that cannot go on (no such node, a click that missed) ends early.
            do {
                if (kind == 0 || rows == 0) {
                    QTreeWidgetItem* node = randomNode(0, 4);
                    step += "click node " + node->text(0);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    if (random.bounded(2u)) ElapseGridTimer();
                } else if (kind == 1) {
                    step += QString("sort on column %1").arg(col);
                    hands::DoubleClickHeader(View(), col - 1);
                } else if (kind <= 4) {
                    lastRow = row;
                    lastCol = col;
                    ClickGrid(col, row);
                    const int p = RowPosition(row);
                    if (!OnCell(col, row)) break;
                    const QString shown = w.grdAcct.CellText(col, row);
                    if (w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
                        const QStringList items = hands::CellDropDownItems(View(), row - 1, col - 1);
                        if (!items.isEmpty()) {
                            const QString item = pick(items);
                            step += QString("pick '%1' in row %2 column %3 (answers %4 %5)")
                                        .arg(item)
                                        .arg(row)
                                        .arg(col)
                                        .arg(answers[0])
                                        .arg(answers[1]);
                            if (item != shown) {
                                if (Type(p) >= 4)
                                    AccountCell(p, col, item, items);
                                else
                                    expectedQuestions = FolderCell(p, col, item, items, answers);
                            }
                            hands::PickFromCellDropDown(View(), row - 1, col - 1, item);
                        }
                    } else if (Editable(p, col) && !w.grdAcct.Lock()) {
                        QString text;
                        if (col == 1)
                            text = pick(Type(p) >= 4 ? names : folderNames);
                        else if (col == 19 || col == 23)
                            text = pick(dates);
                        else if (col == 25)
                            text = pick(texts);
                        else
                            text = pick(numbers);
                        const Qt::Key end = random.bounded(2u) ? Qt::Key_Return : Qt::Key_Tab;
                        step += QString("type '%1' in row %2 column %3, then key %4")
                                    .arg(text)
                                    .arg(row)
                                    .arg(col)
                                    .arg(end);
                        if (text != shown.trimmed()) {
                            if (Type(p) >= 4)
                                AccountCell(p, col, text, {});
                            else if (col == 1)
                                RenameGroup(p, text);
                        }
                        hands::ReplaceInCell(View(), row - 1, col - 1, text, end);
                        // A name is often corrected at once in the same cell (the row stays,
                        // whether the tree still shows its account or not).
                        if (col == 1 && Type(p) >= 4 && random.bounded(3u) == 0) {
                            hands::Settle();
                            if (p > Count() || RowPosition(row) != p) break;
                            const QString again = pick(names);
                            step += QString(", corrected to '%1'").arg(again);
                            if (Norm(again) != Norm(w.grdAcct.CellText(1, row))) AccountCell(p, 1, again, {});
                            hands::ReplaceInCell(View(), row - 1, 0, again, Qt::Key_Return);
                        }
                    } else {
                        step += QString("click the locked cell row %1 column %2").arg(row).arg(col);
                    }
                } else if (kind == 5) {
                    step += QString("open and leave the list in row %1 column %2").arg(row).arg(col);
                    ClickGrid(col, row);
                    if (w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
                        hands::DoubleClickCell(View(), row - 1, col - 1);
                        if (auto* cb = qobject_cast<QComboBox*>(hands::CellEditor(View()))) {
                            cb->showPopup();
                            hands::Settle();
                            QTest::keyClick(cb->view(), Qt::Key_Escape);
                        }
                    }
                    ClickGrid(pick(VisibleCols()).toInt(), row);
                } else if (kind == 6) {
                    // Paste of a text copied elsewhere, or of another cell of the grid.
                    QString text;
                    const int from = 1 + int(random.bounded(quint32(rows)));
                    const int fromCol = pick(VisibleCols()).toInt();
                    if (random.bounded(2u)) {
                        text = pick(pastes);
                        desk::ClipboardSetText(text);
                        step += QString("paste '%1'").arg(text);
                    } else {
                        ClickGrid(fromCol, from);
                        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
                        text = w.grdAcct.CellText(fromCol, from);
                        step +=
                            QString("copy row %1 column %2 ('%3'), paste").arg(from).arg(fromCol).arg(text);
                    }
                    if (col == 19 || col == 23) break; // dates: only the typed ones above
                    step += QString(" in row %1 column %2 (answers %3 %4)")
                                .arg(row)
                                .arg(col)
                                .arg(answers[0])
                                .arg(answers[1]);
                    ClickGrid(col, row);
                    if (!OnCell(col, row)) break;
                    const int p = RowPosition(row);
                    const QString t = text.section('\n', 0, 0).section('\t', 0, 0).trimmed();
                    const bool root = w.tvwCOA->currentItem() == w.tvwCOA->Node(1);
                    if (!t.isEmpty() && !root && Editable(p, col)) {
                        const QStringList items = w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox
                                                      ? hands::CellDropDownItems(View(), row - 1, col - 1)
                                                      : QStringList();
                        QStringList trimmedItems;
                        for (const QString& item : items)
                            trimmedItems << item.trimmed();
                        if (Type(p) >= 4)
                            AccountCell(p, col, t, trimmedItems);
                        else
                            expectedQuestions = FolderCell(p, col, t, trimmedItems, answers);
                    }
                    step += QString(" [paste %1, node %2]")
                                .arg(w.mnuEditPaste->isEnabled())
                                .arg(w.tvwCOA->currentItem() ? w.tvwCOA->currentItem()->text(0) : "-");
                    QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
                } else if (kind == 7) {
                    QTreeWidgetItem* node = randomNode(3, 4);
                    if (!node) break;
                    const QString name = QString("Added %1").arg(++added);
                    step += QString("add '%1' at %2").arg(name, node->text(0));
                    const int at = int(mv::ChartTree::Tag(node));
                    hands::ClickTreeItem(w.tvwCOA, node);
                    AddAccount(at, name);
                    AddThroughBox(name);
                } else if (kind == 8) {
                    QTreeWidgetItem* node = randomNode(1, 4);
                    if (!node) break;
                    const int p = int(mv::ChartTree::Tag(node));
                    const QString name = pick(Type(p) >= 4 ? names : folderNames);
                    step += QString("rename %1 in the tree to '%2'").arg(node->text(0), name);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    node = w.tvwCOA->currentItem();
                    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
                    QLineEdit* editor = Editor();
                    ASSERT_NE(editor, nullptr) << step.toStdString();
                    // A label left as it was is no edit.
                    if (name != node->text(0)) {
                        if (Type(p) >= 4)
                            RenameAccount(No(p), name);
                        else
                            RenameGroup(p, name);
                    }
                    editor->setText(name);
                    QTest::keyClick(editor, Qt::Key_Return);
                    hands::Settle();
                    ElapseGridTimer(); // the grid shows the new name once its refill is due
                } else if (kind == 9) {
                    step += "F5";
                    hands::Press(&w, Qt::Key_F5);
                } else if (kind == 10) {
                    const QString view = random.bounded(2u) ? "Folders" : "Accounts";
                    step += "view properties by " + view;
                    QAction* item = hands::MenuAction(&w, "Options|View Properties By|" + view);
                    ASSERT_NE(item, nullptr);
                    if (item->isEnabled())
                        ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|" + view));
                } else if (kind == 11) {
                    step += "the account qualifier (Ctrl+Q)";
                    hands::Press(&w, Qt::Key_Q, Qt::ControlModifier);
                } else {
                    step += "the grid timer";
                    ElapseGridTimer();
                }
            } while (false);
            hands::Settle();
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) qWarning("%s", qPrintable(step));
            Compare(step);
            EXPECT_EQ(prompts.questions.size(), expectedQuestions)
                << step.toStdString() << "\n"
                << prompts.questions.join("\n---\n").toStdString();
            for (const QString& box : prompts.others)
                EXPECT_FALSE(box.startsWith("Error")) << step.toStdString() << ": " << box.toStdString();
            if (HasFailure())
                ADD_FAILURE() << "the walk failed at " << step.toStdString() << " (seed " << seed << ")";
        }
        mv::ResetChartQualifier();
    }
    mv::TaxCodeTable taxCodes;
    mv::FormatNameTable formatNames;
    // Names of accounts another copy renamed that this window may still show (until F5).
    std::map<int, QStringList> staleNames;
};

// The same chart window while another copy of the program (a second connection to the books)
// works between the user's steps: it changes balances and posts lines at any time, and re-sorts
// a category, adds an account at the top of a category or renames an account, after which the
// user presses F5. The user's steps: node clicks, header sorts, typing and picking in the grid
// (folder rows and their questions included), Paste, Add and rename in the tree, Delete (the
// other copy may post on the account while the question is up), F5 and the views. The model
// follows the rules: an edit lands on the account or folder its row shows, or on nothing; a
// starting balance is stored as typed unless the stored one is no longer the one shown; a
// delete is refused while the account has lines or balances, whenever they came.
class COATwoCopiesWalkTest : public COAWalkTest {
protected:
    void SetUp() override {
        COAWalkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        other = SecondConnection();
    }
    void TearDown() override {
        other.reset();
        COAWalkTest::TearDown();
    }

    // The booked lines and payees, as the walk compares them.
    std::map<int, QString> ReadBooked() {
        std::map<int, QString> out;
        QSqlQuery t = Conn().Run("SELECT Trans_No, Account_No, Amount FROM Transactions WHERE Entity_No=1");
        while (t.next())
            out[t.value(0).toInt()] = QString("%1 %2").arg(t.value(1).toInt()).arg(Norm(t.value(2)));
        QSqlQuery d = Conn().Run("SELECT Trans_No, Line_No, Account_No, Amount FROM Distributions WHERE Entity_No=1");
        while (d.next())
            out[d.value(0).toInt()] += QString(" | %1: %2 %3").arg(d.value(1).toInt()).arg(d.value(2).toInt()).arg(Norm(d.value(3)));
        return out;
    }
    std::map<int, QString> ReadPayees() {
        std::map<int, QString> out;
        QSqlQuery q = Conn().Run("SELECT * FROM Payee WHERE Entity_No=1");
        const QSqlRecord qColumns = q.record();
        while (q.next()) {
            QString row;
            for (int i = 0; i < qColumns.count(); ++i)
                row += qColumns.fieldName(i) + "=" + Norm(q.value(i)) + ";";
            out[q.value("Pay_No").toInt()] = row;
        }
        return out;
    }
    void CompareAll(const QString& step) {
        Compare(step);
        if (HasFailure()) return;
        EXPECT_EQ(ReadBooked(), booked) << step.toStdString();
        EXPECT_EQ(ReadPayees(), payees) << step.toStdString();
    }

    // ---- the other copy's work, on the books and on the model
    void OtherWritesAccountIndex() {
        other->Run("DELETE FROM AccountIdx WHERE Entity_No=1");
        for (const auto& [i, no] : model.accountIdx)
            other->Run(QString("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,%1,%2)").arg(no).arg(i));
    }
    void OtherChangesBalance(int a, double amount) {
        for (const auto& [account, v] : {std::pair{a, amount}, std::pair{0, -amount}}) {
            QString set;
            for (int m = 0; m <= 12; ++m)
                set += QString("%1Balance%2=Balance%2+%3").arg(m ? "," : "").arg(m).arg(v);
            other->Run(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=%2").arg(set).arg(account));
            AddMonths(account, "Balance", 0, v);
        }
    }
    // A payment from CASH (account 1) whose line goes to the account, booked in March.
    void OtherPosts(int a, double amount) {
        const int t = ++transNo;
        other->Run(QString("INSERT INTO Transactions (Entity_No,Trans_No,Yr,Mth,Amount,Account_No,Dis_No) "
                           "VALUES (1,%1,2026,3,%2,1,%1)").arg(t).arg(-amount));
        other->Run(QString("INSERT INTO Distributions (Entity_No,Dis_No,Yr,Trans_No,Line_No,Account_No,Amount) "
                           "VALUES (1,%1,2026,%1,1,%2,%3)").arg(t).arg(a).arg(amount));
        booked[t] = QString("1 %1 | 1: %2 %3").arg(NumText(-amount)).arg(a).arg(NumText(amount));
        for (const auto& [account, v] : {std::pair{a, amount}, std::pair{1, -amount}}) {
            QString set;
            for (int m = 3; m <= 12; ++m)
                set += QString("%1Balance%2=Balance%2+%3").arg(m > 3 ? "," : "").arg(m).arg(v);
            other->Run(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=%2").arg(set).arg(account));
            AddMonths(account, "Balance", 3, v);
        }
    }
    void OtherAddsPayee() {
        const int no = int(payees.size()) + 1;
        other->Run(QString("INSERT INTO Payee (Entity_No,Pay_No,Pay_Name) VALUES (1,%1,'Payee %1')").arg(no));
        QSqlQuery q = other->Run(QString("SELECT * FROM Payee WHERE Entity_No=1 AND Pay_No=%1").arg(no));
        const QSqlRecord qColumns = q.record();
        // The columns the insert left to the table's defaults are the defaults the walk expects.
        QString row;
        if (q.next())
            for (int i = 0; i < qColumns.count(); ++i) {
                const QString f = qColumns.fieldName(i);
                row += f + "=" + (f == "Pay_Name" ? QString("Payee %1").arg(no) : Norm(q.value(i))) + ";";
            }
        payees[no] = row;
    }
    // Chart rows i and i + 1 trade their entries (a re-sort of the category).
    void OtherSwapsRows(int i) {
        std::swap(model.chart[i], model.chart[i + 1]);
        model.chart[i]["Index_No"] = NumText(i);
        model.chart[i + 1]["Index_No"] = NumText(i + 1);
        for (int r : {i, i + 1})
            other->Run(QString("UPDATE COAIdx SET Account_Code=%1,Tax_Code=%2,Pass=%3,Group_No=%4 WHERE Entity_No=1 "
                               "AND Index_No=%5")
                           .arg(Code(r))
                           .arg(I(model.chart[r], "Tax_Code"))
                           .arg(I(model.chart[r], "Pass"))
                           .arg(No(r))
                           .arg(r));
    }
    // An account at the top of the category at chart row c.
    void OtherAddsAccount(int c) {
        int number = 1;
        while (model.accounts.count(number))
            ++number;
        const QString name = QString("OTHER %1").arg(++otherAdded);
        other->Run(QString("UPDATE COAIdx SET Index_No=Index_No+10000 WHERE Entity_No=1 AND Index_No>%1").arg(c));
        other->Run(QString("UPDATE COAIdx SET Index_No=Index_No-9999 WHERE Entity_No=1 AND Index_No>10000"));
        other->Run(QString("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                           "VALUES (1,%1,%2,%3,4,%4,%5)")
                       .arg(c + 1)
                       .arg(Code(c))
                       .arg(I(model.chart[c], "Tax_Code"))
                       .arg(I(model.chart[c], "Pass"))
                       .arg(number));
        other->Run(QString("UPDATE COAIdx SET Account_Code=%1 WHERE Entity_No=1 AND Index_No=0").arg(Count() + 1));
        other->Run(QString("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,%1,'%2',%3)")
                       .arg(number)
                       .arg(name)
                       .arg(Code(c)));
        other->Run(QString("INSERT INTO Balances (Entity_No,Account_No,Yr) VALUES (1,%1,2026)").arg(number));
        Fields acc = freshAccount;
        acc["Entity_No"] = NumText(1);
        acc["Account_No"] = NumText(number);
        acc["Account_Name"] = name;
        acc["Account_Code"] = NumText(Code(c));
        model.accounts[number] = acc;
        Fields bal = freshBalances;
        bal["Entity_No"] = NumText(1);
        bal["Account_No"] = NumText(number);
        model.balances[{number, 2026}] = bal;
        std::map<int, Fields> chart;
        for (auto& [i, f] : model.chart) {
            Fields g = f;
            if (i > c) g["Index_No"] = NumText(i + 1);
            chart[i > c ? i + 1 : i] = g;
        }
        chart[0]["Account_Code"] = NumText(Count() + 1);
        chart[c + 1] = {{"Entity_No", NumText(1)},       {"Index_No", NumText(c + 1)},
                        {"Account_Code", NumText(Code(c))}, {"Tax_Code", model.chart[c]["Tax_Code"]},
                        {"Group_Type", NumText(4)},      {"Pass", model.chart[c]["Pass"]},
                        {"Group_No", NumText(number)}};
        model.chart = chart;
        ReindexAccounts();
        OtherWritesAccountIndex();
    }
    void OtherRenames(int account) {
        const QString name = QString("RENAMED %1").arg(++otherAdded);
        other->Run(QString("UPDATE Accounts SET Account_Name='%1' WHERE Entity_No=1 AND Account_No=%2").arg(name).arg(account));
        model.accounts[account]["Account_Name"] = name;
        ReindexAccounts();
        OtherWritesAccountIndex();
    }

    // The model position of the entry a grid row shows: its account number, or its folder name.
    int ShownPosition(int row) {
        const QString number = edit->grdAcct.CellText(2, row).trimmed();
        const QString name = Norm(edit->grdAcct.CellText(1, row));
        for (int p = 1; p <= Count(); ++p) {
            if (Type(p) >= 4 && !number.isEmpty() && QString::number(No(p)) == number) return p;
            if (Type(p) < 4 && number.isEmpty() && model.groups[No(p)]["Group_Name"] == name) return p;
        }
        return 0;
    }
    bool HoldsAnything(int a) {
        for (const auto& [k, f] : model.balances)
            if (k.first == a)
                for (int m = 0; m <= 12; ++m)
                    if (D(f, "Balance" + QString::number(m)) != 0) return true;
        for (const auto& [t, line] : booked)
            if (line.contains(QString(" | 1: %1 ").arg(a))) return true;
        return false;
    }
    // An account deleted: its marked name, the detail cleared, its rows in the chart and the
    // account index gone, its payment cleared.
    void DeleteAccount(int p) {
        const int a = No(p);
        Fields& acc = model.accounts[a];
        acc["Account_Name"] = "~Del~" + acc["Account_Name"] + "(" + QString::number(a) + ")";
        // The account's record is written whole: its currency and the class of its code too.
        acc["Amt_Currency"] = "$";
        acc["Account_Class"] = NumText(mv::ClassofCode(Code(p)));
        if (!mv::IsIncExpCode(Code(p))) {
            acc["Format_Type"] = NumText(0);
            acc["Account_Desc"] = "";
            acc["Last_Check_No"] = NumText(0);
            for (const char* date : {"Date_Acquired", "Date_Sold", "Evaluation_Date"})
                acc[date] = kNoDate;
        }
        if (model.balances.count({a, 2026})) Bal(a)["Payment"] = NumText(0);
        std::map<int, Fields> chart;
        for (auto& [i, f] : model.chart) {
            if (i == p) continue;
            Fields g = f;
            if (i > p) g["Index_No"] = NumText(i - 1);
            chart[i > p ? i - 1 : i] = g;
        }
        chart[0]["Account_Code"] = NumText(Count() - 1);
        model.chart = chart;
        ReindexAccounts();
    }

    void TwoCopiesWalk(quint32 seed, int steps) {
        SeedSorted();
        Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
        Exec("INSERT INTO Balances (Entity_No,Account_No,Yr,Payment,Balance0) VALUES (1,0,2026,0,0)");
        Exec("INSERT INTO Balances (Entity_No,Account_No,Yr,Payment,Balance0) VALUES (1,-1,2026,0,0)");
        // Two holdings begin the year with their position in their Accounts row only, as every
        // holding does on the first day of a year: the year's row comes with the first value typed.
        for (const auto& [account, position] :
             {std::pair{3, "Qty=10,Cost_Basis=1000,Tax_Basis=900,Price=100"},
              std::pair{4, "Qty=4,Cost_Basis=40.5,Tax_Basis=40.5,Price=10.125"}}) {
            Exec(QString("DELETE FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=%1").arg(account));
            Exec(QString("UPDATE Accounts SET %1,Evaluation_Date='2025-12-31' WHERE Entity_No=1 AND Account_No=%2")
                     .arg(position)
                     .arg(account));
        }
        model = Read();
        booked.clear();
        payees.clear();
        transNo = otherAdded = 0;
        freshAccount = FreshAccountRow();
        freshBalances = FreshBalancesRow();
        WalkPrompter prompts;
        auto& w = OpenEdit();
        hands::Show(&w);
        ASSERT_TRUE(hands::ClickMenu(&w, "Options|Show Columns|Show All"));
        taxCodes = w.TaxCodes;
        formatNames = w.FormatNames;
        QRandomGenerator random(seed);
        // The holdings' own cells are drawn from a generator of their own, so each seed's other
        // steps stay as they were.
        QRandomGenerator holdings(seed ^ 0x5eedu);
        auto pick = [&random](const QStringList& items) { return items.at(int(random.bounded(quint32(items.size())))); };
        auto chance = [&random](quint32 n) { return random.bounded(n) == 0; };
        const QStringList names = {"Alpha", "Bravo/JOINT", "House Fund", "cash", "Visa"};
        // Folder names stay unique (a row is found by what it shows).
        const QStringList folderNames = {"Cash Box ", "Holdings ", "Misc "};
        const QStringList numbers = {"12.34", "-5", "0", "1000", "250.50"};
        auto accountsWhere = [&](const std::function<bool(int)>& fit) {
            std::vector<int> out;
            for (int p = 1; p <= Count(); ++p)
                if (Type(p) >= 4 && fit(p)) out.push_back(p);
            return out;
        };
        auto onePosition = [&](const std::vector<int>& from) {
            return from.empty() ? 0 : from[random.bounded(quint32(from.size()))];
        };
        int added = 0;
        for (int i = 1; i <= steps && !HasFailure(); ++i) {
            prompts.questions.clear();
            prompts.others.clear();
            prompts.onQuestion = nullptr;
            if (QApplication::activeWindow() != &w) hands::Show(&w);
            QString step = QString("seed %1 step %2: ").arg(seed).arg(i);
            // The other copy first, now and then.
            bool reload = false;
            if (chance(2)) {
                const int what = int(random.bounded(8u));
                if (what == 0) {
                    const int p = onePosition(accountsWhere([&](int q) { return !mv::IsIncExpCode(Code(q)); }));
                    const double amount = pick({"100", "-2.5", "10000"}).toDouble();
                    step += QString("[other: balance of %1 by %2] ").arg(No(p)).arg(amount);
                    OtherChangesBalance(No(p), amount);
                } else if (what == 1) {
                    const int p = onePosition(accountsWhere([&](int q) { return No(q) != 1; }));
                    step += QString("[other: posts 12.50 to %1] ").arg(No(p));
                    OtherPosts(No(p), 12.5);
                } else if (what == 2) {
                    step += "[other: adds a payee] ";
                    OtherAddsPayee();
                } else if (what == 3) {
                    const int p = onePosition(accountsWhere([&](int q) { return q < Count() && Type(q + 1) >= 4; }));
                    if (p > 0) {
                        step += QString("[other: swaps rows %1 and %2, F5] ").arg(p).arg(p + 1);
                        OtherSwapsRows(p);
                        reload = true;
                    }
                } else if (what == 4) {
                    std::vector<int> categories;
                    for (int p = 1; p <= Count(); ++p)
                        if (Type(p) == 3) categories.push_back(p);
                    const int c = onePosition(categories);
                    step += QString("[other: adds an account atop row %1, F5] ").arg(c);
                    OtherAddsAccount(c);
                    reload = true;
                } else if (what == 5) {
                    // Renamed, and this window reloads now or only when it next notices.
                    const int p = onePosition(accountsWhere([](int) { return true; }));
                    reload = chance(2);
                    step += QString("[other: renames %1%2] ").arg(No(p)).arg(reload ? ", F5" : "");
                    staleNames[No(p)] << model.accounts[No(p)]["Account_Name"];
                    OtherRenames(No(p));
                } else if (what == 6) {
                    const int p = onePosition(accountsWhere([&](int q) { return !mv::IsIncExpCode(Code(q)); }));
                    const QString desc = QString("their note %1").arg(i);
                    step += QString("[other: describes %1] ").arg(No(p));
                    other->Run(QString("UPDATE Accounts SET Account_Desc='%1' WHERE Entity_No=1 AND Account_No=%2")
                                   .arg(desc)
                                   .arg(No(p)));
                    model.accounts[No(p)]["Account_Desc"] = desc;
                } else {
                    const int p = onePosition(accountsWhere([](int) { return true; }));
                    const QString code = NumText(I(model.chart[p], "Tax_Code") == 0 ? 1 : 0);
                    step += QString("[other: tax code of row %1] ").arg(p);
                    other->Run(QString("UPDATE COAIdx SET Tax_Code=%1 WHERE Entity_No=1 AND Index_No=%2")
                                   .arg(code.toDouble())
                                   .arg(p));
                    model.chart[p]["Tax_Code"] = code;
                    // ...and the format of its category, by one: the accounts added under it
                    // from now on take the format as stored, whatever this window read.
                    int category = p;
                    while (category > 0 && Type(category) != 3)
                        --category;
                    if (category > 0 && !mv::IsIncExpCode(Code(category))) {
                        const int format = I(model.groups[No(category)], "Format_Type") == 8 ? 7 : 8;
                        step += QString("[other: format of category %1] ").arg(No(category));
                        other->Run(QString("UPDATE COA SET Format_Type=%1 WHERE Entity_No=1 AND Group_No=%2")
                                       .arg(format)
                                       .arg(No(category)));
                        model.groups[No(category)]["Format_Type"] = NumText(format);
                    }
                }
                if (reload) {
                    hands::Press(&w, Qt::Key_F5);
                    hands::Settle();
                    staleNames.clear();
                    CompareAll(step);
                    if (HasFailure()) {
                        ADD_FAILURE() << "the walk failed at " << step.toStdString() << " (seed " << seed << ")";
                        break;
                    }
                }
            }
            const std::array<int, 2> answers = {int(pick({"6", "7", "2"}).toInt()), int(pick({"6", "7", "2"}).toInt())};
            prompts.answers = {answers[0], answers[1]};
            int expectedQuestions = 0;
            bool expectBox = false; // a refusal that must say why
            const int kind = int(random.bounded(12u));
            const int rows = w.FilledRows();
            do {
                if (kind == 0 || rows == 0) {
                    const int n = 1 + int(random.bounded(quint32(w.tvwCOA->NodeCount())));
                    QTreeWidgetItem* node = w.tvwCOA->Node(n);
                    step += "click node " + node->text(0);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    ElapseGridTimer();
                } else if (kind == 1) {
                    const int col = pick({"1", "2", "3", "5"}).toInt();
                    step += QString("sort on column %1").arg(col);
                    hands::DoubleClickHeader(View(), col - 1);
                } else if (kind <= 5) {
                    // Typing, picking or pasting in a cell of the row the user looks at.
                    const int row = 1 + int(random.bounded(quint32(rows)));
                    int col = pick({"1", "3", "5", "6", "8", "13", "14", "25"}).toInt();
                    // On a holding, every other time one of its position cells.
                    const QString number = w.grdAcct.CellText(2, row).trimmed();
                    if ((number == "3" || number == "4") && holdings.bounded(2u) == 0) {
                        static const int cells[] = {3, 15, 18, 20, 21, 22};
                        col = cells[holdings.bounded(6u)];
                    }
                    ClickGrid(col, row);
                    if (!OnCell(col, row)) break;
                    const int p = ShownPosition(row);
                    ASSERT_GT(p, 0) << step.toStdString() << " row " << row << " shows no entry of the chart";
                    const QString shown = w.grdAcct.CellText(col, row);
                    if (w.grdAcct.CellTypeAt(col, row) == vb::CellTypeComboBox) {
                        const QStringList items = hands::CellDropDownItems(View(), row - 1, col - 1);
                        if (items.isEmpty()) break;
                        const QString item = pick(items);
                        step += QString("pick '%1' in row %2 column %3 (answers %4 %5)")
                                    .arg(item).arg(row).arg(col).arg(answers[0]).arg(answers[1]);
                        if (item != shown) {
                            if (Type(p) >= 4 && col == 6 &&
                                mv::TaxCodefromDesc(shown.trimmed(), taxCodes) != I(model.chart[p], "Tax_Code"))
                                // The tax code shown is no longer the one stored: refused.
                                expectBox = true;
                            else if (Type(p) >= 4)
                                AccountCell(p, col, item, items);
                            else if (col == 5 && !mv::IsIncExpCode(Code(p)) && items.contains(item) &&
                                     mv::FormatfromText(shown.trimmed(), formatNames) !=
                                         I(model.groups[No(p)], "Format_Type")) {
                                // The category's format shown is no longer the one stored:
                                // asked, then refused (unless the question is cancelled).
                                expectedQuestions = 1;
                                expectBox = answers[0] != vb::vbCancel;
                            } else
                                expectedQuestions = FolderCell(p, col, item, items, answers);
                        }
                        hands::PickFromCellDropDown(View(), row - 1, col - 1, item);
                    } else if (Editable(p, col) && !w.grdAcct.Lock()) {
                        const QString text = col == 1 ? (Type(p) >= 4 ? pick(names) : pick(folderNames) + QString::number(i))
                                                      : (col == 25 ? QString("note") : pick(numbers));
                        const bool paste = kind == 5;
                        step += QString("%1 '%2' in row %3 column %4").arg(paste ? "paste" : "type", text).arg(row).arg(col);
                        // Paste takes nothing while the root is the selected node.
                        const bool root = w.tvwCOA->currentItem() == w.tvwCOA->Node(1);
                        if (text != shown.trimmed() && !(paste && root)) {
                            double typed = 0, before = 0;
                            if (col == 3 && Type(p) >= 4 && Number(text, typed) && Number(shown, before) &&
                                std::round(before * 100) !=
                                    std::round(mv::ACTBalanceSign(Code(p)) *
                                               (HasYear(No(p)) ? D(Bal(No(p)), "Balance0") : 0) * 100)) {
                                // The stored starting balance is no longer the one shown.
                                expectBox = std::round(typed * 100) != std::round(before * 100);
                            } else if (Type(p) >= 4 && col == 25 &&
                                       Norm(shown.trimmed()) != model.accounts[No(p)]["Account_Desc"]) {
                                // The description shown is no longer the one stored: refused.
                                expectBox = true;
                            } else if (Type(p) >= 4) {
                                AccountCell(p, col, text, {});
                            } else if (col == 1) {
                                RenameGroup(p, text);
                            }
                        }
                        if (paste) {
                            desk::ClipboardSetText(text);
                            QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
                        } else {
                            hands::ReplaceInCell(View(), row - 1, col - 1, text, Qt::Key_Return);
                        }
                    } else {
                        step += QString("click the locked cell row %1 column %2").arg(row).arg(col);
                    }
                } else if (kind == 6) {
                    std::vector<int> places;
                    for (int p = 1; p <= Count(); ++p)
                        if (Type(p) >= 3) places.push_back(p);
                    const int p = onePosition(places);
                    QTreeWidgetItem* node = nullptr;
                    for (int n = 1; n <= w.tvwCOA->NodeCount(); ++n)
                        if (mv::ChartTree::Tag(w.tvwCOA->Node(n)) == p) node = w.tvwCOA->Node(n);
                    if (!node) break;
                    const QString name = QString("Added %1").arg(++added);
                    // Now and then the other copy renames an account while the name box is up.
                    const int renamed = !chance(3) ? No(onePosition(accountsWhere([](int) { return true; }))) : 0;
                    step += QString("add '%1' at %2").arg(name, node->text(0));
                    if (renamed) step += QString(" [other: renames %1 meanwhile]").arg(renamed);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    acts.Then([&](mv::frmActBox* box) {
                        if (renamed) {
                            staleNames[renamed] << model.accounts[renamed]["Account_Name"];
                            OtherRenames(renamed);
                        }
                        box->cboActBox->setEditText(name);
                        QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
                    });
                    edit->mnuAdd->trigger();
                    AddAccount(p, name);
                } else if (kind == 7) {
                    const int p = onePosition(accountsWhere([](int) { return true; }));
                    QTreeWidgetItem* node = w.tvwCOA->NodeByKey(mv::AccountNodeKey(model.accounts[No(p)]["Account_Name"]));
                    if (!node) break;
                    const QString name = pick(names);
                    step += QString("rename %1 in the tree to '%2'").arg(node->text(0), name);
                    const QString key = mv::ChartTree::Key(node);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    // A click on a chart another copy changed loads it again: the node is the
                    // one of the same key in the new tree.
                    node = w.tvwCOA->currentItem();
                    if (!node || mv::ChartTree::Key(node) != key) break;
                    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
                    QLineEdit* editor = Editor();
                    ASSERT_NE(editor, nullptr) << step.toStdString();
                    if (name != node->text(0)) RenameAccount(No(p), name);
                    editor->setText(name);
                    QTest::keyClick(editor, Qt::Key_Return);
                    hands::Settle();
                    ElapseGridTimer();
                } else if (kind == 8) {
                    // Delete, mostly of an account that holds nothing yet.
                    const std::vector<int> empty = accountsWhere([&](int q) { return !HoldsAnything(No(q)); });
                    const int p = chance(3) || empty.empty() ? onePosition(accountsWhere([](int) { return true; }))
                                                            : onePosition(empty);
                    const int a = No(p);
                    QTreeWidgetItem* node = w.tvwCOA->NodeByKey(mv::AccountNodeKey(model.accounts[a]["Account_Name"]));
                    if (!node) break;
                    const QString key = mv::ChartTree::Key(node), shownName = node->text(0);
                    hands::ClickTreeItem(w.tvwCOA, node);
                    if (!w.tvwCOA->currentItem() || mv::ChartTree::Key(w.tvwCOA->currentItem()) != key) break;
                    const bool postDuring = chance(2);
                    step += QString("delete %1 (answer %2%3)").arg(shownName).arg(answers[0]).arg(postDuring ? ", the other posts on it meanwhile" : "");
                    if (HoldsAnything(a)) {
                        expectBox = true;
                    } else {
                        expectedQuestions = 1;
                        prompts.answers = {answers[0]};
                        if (postDuring)
                            prompts.onQuestion = [this, a](const QString& q) {
                                if (q.startsWith("Delete account:")) OtherPosts(a, 12.5);
                            };
                        if (postDuring && answers[0] == vb::vbYes)
                            expectBox = true;
                        else if (answers[0] == vb::vbYes)
                            DeleteAccount(p);
                    }
                    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Delete"));
                } else if (kind == 9) {
                    step += "F5";
                    hands::Press(&w, Qt::Key_F5);
                    staleNames.clear();
                } else if (kind == 11) {
                    // Esc on a cell of a row just entered: an undo of nothing writes nothing,
                    // whatever the other copy stored meanwhile.
                    const int row = 1 + int(random.bounded(quint32(rows)));
                    const int col = pick({"1", "6", "8", "13", "14", "25"}).toInt();
                    if (row == w.grdAcct.ActiveRow()) break;
                    ClickGrid(col, row);
                    if (!OnCell(col, row)) break;
                    step += QString("Esc on row %1 column %2").arg(row).arg(col);
                    QTest::keyClick(View(), Qt::Key_Escape);
                } else {
                    const QString view = chance(2) ? "Folders" : "Accounts";
                    step += "view properties by " + view;
                    QAction* item = hands::MenuAction(&w, "Options|View Properties By|" + view);
                    ASSERT_NE(item, nullptr);
                    if (item->isEnabled()) ASSERT_TRUE(hands::ClickMenu(&w, "Options|View Properties By|" + view));
                }
            } while (false);
            hands::Settle();
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) qWarning("%s", qPrintable(step));
            CompareAll(step);
            EXPECT_EQ(prompts.questions.size(), expectedQuestions)
                << step.toStdString() << "\n" << prompts.questions.join("\n---\n").toStdString();
            if (expectBox) EXPECT_FALSE(prompts.others.isEmpty()) << step.toStdString() << ": a refusal says why";
            for (const QString& box : prompts.others)
                EXPECT_FALSE(box.startsWith("Error")) << step.toStdString() << ": " << box.toStdString();
            if (HasFailure()) ADD_FAILURE() << "the walk failed at " << step.toStdString() << " (seed " << seed << ")";
        }
    }

    std::unique_ptr<db::Connection> other;
    std::map<int, QString> booked, payees;
    int transNo = 0, otherAdded = 0;
};

} // namespace

// A few seeds here; MARAVEL_WALK_SEED=n runs the walk once more with that seed, and
// MARAVEL_WALK_SEEDS=n with n seeds from 1.
TEST_P(COAWalkTest, AWalkOfUserStepsWritesWhatEachStepMust) {
    auto clear = [this] {
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances", "Entity"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
    };
    const QList<quint32> seeds = testsupport::WalkSeeds({57u, 2026u});
    for (quint32 seed : seeds) {
        SCOPED_TRACE(seed);
        Walk(seed, 150);
        if (HasFailure()) return;
        clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, COAWalkTest, ::testing::Values(db::Engine::SQLite),
                         ::testsupport::EngineParamName);

// Seeds as above (MARAVEL_WALK_SEED, MARAVEL_WALK_SEEDS), on both engines.
TEST_P(COATwoCopiesWalkTest, AnotherCopysWorkBetweenTheStepsNeverSendsAnEditToAnotherAccount) {
    auto clear = [this] {
        edit.reset();
        for (const char* table : {"COAIdx", "COA", "Accounts", "AccountIdx", "Balances", "Entity", "Transactions",
                                  "Distributions", "Payee"})
            Exec(QString("DELETE FROM %1").arg(table));
        mv::CurCOAIdx = mv::COAIdxArrays{};
        mv::ActIdxList.clear();
        staleNames.clear();
    };
    // The server's walk takes one short seed (it reaches an add placed while the other copy
    // renames): each of its steps compares every table over the network, and a small machine
    // runs it for minutes at full length. Seeds 73 and 12 both reach that add on SQLite.
    QList<quint32> seeds = {12u};
    int steps = 40;
    if (GetParam() == db::Engine::SQLite) {
        seeds = {73u, 12u};
        steps = 120;
    }
    seeds = testsupport::WalkSeeds(seeds);
    for (quint32 seed : seeds) {
        SCOPED_TRACE(seed);
        TwoCopiesWalk(seed, steps);
        if (HasFailure()) return;
        clear();
    }
}

MARAVEL_DB_ENGINES(COATwoCopiesWalkTest);
