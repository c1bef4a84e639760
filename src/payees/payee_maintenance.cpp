#include "payees/payee_maintenance.h"

#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/file_error_report.h"
#include "data/core/posting_lock.h"
#include "data/core/sql_connection.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_index.h"
#include "data/transactions/payee_table.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/rows_follow_books.h"
#include "options/trn_options.h"
#include "payees/frmChgPayName.h"
#include "payees/frmPayBox.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "payees/payee_units.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "users/user_profiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstdlib>
#include <optional>
#include <utility>

namespace mv {

std::vector<qint32> AdrNoList(1, 0);
std::vector<qint32> AdrPayNoList(1, 0);

namespace {

PayeeMaintenanceHooks& Hooks() {
    static PayeeMaintenanceHooks h;
    return h;
}

void ChgPayName(int mode, QString& name, QString& forText, qint16& kind, QString& caption, qint16& result) {
    if (Hooks().chgPayName)
        Hooks().chgPayName(mode, name, forText, kind, caption, result);
    else
        ShowChgPayName(mode, name, forText, kind, caption, result);
}

int PayBox(QString& name, QString& forText, qint32 payNo, const QString& caption, qint32 kind,
           qint32& position) {
    if (Hooks().payBox) return Hooks().payBox(name, forText, payNo, caption, kind, position);
    return ShowPayBox(name, forText, payNo, caption, kind, position);
}
} // namespace

namespace {

QString PermissionDeleteText() {
    return QStringLiteral("Request user profile for this user to be changed by Administrator.") + kCrLf +
           kCrLf + QStringLiteral("User does not have permission to delete payees.");
}

enum class Dlg { ChangeName, Periodic, AutoEntry, Address };

struct CodeAction {
    int step = 0; // -1 / +1
    bool isSwitch = false;
    Dlg target = Dlg::ChangeName;
};

// Each window's answer codes: the one for the previous and the next payee, and the three that
// switch to another window.
struct DlgCodes {
    int previous, next;
    std::array<std::pair<int, Dlg>, 3> switches;
};

const DlgCodes& CodesOf(Dlg d) {
    static const DlgCodes changeName{2, 6, {{{3, Dlg::Periodic}, {4, Dlg::Address}, {7, Dlg::AutoEntry}}}};
    static const DlgCodes periodic{1, 3, {{{2, Dlg::ChangeName}, {4, Dlg::AutoEntry}, {9, Dlg::Address}}}};
    static const DlgCodes autoEntry{2, 6, {{{3, Dlg::Periodic}, {7, Dlg::ChangeName}, {12, Dlg::Address}}}};
    static const DlgCodes address{4, 5, {{{7, Dlg::ChangeName}, {8, Dlg::Periodic}, {9, Dlg::AutoEntry}}}};
    switch (d) {
    case Dlg::ChangeName:
        return changeName;
    case Dlg::Periodic:
        return periodic;
    case Dlg::AutoEntry:
        return autoEntry;
    case Dlg::Address:
        break;
    }
    return address;
}

CodeAction Classify(Dlg d, int code) {
    const DlgCodes& codes = CodesOf(d);
    CodeAction a;
    if (code == codes.previous) a.step = -1;
    if (code == codes.next) a.step = 1;
    for (const auto& [switchCode, target] : codes.switches)
        if (code == switchCode) {
            a.isSwitch = true;
            a.target = target;
        }
    return a;
}

void RunPass(Dlg d, PayeeSession& s, qint16& code) {
    switch (d) {
    case Dlg::ChangeName:
        RunChangeNameDialog(s, code);
        break;
    case Dlg::Periodic:
        RunPeriodicDialog(s, code);
        break;
    case Dlg::AutoEntry:
        RunAutoEntryDialog(s, code);
        break;
    case Dlg::Address:
        RunAddressDialog(s, code);
        break;
    }
}

// One loop: repeat the dialog and follow its codes. After an addition (afterAdd) the chain
// ends on every code that is neither a step nor a switch.
void DialogLoop(Dlg d, PayeeSession& s, bool afterAdd) {
    for (;;) {
        if (d == Dlg::Address && (afterAdd || AdrNoList[0] > 0)) LoadAddressedPayees(s);
        qint16 code = 0;
        RunPass(d, s, code);
        CodeAction a = Classify(d, code);
        if (a.step != 0) {
            StepCurPayee(a.step, s.position, s.payNo);
            // Nothing to step to (the last listed payee was just deleted), or only payee 0,
            // which is never changed here: the pass ends as after O&K.
            if (s.payNo > 0 || SysSettings[16] > 8) continue;
            a = CodeAction();
        }
        if (a.isSwitch) {
            if (a.target == Dlg::Address) LoadAddressedPayees(s);
            d = a.target;
            continue;
        }
        if (afterAdd) return;
        if (d == Dlg::Address) LoadAddressedPayees(s);
        QString answer;
        qint16 result = 0;
        PickPayee(s, 0, answer, result);
        if (result == -1) return;
    }
}

// Inserts the new payee into the index in memory and in PayeeIdx at k (never 0 or below).
bool InsertIntoIndex(qint32 k, qint32 payNo) {
    if (k < 1) return false;
    const IndexResult r = PAYIDXAdd(k, payNo);
    return IndexChanged(r);
}

// Inside a unit that places a payee in the index: the index and the names as stored now (the
// index's count row locked on a server, so copies placing payees take turns), and there the
// exact look-up of the texts. Found: the position of the payee listed under them; else the
// negated position where they belong. The index in memory is the stored one after it.
qint32 PlaceInBooks(const QString& name, const QString& forText) {
    PAYIDXSQLLockCount();
    // Reading the index again reads the names again too when another copy changed any.
    LoadPayIdx();
    const PAYRec saved = CurPay;
    const qint32 r = FindPayeeExact(name, forText);
    CurPay = saved;
    return r;
}

// The payee's position in the index in memory, 0 when it is not listed.
qint32 PayIdxPositionOf(qint32 payNo) {
    const qint32 n = PayIdxCount();
    for (qint32 i = 1; i <= n; ++i)
        if (PayIdxEntry(i) == payNo) return i;
    return 0;
}

// Adds a new payee at once or not at all: its name row (which may give it another number), its
// entry in the index where its texts belong among the payees stored now (k out), and its
// record, rec: cleared, then the name, the for-text, the kind, md where one is given and the
// lines flag. A payee of these texts listed meanwhile by another user is not made twice:
// nothing is stored, `exists` is set and k is its position.
bool StoreNewPayee(qint32& number, qint32& k, bool& exists, const QString& name, const QString& forText,
                   qint16 type, std::optional<qint16> md, PAYRec& rec) {
    return RunAtomically([&] {
        exists = false;
        const qint32 place = PlaceInBooks(name, forText);
        if (place > 0) {
            exists = true;
            k = place;
            return false;
        }
        if (place == 0) return false;
        k = -place;
        PayeeNameWrite(number, name, forText);
        if (number == 0) return false;
        if (!InsertIntoIndex(k, number)) return false;
        rec.Pay_No = number;
        PAYRecClear(rec);
        rec.Pay_Name = Pad255(name);
        rec.Pay_For = Pad255(forText);
        rec.PayeePayor = type;
        if (md) rec.MD = *md;
        rec.LinesFlag = 1;
        // The row this unit has just made under the number: the rest of the record is written
        // over it as read here.
        PAYRec stored;
        stored.Pay_No = number;
        const PayeeImage image = PAYFileReadForWrite(stored);
        if (!image.row.found) return PAYFileAdd(rec);
        return PAYFileWriteOver(image, rec).Stored();
    });
}

// After a retirement or a merge CurPay is no payee's whole record (the found payee's fields
// under the new current number, the name blanked): a switch to another dialog would store it
// over that payee. The switch goes on with the current payee read again from the index; with
// no payee to read it ends like OK.
void ReloadAfterRetirement(PayeeSession& s, qint16& code) {
    if (!Classify(Dlg::ChangeName, code).isSwitch) return;
    const qint32 position = s.position;
    if (s.payNo > 0 && position >= 1 && position <= PayIdxCount() && PayIdxEntry(position) == s.payNo) {
        qint32 n = s.payNo;
        LoadCurPayee(n);
        CurPayLoaded = 1;
        return;
    }
    code = 8;
}

// After a merge the payee worked on is the one merged into: it stands where the look-up found
// it, one place higher when the retired payee stood before it.
void FollowMergedPayee(PayeeSession& s, qint32 foundNo) {
    CurPay.Pay_No = foundNo;
    const qint32 position = PayeePosinIdx();
    if (position <= 0) return;
    s.position = position;
    s.payNo = foundNo;
    CurPayLoaded = 1;
}

} // namespace

PayeeMaintenanceHooks& PayeeMaintenance() {
    return Hooks();
}

void ResetPayeeMaintenanceHooks() {
    Hooks() = PayeeMaintenanceHooks();
}

QString RetiredPayeeName(const QString& oldName, qint32 oldNo) {
    const QString base = QStringLiteral("~Del~") + RTrim(oldName);
    const QString paren = ParenNumber(oldNo);
    if (base.size() + 1 + paren.size() > 255) return base.left(255 - paren.size()) + paren;
    return base + QLatin1Char(' ') + paren;
}

// ---- the run ----

void BeginPayeeSession(PayeeSession& s) {
    BuildCumDays();
    BuildMonthNames(MonthNames);
    CurPay.LinesFlag = 1;
    s.indexLoaded = 0;
    CurPay.Pay_Name = kBlank255;
    CurPay.Pay_For = kBlank255;
    CurAct.Account_Name = kBlank255;
    if (CurPay.Pay_No <= 0) {
        CurPayLoaded = 0;
        s.payNo = 0;
        return;
    }
    LoadPayIdx();
    s.indexLoaded = -1;
    qint32 n = CurPay.Pay_No;
    LoadCurPayee(n);
    s.position = PayeePosinIdx();
    CurPayLoaded = 1;
    s.payNo = CurPay.Pay_No;
}

void RunPayeeMenu(qint16 menuCode, const QString& caption) {
    for (;;) {
        PayeeSession s;
        try {
            BeginPayeeSession(s);
            s.caption = caption;
            switch (menuCode) {
            case 1: {
                QString name, forText;
                qint16 type = 1, result = 0;
                AddPayee(name, forText, type, s, 0, result);
                break;
            }
            case 2:
                ChangeNameMenu(s);
                break;
            case 3:
                PeriodicMenu(s);
                break;
            case 4:
                AutoEntryMenu(s);
                break;
            case 9:
                AddressMenu(s);
                break;
            default:
                vb::MsgBox(QStringLiteral("Invalid Menu") + vb::Str(int(menuCode)) +
                               QStringLiteral(" in MME"),
                           vb::vbOKOnly);
                break;
            }
            return;
        } catch (const db::DbError& e) {
            QString answer;
            FileErrorReport(e.Number(), 0, 0, 0, answer);
            // The run starts again without a current payee.
            CurPay.Pay_No = 0;
        }
    }
}

qint32 TakeFreePayeeNo(PayeeSession& s) {
    if (s.indexLoaded == 0) {
        LoadPayIdx();
        s.indexLoaded = -1;
    }
    return FirstFreePayeeNo();
}

void PickPayee(PayeeSession& s, qint16 keep, QString& answer, qint16& result) {
    if (s.indexLoaded == 0) {
        LoadPayIdx();
        s.indexLoaded = -1;
    }
    if (!keep) result = 0;
    for (;;) {
        if (!keep) PAYRecClear(CurPay);
        if (CurPayLoaded == 1 && s.position > 0) {
            if (s.payNo <= 0 && PayIdxEntry(s.position) > 0) s.payNo = PayIdxEntry(s.position);
            if (s.payNo > 0) {
                qint32 n = s.payNo;
                LoadCurPayee(n);
            }
        }
        QString name = RTrim(CurPay.Pay_Name);
        QString forText = RTrim(CurPay.Pay_For);
        qint32 position = keep;
        if (!PayBox(name, forText, CurPay.Pay_No, s.caption, 0, position)) break;
        answer.clear();
        s.typedName = name;
        s.typedFor = forText;
        if (position < 0) {
            s.position = position;
        } else {
            s.position = PayeePosinIdx();
            s.payNo = CurPay.Pay_No;
            CurPayLoaded = 1;
        }
        if (CurPay.Pay_No == 0 && RTrim(CurPay.Pay_Name).trimmed() == QLatin1String("Void") &&
            SysSettings[16] <= 8) {
            BeepOnce();
            AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + RTrim(CurPay.Pay_Name) + QLatin1Char(' ') +
                      ParenNumber(CurPay.Pay_No) + kCrLf + QStringLiteral("cannot be changed."));
            continue;
        }
        return;
    }
    if (CurPay.Pay_Name.trimmed().isEmpty()) CurPayLoaded = 0;
    result = -1;
    answer = EscChar;
}

