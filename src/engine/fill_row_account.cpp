/*
 * Gives a review row that names an account, but has no account number yet, the account of that
 * name. FillRowAccount filters the row, looks the name up by binary search in ActIdxList, and
 * either assigns the match or hands the negated insert position to the installed prompt or,
 * without one, to the option-driven fallback. AddAccountAtPosition fills the shared CurAct record,
 * creates the account and only then inserts its number into the index, so the position must come
 * from a search of the index as it still stands.
 */
#include "engine/fill_row_account.h"

#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
#include "data/accounts/account_list_state.h"
#include "data/transactions/record_wrappers.h"
#include "engine/engine_hooks.h"
#include "engine/post_checks.h"
#include "engine/posting_hooks.h"
#include "engine/security_positions.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/alerts.h"

namespace mv {

namespace {

// Empty until SetAddAccountPrompt stores a function, which is what FillRowAccount tests; storing
// an empty one brings the fallback back.
AddAccountPrompt& Prompt() {
    static AddAccountPrompt prompt;
    return prompt;
}

bool IsAcquisitionCode(const QString& code) {
    return code == QLatin1String("by") || code == QLatin1String("ss") || code == QLatin1String("li");
}

// Gives 0 when no option hook is installed, the same as an option set to 0, so callers then use
// their defaults.
int OptionNumber(const char* name) {
    const auto& number = TrnEngineHooks().optionNumber;
    return number ? number(QString::fromLatin1(name)) : 0;
}

// Class 0 and any unlisted class end at 2701. Class -1 does not get here from
// AddAccountAtPosition, which takes the caller's code for it.
qint32 CodeOfClass(int accountClass) {
    switch (accountClass) {
    case 1:
        return 12701;
    case 2:
        return 13599;
    case 3:
        return 22701;
    case 4:
        return 32701;
    default:
        return 2701;
    }
}

// Without the window's prompt: the automatic additions of purchase rows, else the message.
void AddAccountWithoutPrompt(const QString& name, qint32 position, int row) {
    // Option 3 with a positive AddSectoCOAActCode creates the account with that code and the
    // configured format, or 7 if that is 0. Option 2, or option 3 without such a code, keeps class
    // 0: code 2701, format 1.
    const int option = PostingHooks().addSectoCOA ? PostingHooks().addSectoCOA() : 0;
    if (IsAcquisitionCode(GetTrnCell(ColRawCode, row)) && (option == 2 || option == 3)) {
        int accountClass = 0;
        qint32 code = 0;
        qint16 formatType = 1;
        const long category = option == 3 ? OptionNumber("AddSectoCOAActCode") : 0;
        if (category > 0) {
            accountClass = -1;
            code = static_cast<qint32>(category);
            formatType = static_cast<qint16>(OptionNumber("AddSectoCOAFormat"));
            if (formatType == 0) formatType = 7;
        }
        const qint32 number = AddAccountAtPosition(name, accountClass, position, code, formatType);
        int flag = 0;
        if (number > 0) AssignRowAccount(row, number, name.trimmed(), flag);
        return;
    }
    // Nobody can be asked: say so, so the row is not left out of the posting unnoticed.
    QString shown = name;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    vb::MsgBox(QStringLiteral("Account:\r\n     ") + vb::RTrim(shown) + QStringLiteral("\r\nnot found."),
               vb::vbOKOnly | vb::vbExclamation);
}

} // namespace

void SetAddAccountPrompt(AddAccountPrompt prompt) {
    Prompt() = std::move(prompt);
}

// Needs the entries from slot 1 on sorted by trimmed upper-case name; slot 0 holds their count.
// Looking for D in A, C, E tries 2, then 3, and ends with lo at 3, giving -3. As lo starts at 1,
// the result is never 0, and an empty list gives -1.
qint32 FindActPosByName(const QString& name) {
    const QString key = name.trimmed().toUpper();
    const qint32 n = ActIdxList.empty() ? 0 : std::min<qint32>(ActIdxList[0], qint32(ActIdxList.size()) - 1);
    qint32 lo = 1, hi = n;
    while (lo <= hi) {
        const qint32 mid = (lo + hi) / 2;
        const QString midName = ACTNameOf(ActIdxList[mid]).trimmed().toUpper();
        if (midName == key) return mid;
        if (midName < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -lo;
}

qint32 AddAccountAtPosition(const QString& name, int accountClass, qint32 position, qint32 code,
                            qint16 formatType) {
    // Taken before slot 0 is raised, because PlaceNewAccounts needs the old count.
    qint32 countBefore = ActIdxList.empty() ? 0 : ActIdxList[0];
    ActListChanged();
    if (PostingHooks().actListChanged) PostingHooks().actListChanged();
    CurAct = AccountRec();
    CurAct.Account_Name = name.trimmed().left(255).leftJustified(255, QLatin1Char(' '));
    CurAct.Account_Desc = QString(19, QLatin1Char(' '));
    CurAct.Format_Type = accountClass == -1 ? formatType : 1;
    CurAct.Account_Code = accountClass == -1 ? code : CodeOfClass(accountClass);
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    CurAct.BalanceKind = 4;
    qint32 number = 0;
    // Leaves before the index is touched, so no slot refers to an account that was not created.
    if (!ACTFileAddNew(number) || number <= 0) return 0;
    position = std::abs(position);
    if (position == 0) {
        vb::MsgBox(QStringLiteral("ISUBA =0, invalid"));
        return number;
    }
    if (ActIdxList.empty()) ActIdxList.push_back(0);
    const qint32 count = ActIdxList[0] + 1;
    if (static_cast<qint32>(ActIdxList.size()) <= count) ActIdxList.resize(count + 1, 0);
    ActIdxList[0] = count;
    // Runs from the end down so that no entry is overwritten before it has moved: with the count
    // now 4 and position 2, slot 3 goes to 4, slot 2 to 3, and slot 2 is free.
    for (qint32 i = count; i > position; --i)
        ActIdxList[i] = ActIdxList[i - 1];
    ActIdxList[position] = number;
    ACTIDXAdd(position, number);
    auto& cache = ActCodeCache();
    // The new number can lie past the end of the cache; the slots in between are filled as
    // unknown. The code itself is stored negated, 2701 as -2701.
    if (static_cast<size_t>(number) >= cache.size()) cache.resize(static_cast<size_t>(number) + 1, kUnknownActCode);
    cache[number] = -static_cast<long>(CurAct.Account_Code);
    PlaceNewAccounts(countBefore);
    return number;
}

void FillRowAccount(int row) {
    const auto& matched = PostingHooks().isRowMatched;
    if (matched && matched(row)) return;
    if (GetTrnCell(ColPayee, row).trimmed().isEmpty()) return;
    if (CellLeadingNumber(GetTrnCell(ColPayNo, row)) == 0) return;
    const QString name = GetTrnCell(ColAccount, row).trimmed();
    if (name.isEmpty() || CellLeadingNumber(GetTrnCell(ColActNo, row)) != 0) return;
    const qint32 position = FindActPosByName(name);
    if (position > 0) {
        int flag = 0;
        AssignRowAccount(row, ActIdxList[position], ACTNameOf(ActIdxList[position]), flag);
        return;
    }
    if (Prompt())
        Prompt()(name, position, row);
    else
        AddAccountWithoutPrompt(name, position, row);
}

} // namespace mv
