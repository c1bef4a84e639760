#include "engine/posting/row_additions.h"

#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/unused_account.h"
#include "data/core/row_image.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/security_positions.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/frmAlertB3.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <utility>
#include <vector>

namespace mv {

namespace {
QString g_newActName;
int g_newActState = 0;
long g_newActNo = 0;

QString RowCode(int row) {
    return GetTrnCell(ColRawCode, row).trimmed();
}

QString RightTrimmed(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void PermissionMessage(const QString& what) {
    vb::MsgBox(QStringLiteral("Permission does not allow this user to add new ") + what + QStringLiteral(".") + kCrLf +
               kCrLf + QStringLiteral("Request user profile for this user to be changed by Administrator."));
}

// The account now current goes into the row.
bool PutCurrentAccount(int row) {
    if (CurAct.Account_No <= 0) return false;
    int flag = 0;
    AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
    SetPostCheck(row);
    return true;
}

} // namespace

RowAdditionHooksSet& RowAdditionHooks() {
    static RowAdditionHooksSet hooks;
    return hooks;
}

QString& NewActName() {
    return g_newActName;
}

int& NewActState() {
    return g_newActState;
}

long& NewActNo() {
    return g_newActNo;
}

bool IsAcquisitionRow(int row) {
    const QString code = RowCode(row);
    return code == QLatin1String("by") || code == QLatin1String("ss") || code == QLatin1String("li");
}

int DefaultClassOfRow(int row) {
    static const QStringList asset = {"by", "li", "sl", "lo", "ss", "cs", "rc"};
    static const QStringList income = {"in", "dv", "dp", "wd", "ai", "pa", "sa"};
    const QString code = RowCode(row);
    if (asset.contains(code)) return 1;
    if (income.contains(code)) return 4;
    vb::MsgBox(QStringLiteral("Undefine Transaction code: ") + code + kCrLf);
    return 5;
}

long NewAccountCode(int accountClass, long givenCode) {
    if (accountClass == -1) return givenCode;
    if (accountClass == 2) return 13599;
    const int c = accountClass > 2 ? accountClass - 1 : accountClass;
    return 2701 + 10000L * c;
}

// The lot accounts a Post run made for review rows on its own (the row, the account), and the row
// being given one now. An account the user asked for (answered "Add new account?", typed into
// the grid) is never noted: it stays whatever becomes of its row.
static std::vector<std::pair<int, qint32>>& MadeAccounts() {
    static std::vector<std::pair<int, qint32>> made;
    return made;
}
static int g_rowOfNewAccount = 0;
static bool g_runNotesAccounts = false; // a Post run is on
static bool g_madeUnasked = false;      // the account is made by the options, with no question

bool AddAccountAtPosition(const QString& name, int& accountClass, int& position, long code, int formatType) {
    if (const auto& changed = PostingHooks().actListChanged) changed();
    if (position == 0) {
        vb::MsgBox(QStringLiteral("ISUBA =0, invalid"));
        return true;
    }
    // After the question: the name's place in the index, and whether another copy added the
    // name meanwhile, are decided from the index as stored now, inside the unit that writes.
    db::Connection& conn = SQLConn();
    const bool own = !conn.InEnclosingTrans();
    if (own) conn.BeginEnclosingTrans();
    qint32 number = 0, heldBy = 0;
    try {
        LockRows(QStringLiteral("AccountIdx"), {{QStringLiteral("Entity_No"), qlonglong(CurEntityNo)},
                                                {QStringLiteral("Index_No"), 0}});
        const NamedActIdx index = ACTIDXSQLReadNamed();
        position = ACTIDXPlaceOfName(index, name, 0, heldBy);
        if (heldBy == 0) {
            CurAct = AccountRec{};
            CurAct.Account_Name = name.leftJustified(255, QLatin1Char(' '), true);
            CurAct.Account_Desc = QString(19, QLatin1Char(' '));
            CurAct.Format_Type = qint16(accountClass == -1 ? formatType : 1);
            CurAct.Account_Code = qint32(NewAccountCode(accountClass, code));
            FirstFreeActNo(number); // the lowest number the index leaves free, as the chart window does
            if (!ACTFileAddNew(number) || number <= 0 || ACTIDXAdd(position, number) != IndexResult::Changed) {
                if (own) conn.RollbackEnclosingTrans();
                LoadActIdx();
                position = 1;
                return false;
            }
            CurAct.Account_No = number;
        }
        if (own) conn.CommitEnclosingTrans();
    } catch (...) {
        if (own && conn.InEnclosingTrans()) conn.RollbackEnclosingTrans();
        throw;
    }
    // Noted as soon as it is in the books: a step below that fails still leaves it to be taken out.
    // One made inside a unit goes with that unit, whole or not at all.
    if (own && heldBy == 0 && g_rowOfNewAccount > 0 && g_runNotesAccounts && g_madeUnasked)
        MadeAccounts().emplace_back(g_rowOfNewAccount, number);
    // The list follows the books, other copies' changes included.
    LoadActIdx();
    if (const auto& changed = PostingHooks().actListChanged) changed();
    if (heldBy != 0) {
        // Another copy added the name meanwhile: the row takes that account, never a twin.
        CurAct = AccountRec{};
        CurAct.Account_No = heldBy;
        CurAct.BalanceKind = 0;
        ACTFileRead();
        return CurAct.Account_No == heldBy;
    }
    auto& cache = ActCodeCache();
    if (cache.size() <= size_t(number)) cache.resize(size_t(number) + 1, kUnknownActCode);
    cache[size_t(number)] = -CurAct.Account_Code;
    accountClass = -32767;
    // The list's count is the index's count row, as the chart placing compares it.
    qint32 countBefore = ActIdxList.empty() ? 0 : ActIdxList[0] - 1;
    PlaceNewAccounts(countBefore);
    return true;
}

bool PromptAddAccount(const QString& name, int position, int row) {
    struct RowOfNewAccount {
        explicit RowOfNewAccount(int row) { g_rowOfNewAccount = row; }
        ~RowOfNewAccount() { g_rowOfNewAccount = 0; }
    } rowOfNewAccount(row);
    const auto& h = RowAdditionHooks();
    if (h.canAddAccounts && !h.canAddAccounts()) {
        PermissionMessage(QStringLiteral("accounts"));
        return false;
    }
    const auto& p = PostingHooks();
    const int option = p.addSectoCOA ? p.addSectoCOA() : 1;
    if (IsAcquisitionRow(row) && (option == 2 || option == 3)) {
        int accountClass = 0;
        long code = 0;
        int format = 1;
        const long category = h.addSectoCOAActCode ? h.addSectoCOAActCode() : 0;
        if (option == 3 && category > 0) {
            accountClass = -1;
            code = category;
            format = h.addSectoCOAFormat ? h.addSectoCOAFormat() : 0;
            if (format == 0) format = 7;
        }
        struct Unasked {
            Unasked() { g_madeUnasked = true; }
            ~Unasked() { g_madeUnasked = false; }
        } unasked;
        if (AddAccountAtPosition(name, accountClass, position, code, format)) return PutCurrentAccount(row);
        return false;
    }
    if (option != 1 && option != 2 && option != 3) {
        vb::MsgBox(QStringLiteral("Invalid Add Sec to COA option") + QStringLiteral("Assume Prompt to Add"));
    }
    // The question's label shows its text as it is (no access keys there): "AT&T" keeps one "&".
    const QString shown = RightTrimmed(name);
    const int answer = ShowAlertB3(QStringLiteral("Account:") + kCrLf + QString(5, QLatin1Char(' ')) + shown + kCrLf +
                                       QStringLiteral("not found.") + kCrLf + kCrLf + QStringLiteral("Add new account?"),
                                   QStringLiteral("&Chart of Accounts"));
    if (answer == 1) {
        const int choice = h.selectClassBox ? h.selectClassBox(DefaultClassOfRow(row)) : 0;
        if (choice <= 0) return false;
        int accountClass = choice - 1;
        if (AddAccountAtPosition(name, accountClass, position, 0, 1)) return PutCurrentAccount(row);
        return false;
    }
    if (answer == 3) {
        const qint32 before = CurAct.Account_No;
        g_newActName = RightTrimmed(name);
        g_newActState = 1;
        if (h.showChartOfAccounts) h.showChartOfAccounts();
        bool put = false;
        if (g_newActState == 2) {
            if (g_newActNo <= 0) {
                vb::MsgBox(QStringLiteral("Account added but no account number ") + vb::Str(static_cast<long long>(g_newActNo)),
                           vb::vbOKOnly, QStringLiteral("BC27450"));
            } else {
                const int pos = h.actPosInIdx ? h.actPosInIdx(g_newActNo) : 0;
                if (pos > 0) {
                    CurAct.Account_No = qint32(g_newActNo);
                    CurAct.Account_Name = ACTNameOf(CurAct.Account_No);
                } else {
                    CurAct.Account_No = before;
                }
                put = PutCurrentAccount(row);
            }
        }
        g_newActState = 0;
        g_newActNo = 0;
        g_newActName.clear();
        return put;
    }
    CurAct.Account_Name = QString(255, QLatin1Char(' '));
    return false;
}

bool AddNewAccount(const QString& name, int position, int row) {
    return PromptAddAccount(name, position, row);
}

void ForgetMadeAccounts() {
    MadeAccounts().clear();
    g_runNotesAccounts = true;
}

void RemoveAccountsOfRowsNotBooked() {
    g_runNotesAccounts = false;
    std::vector<std::pair<int, qint32>> made;
    made.swap(MadeAccounts());
    bool removed = false;
    for (const auto& [row, account] : made) {
        if (IsRowPosted(row) || !ACTSQLRemoveUnused(account)) continue;
        removed = true;
        // The row names the account again as one to make, as it did before the Post.
        if (GetTrnCell(ColActNo, row).trimmed() == QString::number(account))
            SetRowAccount(row, GetTrnCell(ColAccount, row), 0);
    }
    if (!removed) return;
    LoadActIdx();
    if (const auto& changed = PostingHooks().actListChanged) changed();
}

void ResetRowAdditions() {
    MadeAccounts().clear();
    g_runNotesAccounts = g_madeUnasked = false;
    RowAdditionHooks() = RowAdditionHooksSet{};
    g_newActName.clear();
    g_newActState = 0;
    g_newActNo = 0;
}

} // namespace mv