namespace {

// A maintenance menu command: the payee is picked from the list, then its window opens
// (nothing opens when the list is cancelled).
void PickPayeeAndOpen(PayeeSession& s, Dlg dialog) {
    QString answer;
    qint16 result = 0;
    PickPayee(s, 0, answer, result);
    if (result == -1) return;
    DialogLoop(dialog, s, false);
}

} // namespace

void ChangeNameMenu(PayeeSession& s) {
    PickPayeeAndOpen(s, Dlg::ChangeName);
}

void PeriodicMenu(PayeeSession& s) {
    PickPayeeAndOpen(s, Dlg::Periodic);
}

void AutoEntryMenu(PayeeSession& s) {
    PickPayeeAndOpen(s, Dlg::AutoEntry);
}

void AddressMenu(PayeeSession& s) {
    LoadAddressedPayees(s);
    PickPayeeAndOpen(s, Dlg::Address);
}

void StepCurPayee(qint32 direction, qint32& position, qint32& payNo) {
    position = std::abs(position);
    do {
        qint32 step = direction;
        StepPayee(step, direction, position, 0);
        payNo = PayIdxEntry(position);
    } while (PayIdxCount() > 1 && payNo == 0);
    CurPayLoaded = 1;
}

// ---- adding ----

void AddPayee(QString& name, QString& forText, qint16& type, PayeeSession& s, qint16 calledFromGrid,
              qint16& result) {
    for (;;) { // one new payee per pass
        CurPay.Pay_No = TakeFreePayeeNo(s);
        PAYRecClear(CurPay);
        qint16 code = 0;
        for (;;) { // the window, again after a name that exists
            result = 0;
            ChgPayName(calledFromGrid ? 2 : 1, name, forText, type, s.caption, code);
            if (code < 1 || RTrim(name).isEmpty()) return;
            qint32 number = TakeFreePayeeNo(s);
            CurPay.Pay_Name = Pad255(name);
            CurPay.Pay_For = Pad255(forText);
            const qint32 position = FindPayeeExact(name, forText);
            if (position > 0) {
                AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(name, forText) + kCrLf +
                          QStringLiteral("already exists."));
                CurPay.Pay_No = number;
                continue;
            }
            if (position == 0) {
                AlertInfo(QStringLiteral("Error ISUB=0. Exit and re-enter."));
                return;
            }
            qint32 k = -position;
            // The row, its index entry and its record are stored together or not at all.
            PAYRec rec;
            bool exists = false;
            const bool stored = StoreNewPayee(number, k, exists, name, forText, type, std::nullopt, rec);
            if (!stored) {
                LoadPayIdx();
                if (exists) {
                    // Another user listed it meanwhile.
                    AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(name, forText) + kCrLf +
                              QStringLiteral("already exists."));
                    CurPay.Pay_No = number;
                    continue;
                }
                return;
            }
            PayIdxInsertAt(k, number);
            MarkPayeeListAdded();
            CurPay.Pay_No = number;
            PAYRecClear(CurPay);
            CurPay.Pay_Name = Pad255(name);
            CurPay.Pay_For = Pad255(forText);
            CurPay.PayeePayor = type;
            CurPay.LinesFlag = 1;
            CurPayLoaded = 1;
            s.position = k;
            s.payNo = number;
            break;
        }
        if (code == 3) DialogLoop(Dlg::Periodic, s, true);
        if (code == 7) DialogLoop(Dlg::AutoEntry, s, true);
        if (code == 4) DialogLoop(Dlg::Address, s, true);
        if (calledFromGrid) {
            result = type;
            return;
        }
        name.clear();
        forText.clear();
    }
}

bool AddPayeeFromGrid(const QString& name, const QString& forText, qint16& type, qint32& position) {
    PayeeSession s;
    s.indexLoaded = -1; // the grid works on the index the engine keeps
    QString n = name, f = forText;
    qint16 result = 0;
    AddPayee(n, f, type, s, 1, result);
    if (result == 0) return false;
    position = s.position;
    type = result;
    return true;
}

void OfferAddPayee(PayeeSession& s, qint32& sourceEntry, qint16 type, qint16 md, qint16& result) {
    result = -1;
    const QString name = s.typedName;
    const QString forText = s.typedFor;
    if (!CanAddPayees()) {
        vb::MsgBox(QStringLiteral("Permission does not allow this user to add new payees.") + kCrLf + kCrLf +
                       QStringLiteral("Request user profile for this user to be changed by Administrator."),
                   vb::vbOKOnly);
        return;
    }
    const int answer = AlertYesNoCancel(
        QStringLiteral("Payee/Payor:") + kCrLf + kFive + PayeeDisplayName(name, forText) + kCrLf +
        QStringLiteral("not found.") + kCrLf + kCrLf + QStringLiteral("Add new Payee/Payor?"));
    if (answer != 1) return;
    const qint32 position = FindPayeeExact(name, forText);
    if (position > 0) {
        // Another user added it meanwhile: it is the target now.
        s.position = position;
        s.payNo = CurPay.Pay_No;
        CurPayLoaded = 1;
        result = 0;
        return;
    }
    if (position == 0) return;
    qint32 k = -position;
    qint32 number = TakeFreePayeeNo(s);
    PAYRec rec;
    bool exists = false;
    const bool stored = StoreNewPayee(number, k, exists, name, forText, type, md, rec);
    if (!stored) {
        LoadPayIdx();
        if (exists && k >= 1 && k <= PayIdxCount()) {
            // Another user added it meanwhile: it is the target now.
            qint32 n = PayIdxEntry(k);
            LoadCurPayee(n);
            s.position = k;
            s.payNo = n;
            CurPayLoaded = 1;
            result = 0;
        }
        return;
    }
    PayIdxInsertAt(k, number);
    // Only the remembered copy: the new payee has no schedule to ask about.
    sourceEntry = sourceEntry == 0 ? -1 : -std::abs(sourceEntry);
    CurPay = rec;
    CurPayLoaded = 1;
    MarkPayeeListAdded();
    s.position = k;
    s.payNo = number;
    result = 0;
}

// ---- change, rename, move and delete ----

void RunChangeNameDialog(PayeeSession& s, qint16& code) {
    const qint32 oldNo = CurPay.Pay_No;
    const QString oldName = CurPay.Pay_Name;
    const QString oldFor = CurPay.Pay_For;
    if (CurPay.PayeePayor < 1 || CurPay.PayeePayor > 3) CurPay.PayeePayor = 3;
    const qint16 oldType = CurPay.PayeePayor;
    int lastAnswer = 0;
    auto restoreOld = [&] {
        CurPay.Pay_No = oldNo;
        PAYFileRead(CurPay);
    };
    for (;;) { // step 2
        QString name = RTrim(CurPay.Pay_Name);
        QString forText = RTrim(CurPay.Pay_For);
        qint16 kind = CurPay.PayeePayor;
        ChgPayName(0, name, forText, kind, s.caption, code);
        if (code == 0) return;
        if (RTrim(name).isEmpty() || code == 5) {
            qint16 mode = 2;
            DeletePayee(mode, oldNo, 0, kind, s, oldName, oldFor);
            if (mode == -2) {
                const int answer = AlertYesNoCancel(
                    QStringLiteral("Transactions exist for payee:") + kCrLf + kFive +
                    PayeeDisplayName(oldName, oldFor) + kCrLf + kCrLf +
                    QStringLiteral("You must reassign transactions before payee can be deleted.") + kCrLf +
                    QStringLiteral("Select < Yes > and use New Name to enter payee/payor") + kCrLf +
                    QStringLiteral("to which transactions are to be reassigned."));
                if (answer == 1) {
                    lastAnswer = 1;
                    continue;
                }
                return;
            }
            if (mode != -3 && mode != -4 && lastAnswer == 1)
                AlertInfo(oldNo == 0 ? QStringLiteral("Payee# 0 cannot be deleted.")
                                     : QStringLiteral("Payee/Payor:") + kCrLf + kFive +
                                           PayeeDisplayName(oldName, oldFor) + kCrLf +
                                           QStringLiteral("was deleted."));
            ReloadAfterRetirement(s, code);
            return;
        }
        bool inPlace = false;
        if (CurPay.Pay_No == oldNo && RTrim(name) == RTrim(CurPay.Pay_Name) &&
            RTrim(forText) == RTrim(CurPay.Pay_For)) {
            if (kind == oldType) return;
            inPlace = true;
        } else if (CurPay.Pay_No == oldNo && RTrim(name).compare(RTrim(oldName), Qt::CaseInsensitive) == 0 &&
                   RTrim(forText).compare(RTrim(oldFor), Qt::CaseInsensitive) == 0) {
            inPlace = true;
        }
        qint32 newPosition = 0, oldPosition = 0;
        if (!inPlace) {
            CurPay.Pay_Name = Pad255(name);
            CurPay.Pay_For = Pad255(forText);
            CurPay.Pay_No = oldNo;
            oldPosition = PayeePosinIdx();
            const qint32 found = FindPayeeExact(name, forText);
            if (found > 0 && PayIdxEntry(found) != oldNo) {
                // Another payee has the name: a merge.
                const qint32 foundNo = CurPay.Pay_No;
                const QString foundName = CurPay.Pay_Name;
                const QString foundFor = CurPay.Pay_For;
                const qint16 foundType = CurPay.PayeePayor;
                if (foundType != oldType && foundType != 3) {
                    if (AlertOKCancel(QStringLiteral("New name is not a ") + PayeeTypeName(oldType)) != 1) {
                        restoreOld();
                        continue;
                    }
                }
                if (NoPermission(CurUserDeleteCol(), 221)) {
                    AlertInfo(PermissionDeleteText());
                    restoreOld();
                    continue;
                }
                const int answer = AlertYesNoCancelDef2(
                    QStringLiteral("Delete payee:") + kCrLf + kFive + PayeeDisplayName(oldName, oldFor) +
                    ParenNumber(oldNo) + kCrLf + QStringLiteral("and reassign transactions to payee:") +
                    kCrLf + kFive + PayeeDisplayName(foundName, foundFor) + ParenNumber(foundNo) +
                    QStringLiteral("?"));
                if (answer != vb::vbYes) {
                    restoreOld();
                    continue;
                }
                qint16 mode = 3;
                DeletePayee(mode, oldNo, foundNo, kind, s, oldName, oldFor);
                if (mode == -3 || mode == -4) {
                    ReloadAfterRetirement(s, code);
                    return;
                }
                QString text = oldNo == 0 ? QStringLiteral("Payee# 0 cannot be deleted.")
                                          : QStringLiteral("Payee:") + kCrLf + kFive +
                                                PayeeDisplayName(oldName, oldFor) + QLatin1Char(' ') +
                                                ParenNumber(oldNo) + kCrLf + QStringLiteral("was deleted.");
                if (s.reassigned)
                    text += kCrLf + QStringLiteral("Transactions were reassigned to payee:") + kCrLf + kFive +
                            PayeeDisplayName(foundName, foundFor) + QLatin1Char(' ') + ParenNumber(foundNo);
                // The statements' remembered payees follow the merge.
                RenameRememberedPayees(PayeeDisplayName(oldName, oldFor), PayeeDisplayName(foundName, foundFor));
                if (s.reassigned) RenameExistingPayee(oldNo, foundNo, PayeeDisplayName(foundName, foundFor));
                // So do the loaded rows: they post under the payee kept.
                FollowPayeeInRows(oldNo, foundNo, PayeeDisplayName(foundName, foundFor));
                AlertInfo(text);
                FollowMergedPayee(s, foundNo);
                ReloadAfterRetirement(s, code);
                return;
            }
            if (found > 0) {
                inPlace = true; // the payee itself
            } else {
                qint32 k = -found;
                if (k == oldPosition || oldPosition <= 0) {
                    inPlace = true;
                } else {
                    if (k > oldPosition) k -= 1;
                    newPosition = k;
                }
            }
        }
        // Store (and move) together. The place, and whether the name is another payee's, are
        // decided again inside the unit from the index and names as stored now: the window's
        // look-up above ran on this copy's picture, which another copy may have changed.
        PAYRec rec;
        bool refused = false, gone = false, taken = false;
        QStringList differs;
        const qint16 shownKind = oldType;
        const bool stored = RunAtomically([&] {
            // The index's lock row before any read: on a server a read before it would fix the
            // unit's snapshot, and the index would be placed from what another rename replaced.
            PAYIDXSQLLockCount();
            // The record as it stands now, with only the name, for text and kind changed: a
            // payee another user retired meanwhile is not brought back under the new name, and
            // a name or kind another user changed meanwhile is not written over.
            gone = oldNo != 0 && PayeeRetiredMeanwhile(oldNo);
            if (gone) return false;
            rec = PAYRec{};
            rec.Pay_No = oldNo;
            rec.LinesFlag = 1;
            const PayeeImage read = PAYFileReadForWrite(rec);
            differs.clear();
            const bool nameEdited = RTrim(name) != RTrim(oldName).trimmed() || RTrim(forText) != RTrim(oldFor).trimmed();
            if (nameEdited && (RTrim(rec.Pay_Name).trimmed() != RTrim(oldName).trimmed() ||
                               RTrim(rec.Pay_For).trimmed() != RTrim(oldFor).trimmed()))
                differs << QStringLiteral("Name: stored now ") + PayeeDisplayName(rec.Pay_Name, rec.Pay_For) +
                               QStringLiteral(", shown ") + PayeeDisplayName(oldName, oldFor);
            if (kind != shownKind && rec.PayeePayor != shownKind)
                differs << QStringLiteral("Payee/Payor: stored now ") + PayeeTypeName(rec.PayeePayor) +
                               QStringLiteral(", shown ") + PayeeTypeName(shownKind);
            if (!differs.isEmpty()) return false;
            oldPosition = 0;
            newPosition = 0;
            if (nameEdited) {
                const qint32 found = PlaceInBooks(name, forText);
                oldPosition = PayIdxPositionOf(oldNo);
                if (found > 0 && PayIdxEntry(found) != oldNo) {
                    taken = true;
                    return false;
                }
                if (found < 0 && oldPosition > 0) {
                    qint32 k = -found;
                    if (k != oldPosition) {
                        if (k > oldPosition) k -= 1;
                        if (k != oldPosition) newPosition = k;
                    }
                }
            }
            rec.Pay_Name = Pad255(name);
            rec.Pay_For = Pad255(forText);
            rec.PayeePayor = kind;
            if (newPosition > 0) {
                bool moved = false;
                const IndexResult r = PAYIDXMove(oldPosition, newPosition, oldNo, moved);
                if (!IndexChanged(r)) {
                    refused = true;
                    return false;
                }
            }
            const RowWrite w = PAYFileWriteOver(read, rec);
            differs << PayeeChangedLines(read, w);
            return w.Stored();
        });
        if (!stored) {
            // Nothing was stored (a refused move has told the user to reselect the payee).
            (void)refused;
            if (gone) AlertInfo(PayeeGoneText(oldName, oldFor, oldNo));
            if (!differs.isEmpty())
                AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(oldName, oldFor) +
                          QLatin1Char(' ') + ParenNumber(oldNo) + kCrLf +
                          ChangedSinceReadWords(PayeeRowNames(oldNo)) + kCrLf + differs.join(kCrLf) + kCrLf +
                          QStringLiteral("Nothing was changed."));
            if (taken)
                AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(name, forText) + kCrLf +
                          QStringLiteral("already exists.") + kCrLf + QStringLiteral("Nothing was changed."));
            LoadPayIdx();
            MarkPayeeListStale();
            CurPay.Pay_No = oldNo;
            PAYFileRead(CurPay);
            return;
        }
        if (newPosition > 0) {
            PayIdxRemoveAt(oldPosition);
            PayIdxInsertAt(newPosition, oldNo);
            s.position = newPosition;
        }
        const qint16 lines = CurPay.LinesFlag;
        CurPay = rec;
        CurPay.LinesFlag = lines;
        // The statements' remembered payees follow the new name.
        RenameRememberedPayees(PayeeDisplayName(oldName, oldFor), PayeeDisplayName(name, forText));
        RenameExistingPayee(oldNo, oldNo, PayeeDisplayName(name, forText));
        FollowPayeeInRows(oldNo, oldNo, PayeeDisplayName(name, forText));
        MarkPayeeListStale();
        CurPayLoaded = 1;
        if (newPosition <= 0) s.position = PayeePosinIdx();
        s.payNo = oldNo;
        return;
    }
}

namespace {

// Drops from the address lists each entry (address number, payee number) that drop accepts,
// keeping the others in their order.
void DropAddressEntries(const std::function<bool(qint32, qint32)>& drop) {
    qint32 n = AdrNoList[0];
    for (qint32 i = 1; i <= n;) {
        if (drop(AdrNoList[size_t(i)], AdrPayNoList[size_t(i)])) {
            for (qint32 j = i; j < n; ++j) {
                AdrNoList[size_t(j)] = AdrNoList[size_t(j) + 1];
                AdrPayNoList[size_t(j)] = AdrPayNoList[size_t(j) + 1];
            }
            --n;
        } else {
            ++i;
        }
    }
    AdrNoList[0] = n;
}

} // namespace

bool PayeeInTransactions(qint16& mode, qint32 payNo, qint32 newPayNo, bool* replaced) {
    if (replaced) *replaced = false;
    HourglassOn();
    RecordsetVar rs;
    bool found = false;
    TRNSQLPayeeRangeOpen(0, payNo, rs, found);
    bool ok = true;
    while (found) {
        qint16 year = 0, transDate = 0, mth = 0, status = 0;
        qint32 transNo = 0, journalNo = 0, checkNo = 0, rowPayNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
        QString letter;
        double amount = 0;
        TRNSQLRangeRead(rs, year, transNo, journalNo, transDate, checkNo, rowPayNo, mth, status, letter,
                        disNo, accountNo, amount, invMemoNo, found);
        if (!found) break;
        // Payee 0 opens the scan of every payee: only its own rows count.
        if (rowPayNo != payNo || status == 0) continue;
        if (mode >= 3) {
            ok = TRNSQLReplacePayee(payNo, newPayNo);
            if (replaced) *replaced = ok;
        } else
            mode = -2;
        break;
    }
    TRNSQLRangeClose(rs);
    HourglassOff();
    return ok;
}

void DeletePayee(qint16& mode, qint32 oldNo, qint32 newNo, qint16 type, PayeeSession& s,
                 const QString& oldName, const QString& oldFor) {
    // Find it first: a payee that is not listed is left exactly as it is.
    const qint32 saved = CurPay.Pay_No;
    CurPay.Pay_No = oldNo;
    const qint32 p = PayeePosinIdx();
    CurPay.Pay_No = saved;
    const qint32 dbPosition = oldNo == 0 ? 0 : PAYIDXSQLFind(oldNo);
    if (oldNo != 0 && p <= 0 && dbPosition <= 0) {
        AlertInfo(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(oldName, oldFor) +
                  QLatin1Char(' ') + ParenNumber(oldNo) + kCrLf +
                  QStringLiteral("is not in the payee index. Nothing was changed."));
        LoadPayIdx();
        mode = -3;
        return;
    }
    bool retired = false;
    QString gone; // what another user changed meanwhile
    s.reassigned = false;
    const bool stored = RunAtomically([&] {
        // A post holding the payee finishes first (its transactions are then seen below), and
        // a post starting now waits for this unit and finds the payee retired.
        LockEntityPosting();
        // The index's lock row before any read (see the rename's unit).
        PAYIDXSQLLockCount();
        // Checked again after the question, where the change is written.
        if (oldNo != 0 && PayeeRetiredMeanwhile(oldNo)) {
            gone = PayeeGoneText(oldName, oldFor, oldNo);
            return false;
        }
        if (newNo > 0 && PayeeRetiredMeanwhile(newNo)) {
            PAYRec kept;
            kept.Pay_No = newNo;
            PAYFileRead(kept);
            gone = PayeeGoneText(kept.Pay_Name, kept.Pay_For, newNo);
            return false;
        }
        if (!PayeeInTransactions(mode, oldNo, newNo, &s.reassigned)) return false;
        if (mode <= 0 || oldNo == 0) return true;
        PAYRec rec;
        rec.Pay_No = oldNo;
        rec.LinesFlag = 1;
        const PayeeImage read = PAYFileReadForWrite(rec);
        // Retired under the name it has now (another user may have renamed it since).
        rec.Pay_Name = RetiredPayeeName(RTrim(rec.Pay_Name).trimmed().isEmpty() ? oldName : RTrim(rec.Pay_Name), oldNo);
        rec.PayeePayor = type;
        const RowWrite w = PAYFileWriteOver(read, rec);
        if (w.result == RowWrite::ChangedMeanwhile)
            gone = ChangedMeanwhileText(QStringLiteral("Payee:") + kCrLf + kFive + PayeeDisplayName(oldName, oldFor) +
                                            QLatin1Char(' ') + ParenNumber(oldNo),
                                        PayeeChangedLines(read, w));
        if (!w.Stored()) return false;
        // Whether the payee is listed, read under the index's lock row: a look made before the
        // unit may be another copy's past.
        if (PAYIDXSQLFindLocked(oldNo) > 0 && !IndexChanged(PAYIDXDelete(oldNo))) return false;
        retired = true;
        return true;
    });
    if (!stored) {
        mode = -4;
        s.reassigned = false;
        if (!gone.isEmpty()) AlertInfo(gone);
        LoadPayIdx();
        return;
    }
    if (!retired) return;
    // A payee deleted outright leaves the loaded rows that held it without one (a merge
    // moves them to the payee kept instead).
    if (newNo <= 0) {
        ForgetPayeeInRows(oldNo);
        ForgetRememberedPayees(PayeeDisplayName(oldName, oldFor));
    }
    PayIdxRemoveAt(p);
    CurPayLoaded = 0;
    s.position = p - 1;
    CurPay.Pay_Name = kBlank255;
    s.payNo = p - 1 >= 1 ? PayIdxEntry(p - 1) : 0;
    CurPay.Pay_No = s.payNo;
    MarkPayeeListStale();
    LoadAddressedPayees(s);
    DropAddressEntries([oldNo](qint32, qint32 payNo) { return payNo == oldNo; });
}

// ---- periodic, automatic entries, address ----

namespace {

// The window's answer stored as changes: only the fields the user changed from what the
// window showed (nothing at all when none was, as after O&K, Prev or Next without edits). The
// window goes on with the payee as stored now, whatever the write found.
void StoreEditedCurPayee(const PAYRec& shown, PayeeSession& s, const std::vector<PaymentChange>& payments = {}) {
    const PAYRec edited = CurPay;
    PAYRec now;
    const PayeeWrite w = StorePayeeChanges(shown, edited, now, payments);
    const qint16 lines = CurPay.LinesFlag;
    if (w == PayeeWrite::Stored) {
        CurPay = now;
    } else {
        CurPay = PAYRec{};
        CurPay.Pay_No = shown.Pay_No;
        CurPay.LinesFlag = 1;
        PAYFileRead(CurPay);
    }
    CurPay.LinesFlag = lines;
    CurPayLoaded = 1;
    s.position = std::abs(s.position);
    s.payNo = CurPay.Pay_No;
    if (w == PayeeWrite::Stored) MarkPayeeListStale();
    // A payee retired meanwhile is no longer listed: the pass goes on from the index as stored.
    if (w == PayeeWrite::Gone) LoadPayIdx();
    const qint32 at = PayeePosinIdx();
    if (at > 0) s.position = at;
}

} // namespace

void RunPeriodicDialog(PayeeSession& s, qint16& code) {
    const PAYRec shown = CurPay;
    ShowPerTrans(CurPay.Due_Date, CurPay.Set_No, CurPay.How_Often, CurPay.How_OftenNo, s.caption, code);
    if (code == 0) return;
    // Only a user who may change periodic transactions stores the schedule.
    if (NoPermission(CurUserChangeCol(), 222)) {
        CurPay = shown;
        return;
    }
    StoreEditedCurPayee(shown, s);
}

namespace {
// The payment amounts the Automatic Entries window read to show, by account, for one showing.
std::map<qint32, double>& ShownPayments() {
    static std::map<qint32, double> shown;
    return shown;
}
} // namespace

void NoteShownPayment(qint32 account, double payment) {
    ShownPayments().try_emplace(account, payment);
}

void RunAutoEntryDialog(PayeeSession& s, qint16& code) {
    ShownPayments().clear();
    CurAct.BalanceKind = 4;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    if (s.actIndexLoaded == 0) {
        HourglassOn();
        LoadActIdx();
        HourglassOff();
        s.actIndexLoaded = -1;
    }
    s.shownPay = CurPay;
    PayAEActions actions = CurPay.Actions;
    PayAEAccounts accounts = CurPay.Accounts;
    PayAEAmounts amounts = CurPay.Amounts;
    PayAEMemos memos = CurPay.Memos;
    qint16 md = CurPay.MD;
    for (;;) {
        code = 0;
        if (Hooks().runAutoEntries)
            Hooks().runAutoEntries(actions, accounts, amounts, memos, md, s.caption, code);
        if (code == 0) return;
        if (code != 4) break;
        qint16 result = 0;
        CopyAutoEntryTo(s, result);
        if (result == -1) return;
        CurPayLoaded = 0;
    }
    // Only a user who may change automatic entries stores them.
    if (NoPermission(CurUserChangeCol(), 223)) return;
    CurPay.MD = md;
    std::vector<PaymentChange> payments;
    int to = 0;
    for (int i = 0; i < kPayAELines; ++i) {
        const qint16 action = actions[size_t(i)];
        // A line marked -1 is dropped; so is an empty one (a row inserted and left empty), so
        // the lines after it are stored, packed, and none is lost.
        if (action == -1 || action == 0) continue;
        const int a = std::abs(action);
        qint32 account = accounts[size_t(i)];
        double amount = amounts[size_t(i)];
        QString memo = memos[size_t(i)];
        if (a >= 112 || a == 1) {
            account = 0;
            amount = 0;
        } else if (a == 35) {
            // Stored as the account's payment amount, as a change checked in the payee's unit.
            PaymentChange p;
            p.account = account;
            p.typed = amount;
            const auto read = ShownPayments().find(account);
            p.read = read != ShownPayments().end();
            if (p.read) p.shown = read->second;
            payments.push_back(p);
            amount = 0;
        }
        if (a <= 119) memo.clear();
        CurPay.Actions[size_t(to)] = action;
        CurPay.Accounts[size_t(to)] = account;
        CurPay.Amounts[size_t(to)] = amount;
        CurPay.Memos[size_t(to)] = memo;
        ++to;
    }
    for (int i = to; i < kPayAELines; ++i) {
        CurPay.Actions[size_t(i)] = 0;
        CurPay.Accounts[size_t(i)] = 0;
        CurPay.Amounts[size_t(i)] = 0;
        CurPay.Memos[size_t(i)].clear();
    }
    StoreEditedCurPayee(s.shownPay, s, payments);
}

void CopyAutoEntryTo(PayeeSession& s, qint16& result) {
    const qint32 sourceNo = CurPay.Pay_No;
    const qint16 sourceType = CurPay.PayeePayor;
    qint32 sourceEntry = s.position >= 1 && s.position <= PayIdxCount() ? PayIdx()[size_t(s.position)] : 0;
    const qint16 sourceMD = CurPay.MD;
    const QString saveCaption = s.caption;
    for (;;) {
        s.caption = QStringLiteral("Copy Automatic Entry to: ");
        QString answer;
        qint16 pick = 0;
        PickPayee(s, -1, answer, pick);
        s.caption = saveCaption;
        if (answer == EscChar) {
            result = -1;
            CurPay.Pay_No = sourceNo;
            PAYFileRead(CurPay);
            return;
        }
        if (s.position < 0) {
            qint16 added = 0;
            OfferAddPayee(s, sourceEntry, sourceType, sourceMD, added);
            if (added != 0) continue;
        }
        if (CurPay.PayeePayor != sourceType) {
            if (AlertOKCancel(QStringLiteral("Copy to name is not a ") + PayeeTypeName(sourceType) +
                              QStringLiteral(" OK?")) != 1)
                continue;
        }
        const PAYRec target = CurPay;
        // What is written to the target is compared with the target as read here.
        s.shownPay = target;
        qint32 n = sourceNo;
        LoadCurPayee(n);
        if (RTrim(target.Pay_Name) == RTrim(CurPay.Pay_Name) &&
            RTrim(target.Pay_For) == RTrim(CurPay.Pay_For)) {
            AlertInfo(QStringLiteral("Copy to name was identical."));
            result = -1;
            return;
        }
        CurPay.Pay_No = target.Pay_No;
        CurPay.Pay_Name = target.Pay_Name;
        CurPay.Pay_For = target.Pay_For;
        CurPay.PayeePayor = target.PayeePayor;
        if (sourceEntry >= 0 && (target.Due_Date != 0 || target.How_OftenNo != 0 || target.How_Often != 0)) {
            if (AlertYesNoCancel(QStringLiteral("Copy periodic data also? ")) != 1) {
                CurPay.How_Often = target.How_Often;
                CurPay.How_OftenNo = target.How_OftenNo;
                CurPay.Due_Date = target.Due_Date;
                CurPay.Set_No = target.Set_No;
            }
        }
        s.payNo = target.Pay_No;
        result = 0;
        return;
    }
}

void LoadAddressedPayees(PayeeSession& s) {
    PAYSQLReadAddressed(AdrNoList, AdrPayNoList);
    if (AdrNoList.empty()) AdrNoList.assign(1, 0);
    if (AdrPayNoList.size() < AdrNoList.size()) AdrPayNoList.resize(AdrNoList.size(), 0);
    s.adrListFlag = AdrNoList[0] > 0 ? -1 : 0;
}

void ReadPayeeAddress(qint32 payNo, std::array<QString, 14>& fields, qint32& addressNo) {
    addressNo = 0;
    for (auto& f : fields)
        f.clear();
    const qint32 n = AdrNoList.empty() ? 0 : AdrNoList[0];
    for (qint32 i = 1; i <= n && i < qint32(AdrPayNoList.size()); ++i)
        if (AdrPayNoList[size_t(i)] == payNo && AdrNoList[size_t(i)] > 0) {
            addressNo = AdrNoList[size_t(i)];
            break;
        }
    if (addressNo <= 0) return;
    if (Hooks().readAdrRec) {
        Hooks().readAdrRec(addressNo, fields);
        return;
    }
    AddressText text;
    for (int i = 0; i <= 21; ++i)
        text << QString();
    ADRSQLRead(addressNo, text);
    for (int i = 0; i < 14; ++i)
        fields[size_t(i)] = text.value(i + 1);
}

void UnassignPayeeAddress(qint32 addressNo) {
    if (addressNo <= 0) return;
    if (AlertYesNoCancel(QStringLiteral("Unassign address? ")) != 1) return;
    const qint32 payNo = CurPay.Pay_No;
    // The link is cleared only while the payee is live and still linked to the address shown.
    const PayeeWrite w = RelinkPayeeAddress(payNo, addressNo, 0);
    if (w == PayeeWrite::Stored || w == PayeeWrite::Nothing) {
        DropAddressEntries(
            [addressNo, payNo](qint32 adrNo, qint32 listed) { return adrNo == addressNo && listed == payNo; });
        return;
    }
    // The lists follow the links as stored now.
    if (w != PayeeWrite::Failed) {
        PAYSQLReadAddressed(AdrNoList, AdrPayNoList);
        if (AdrNoList.empty()) AdrNoList.assign(1, 0);
        if (AdrPayNoList.size() < AdrNoList.size()) AdrPayNoList.resize(AdrNoList.size(), 0);
    }
}

void RunAddressDialog(PayeeSession& s, qint16& code) {
    std::array<QString, 14> fields;
    qint32 addressNo = 0;
    ReadPayeeAddress(s.payNo > 0 ? s.payNo : CurPay.Pay_No, fields, addressNo);
    std::array<QString, 14> read = fields; // the address as stored when read
    for (auto& f : read)
        f = RTrim(f);
    if (fields[0].isEmpty()) fields[0] = CurPay.Pay_Name;
    fields[0] = RTrim(fields[0]);
    const std::array<QString, 14> shown = fields;
    const qint32 shownAddressNo = addressNo;
    ShowAdrInfo(fields, s.caption, code, addressNo);
    if (code == 0) return;
    // Nothing typed (O&K, Prev, Next or another window without edits): nothing is written.
    {
        bool same = addressNo == shownAddressNo;
        for (int i = 0; i < 14 && same; ++i)
            if (RTrim(fields[size_t(i)]) != RTrim(shown[size_t(i)])) same = false;
        if (same) return;
    }
    // Only a user who may change addresses stores or unassigns one.
    if (NoPermission(CurUserChangeCol(), 228)) return;
    bool blank = true;
    for (int i = 0; i < 14; ++i) {
        const QString f = fields[size_t(i)].trimmed();
        if (i == 0 && f == RTrim(CurPay.Pay_Name).trimmed()) continue;
        if (!f.isEmpty()) blank = false;
    }
    if (blank) {
        UnassignPayeeAddress(addressNo);
        return;
    }
    for (auto& f : fields)
        f = RTrim(f);
    if (!ADRTableExists()) {
        AlertInfo(QStringLiteral("Address Table does not exist."));
        return;
    }
    const bool isNew = addressNo <= 0;
    if (isNew) addressNo = 0;
    bool stored = false;
    // A new address goes through the address module; one already stored is written here as
    // changes, checked inside its unit.
    if (isNew && Hooks().saveAdrRec) {
        stored = Hooks().saveAdrRec(addressNo, CurPay.Pay_No, fields);
    } else {
        AddressText text;
        text << QString();
        for (const auto& f : fields)
            text << f;
        const qint32 payNo = CurPay.Pay_No;
        if (isNew) {
            // Insert only under a number no one else took, linked in the same transaction, and
            // only while the payee is live and still has no address.
            addressNo = AddAddressLinkedTo(payNo, text);
            stored = addressNo > 0;
        } else {
            // Only the fields typed are written, onto the address as stored now; a field
            // another user changed meanwhile, or a payee retired meanwhile, writes nothing.
            QStringList differs;
            const bool sameAddress = addressNo == shownAddressNo;
            AddressLinkNow how = AddressLinkNow::Same;
            qint32 linked = 0;
            stored = RunAtomically([&] {
                how = CheckAddressLinkInUnit(payNo, shownAddressNo, linked);
                if (how != AddressLinkNow::Same) return false;
                AddressText now;
                for (int i = 0; i <= 21; ++i)
                    now << QString();
                const RowImage image = ADRSQLReadForWrite(addressNo, now);
                differs.clear();
                AddressText merged = now;
                for (int i = 0; i < 14; ++i) {
                    const QString typed = RTrim(fields[size_t(i)]);
                    if (sameAddress && typed == RTrim(shown[size_t(i)])) continue;
                    if (sameAddress && RTrim(now.value(i + 1)) != read[size_t(i)])
                        differs << QStringLiteral("Field ") + QString::number(i + 1) + QStringLiteral(": stored now ") +
                                       RTrim(now.value(i + 1)) + QStringLiteral(", shown ") + read[size_t(i)];
                    merged[i + 1] = typed;
                }
                if (!differs.isEmpty()) return false;
                return ADRSQLWrite(image, addressNo, merged) &&
                       (linked == addressNo || LinkAddressInUnit(payNo, linked, addressNo, how));
            });
            if (how != AddressLinkNow::Same) ReportAddressLink(how, payNo, linked, shownAddressNo);
            if (!differs.isEmpty())
                AlertInfo(QStringLiteral("The address of payee:") + kCrLf + kFive +
                          PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For) + QLatin1Char(' ') +
                          ParenNumber(payNo) + kCrLf + ChangedSinceReadWords() + kCrLf + differs.join(kCrLf) +
                          kCrLf + QStringLiteral("Nothing was changed."));
        }
    }
    if (!isNew || !stored || addressNo <= 0) return;
    const qint32 n = AdrNoList[0] + 1;
    if (qint32(AdrNoList.size()) <= n) AdrNoList.resize(size_t(n) + 1, 0);
    if (qint32(AdrPayNoList.size()) <= n) AdrPayNoList.resize(size_t(n) + 1, 0);
    AdrNoList[size_t(n)] = addressNo;
    AdrPayNoList[size_t(n)] = CurPay.Pay_No;
    AdrNoList[0] = n;
}

} // namespace mv
