/*
 * Turns typed text into a position in ActIdxList, where element 0 holds the count and the later
 * elements hold account numbers in name order. Short digit strings are tried as account numbers
 * first, other text by halving the index. Probes go through SetCurActNo, so a search moves CurAct
 * while it runs. A negative result carries the place where a missing name belongs. The same
 * positions drive the stepping to the next account that passes view and qualifier. Match state,
 * name cache and list title share one FindState for the whole process.
 */
#include "accounts/select/act_find.h"

#include "accounts/select/act_list_entry.h"
#include "accounts/select/act_list_table.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "platform/vb/vb_text.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QComboBox>

namespace mv {

namespace {

constexpr int kNameWidth = 255;
// The search in FindActbyName halves at most 22 times, which covers an index of up to 4194303
// accounts; larger ones are turned away before it starts.
constexpr qint32 kMaxIndexCount = 4194304; // 2 to the power 22

// The cached name holds only for the pair of cacheNo and cacheBuild, so a table built again makes
// it lapse without anyone clearing it.
struct FindState {
    short matchState = ActMatchNone;
    // CurAct's name as the account list of build cacheBuild gave it.
    qint32 cacheNo = 0;
    QString cacheName;
    bool cacheValid = false;
    qint64 cacheBuild = -1;
    QString title;
};

FindState& F() {
    static FindState state;
    return state;
}

// Names are compared as fields of exactly 255 characters: longer text is cut, shorter text gets
// blanks, so that trailing blanks never decide a comparison.
QString Pad(const QString& text) {
    return text.size() >= kNameWidth ? text.left(kNameWidth) : text + QString(kNameWidth - text.size(), ' ');
}

// The first `count` characters from the 0-based start, blank-padded as a 255-character
// field would give them.
QString Piece(const QString& padded, int start, int count) {
    QString piece = padded.mid(start, count);
    if (piece.size() < count) piece += QString(count - piece.size(), ' ');
    return piece;
}

// Empty text passes as all digits, so callers test for emptiness themselves.
bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The name key of the account at the position (made current by number and name).
QString ProbeName(qint32 position) {
    // Each probe overwrites CurAct's number and name. A caller that needs the former account must
    // save it first or set CurAct again afterwards.
    SetCurActNo(ActNoAtPos(position));
    return ActNameKey(CurAct.Account_Name);
}

// Whether the probed name fully matches the text: the head must begin the name and, with a
// "/" in the text, the text's "/" part must begin the name's own "/" part.
bool FullMatch(const QString& n, const QString& t, int h, int q) {
    // For the text "STOCK/IRA", h is 5 and q is 4. The name "STOCKS/IRA" matches: it begins with
    // "STOCK", and the four characters from its own "/" are "/IRA", although that "/" stands one
    // place further right.
    if (Piece(n, 0, h) != Piece(t, 0, h)) return false;
    if (q == 0) return true;
    const int s = int(n.indexOf(QLatin1Char('/'))) + 1;
    if (s == 0) return false;
    return Piece(n, s - 1, q) == Piece(t, h, q);
}

// Scans the run of head matches on both sides of the start; returns the number of full
// matches counted (the caller's count comes in) and moves result to the last one found.
void ScanActNameMatches(qint32 start, const QString& t, int h, int q, int counted, qint32& result) {
    // Names with the same head lie side by side in the index, so each direction ends at the first
    // name with another head. The start position itself is not visited; the caller has already
    // judged it.
    const qint32 n = ActIdxCount();
    auto visit = [&](qint32 position, bool& stop) {
        const QString name = ProbeName(position);
        if (Piece(name, 0, h) != Piece(t, 0, h)) return false;
        if (FullMatch(name, t, h, q)) {
            result = position;
            // With 1 passed in, the first further match already means several. With 0 passed in,
            // the first match is only counted and the second one means several. Either way stop
            // ends both loops, as more matches would change nothing.
            if (counted > 0) {
                F().matchState = ActMatchSeveral;
                stop = true;
            } else {
                ++counted;
            }
        }
        return true;
    };
    bool stop = false;
    for (qint32 p = start + 1; p <= n && !stop; ++p)
        if (!visit(p, stop)) break;
    for (qint32 p = start - 1; p >= 1 && !stop; --p)
        if (!visit(p, stop)) break;
}

// Where a name not in the index belongs: the first position whose whole upper-cased name sorts
// at or after it (count + 1 at the end). The head-and-"/" search above finds accounts by their
// parts, but a new name must go where its full name sorts, or the index leaves name order.
qint32 FullNamePlace(const QString& paddedUpper) {
    // Keeps the answer within low..high until they meet. With the names A, C, E and the text D,
    // the range 1..4 probes C and becomes 3..4, then probes E and closes on 3. An empty index
    // gives 1 without a probe.
    qint32 low = 1, high = ActIdxCount() + 1;
    while (low < high) {
        const qint32 mid = low + (high - low) / 2;
        if (ProbeName(mid) < paddedUpper)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void ReadCurrentKind1() {
    // The read runs with BalanceKind 1 whatever the caller had chosen, and the caller's kind is
    // put back so that a search does not change it.
    const qint16 kind = CurAct.BalanceKind;
    CurAct.BalanceKind = 1;
    ACTFileRead();
    CurAct.BalanceKind = kind;
}

} // namespace

short ActMatchState() {
    return F().matchState;
}

qint32 ActIdxCount() {
    if (ActIdxList.empty()) return 0;
    // The stored count is held to the elements really present, so every position from 1 to the
    // result can be used as a subscript. A stored count of 10 in a vector of 6 elements gives 5.
    return std::clamp<qint32>(ActIdxList[0], 0, qint32(ActIdxList.size()) - 1);
}

qint32 ActNoAtPos(qint32 position) {
    if (position < 1 || position > ActIdxCount()) return 0;
    return ActIdxList[size_t(position)];
}

qint32 ActPosOfNo(qint32 account) {
    // The index is ordered by name, so a number can only be found by going through it from the
    // start.
    const qint32 n = ActIdxCount();
    for (qint32 i = 1; i <= n; ++i)
        if (ActIdxList[size_t(i)] == account) return i;
    return 0;
}

qint32 StartPositionOfText(const QString& text, qint32 account) {
    const QString typed = UCaseByOption(vb::LTrim(text));
    if (typed.isEmpty()) return ActPosOfNo(account);
    qint32 result = 0;
    // A name not found comes back negative, as the place where it belongs; a caller that wants a
    // row to start on takes the absolute value. The search also leaves CurAct on another account.
    return FindActbyName(typed, result);
}

void ActPosinIdx(qint32& position) {
    position = ActPosOfNo(CurAct.Account_No);
}

void SetCurActNo(qint32 account) {
    // The table is made ready before the build count is compared, because getting it ready can
    // itself start a new build and outdate the cached name.
    EnsureActList();
    CurAct.Account_No = account;
    FindState& f = F();
    if (!(f.cacheValid && f.cacheNo == account && f.cacheBuild == ActListBuildCount())) {
        f.cacheName = Pad(ActNamefromList(account));
        f.cacheNo = account;
        f.cacheBuild = ActListBuildCount();
        f.cacheValid = true;
    }
    // Only number and name are now those of the account. The other fields of CurAct still belong
    // to the account read before, until a file read follows.
    CurAct.Account_Name = f.cacheName;
}

qint32 FindActbyName(const QString& text, qint32& result) {
    // The parts are taken from the name in capitals, the form every probe is compared in
    // (a capital form may be longer than the text typed).
    const QString t = ActNameKey(text);
    // The length comes from the text before padding, since the padded key would always count as
    // 255 characters.
    const int l = std::min<int>(int(text.toUpper().size()), kNameWidth);
    const int s = int(t.left(l).indexOf(QLatin1Char('/'))) + 1;
    // The text is split at its first "/": "STOCK/IRA" gives h = 5 and q = 4 with the "/" counted
    // in q. Without a "/" the whole text is the head and q is 0.
    const int h = s > 0 ? s - 1 : l;
    const int q = l - h;
    F().matchState = ActMatchNone;
    const qint32 n = ActIdxCount();
    const qint32 passed = result;
    if (n == 0) {
        // In an empty index a new name belongs at position 1, hence -1.
        result = -1;
        return result;
    }
    if (n >= kMaxIndexCount) {
        result = 0;
        return result;
    }
    qint32 c = 2;
    // Finds the smallest power of two with c - 1 >= n. For 10 accounts c is 16, so the search
    // starts at position 8 with step 8, and the steps 4, 2 and 1 can still reach every position.
    for (int k = 1; k <= 22; ++k) {
        c = qint32(1) << k;
        if (c - 1 >= n) break;
    }
    qint32 position = c / 2, step = c / 2;
    int direction = 1;
    qint32 lastHeadMatch = 0;
    bool first = true;
    bool found = false;
    for (;;) {
        QString name;
        if (first) {
            first = false;
            // Typing the full name of the account already current ends the search at once.
            const qint32 current = ActPosOfNo(CurAct.Account_No);
            // The name is fetched again by number before the comparison, because CurAct may hold a
            // name that a caller has edited or blanked.
            if (current > 0) SetCurActNo(CurAct.Account_No);
            if (current > 0 && ActNameKey(CurAct.Account_Name) == t) {
                // A non-zero result handed in is given back as it came; otherwise the answer is
                // the current account's own position.
                result = passed != 0 ? passed : current;
                F().matchState = ActMatchUnique;
                if (result > 0) {
                    SetCurActNo(ActNoAtPos(result));
                    ReadCurrentKind1();
                }
                return result;
            }
        }
        name = ProbeName(position);
        const QString nHead = Piece(name, 0, h), tHead = Piece(t, 0, h);
        if (nHead != tHead) {
            direction = tHead > nHead ? 1 : -1;
        } else {
            lastHeadMatch = position;
            int sN = 1;
            if (q > 0) sN = int(name.indexOf(QLatin1Char('/'))) + 1;
            if (sN == 0) {
                // The head fits but the name has no "/", so the next character decides. For
                // "STOCK/IRA" against "STOCKS", "/" sorts before "S" and the search goes back;
                // against plain "STOCK", "/" sorts after the blank and it goes on.
                direction = Piece(t, h, 1) > Piece(name, h, 1) ? 1 : -1;
            } else {
                // Without a "/" in the text q is 0, both pieces are empty and equal, and the
                // matching head alone is a hit.
                const QString nPart = Piece(name, sN - 1, q), tPart = Piece(t, h, q);
                if (nPart == tPart) {
                    found = true;
                    break;
                }
                direction = tPart > nPart ? 1 : -1;
            }
        }
        step /= 2;
        if (step == 0) break;
        position += direction * step;
        bool ended = false;
        // The starting power of two can exceed the count, so a step may overshoot the end. With 10
        // accounts the move from 8 to 12 is taken back by 2 to position 10, and the halving goes
        // on from there.
        while (position > n) {
            direction = -1;
            step /= 2;
            if (step == 0) {
                ended = true;
                break;
            }
            position -= step;
        }
        if (ended) break;
    }
    if (found) {
        result = position;
        F().matchState = ActMatchUnique;
        // The probed position counts as the first match, so this scan only has to settle whether
        // there are several. The position it moves result to is replaced just below.
        ScanActNameMatches(position, t, h, q, 1, result);
        // The search stops at any name the text begins ("LOT 2025_SLD#1" for "LOT 2025"): the
        // account the text names whole, when there is one, is the one found.
        result = position;
        // The match state stays as the scan set it, so a whole-name hit can still be reported as
        // one of several.
        if (q == 0) {
            const QString whole = ActNameKey(vb::RTrim(text));
            const qint32 place = FullNamePlace(whole);
            if (place >= 1 && place <= n && ProbeName(place) == whole) result = place;
        }
    } else {
        // The last direction tells on which side of the last probe the name belongs: at position 5
        // it gives -5 when the name sorts before the probe and -6 when it sorts after.
        result = direction == -1 ? -position : -(position + 1);
        result = -std::clamp<qint32>(-result, 1, n + 1);
        // Within a run of equal heads the "/" parts need not be in order, so the halving can pass
        // by a full match. The run around the last head match is therefore searched one by one
        // before the name counts as missing.
        if (lastHeadMatch > 0 && s > 0) {
            qint32 scanResult = result;
            ScanActNameMatches(lastHeadMatch, t, h, q, 0, scanResult);
            if (scanResult > 0) {
                result = scanResult;
                if (F().matchState != ActMatchSeveral) F().matchState = ActMatchUnique;
            }
        }
    }
    if (result > 0) {
        SetCurActNo(ActNoAtPos(result));
        ReadCurrentKind1();
    }
    return result;
}

qint32 FindAct(QString& text, qint32& mode) {
    text = UCaseByOption(vb::LTrim(text));
    // Digits that are no account's number fall through to the name search, since a name may
    // consist of digits too. Leading zeros are ignored: "00012" looks for account 12.
    if (text.size() >= 1 && text.size() <= 5 && AllDigits(text)) {
        const qint32 number = text.toInt();
        const qint32 position = number > 0 ? ActPosOfNo(number) : 0;
        if (position > 0) {
            CurAct.Account_No = number;
            ACTFileRead();
            text = vb::RTrim(CurAct.Account_Name);
            return position;
        }
    }
    // Nothing typed opens the selection list at its first row. A cancelled list returns 0 and
    // leaves the text empty.
    if (text.isEmpty()) {
        qint32 position = 1;
        const qint32 answer = SelectAct(position, QString());
        if (answer <= 0) return answer;
        text = vb::RTrim(CurAct.Account_Name);
        return answer;
    }
    qint32 result = 0;
    FindActbyName(text, result);
    if (result < 0) {
        if (mode == -1) return result;
        if (mode == 1 || mode == 3) {
            // The place is worked out before CurAct is written, because the probes of
            // FullNamePlace would overwrite the new name and number. The negative number marks the
            // account as not yet in the index.
            result = -FullNamePlace(ActNameKey(text));
            CurAct.Account_Name = Pad(text);
            CurAct.Account_No = result;
            mode = result;
            return result;
        }
        AlertInfo(QStringLiteral("Account:\r\n     ") + text.trimmed() + QStringLiteral("\r\nnot found."));
        CurAct.Account_Name = QString(kNameWidth, ' ');
        return result;
    }
    // Several matches are put to the user, with the list opened at the one found. Cancelling
    // clears the text, so that the ambiguous entry does not stay in the field.
    if (result > 0 && ActMatchState() == ActMatchSeveral && mode != 3) {
        qint32 position = result;
        const qint32 answer = SelectAct(position, QString());
        if (answer <= 0) {
            text.clear();
            return 0;
        }
        text = vb::RTrim(CurAct.Account_Name);
        result = answer;
    } else if (result > 0) {
        SetCurActNo(ActNoAtPos(result));
    }
    // FindActbyName read the account with BalanceKind 1; this second read uses the caller's own
    // kind.
    ACTFileRead();
    return result;
}

qint32 FindActExact(QString& text, qint32& mode) {
    text = UCaseByOption(vb::LTrim(text));
    // Short numbers and empty text have no exact-name meaning here and take the ordinary route,
    // where empty text does open the list.
    if (text.isEmpty() || (text.size() <= 5 && AllDigits(text))) return FindAct(text, mode);
    const QString t = ActNameKey(text);
    const qint32 n = ActIdxCount();
    const qint32 low = FullNamePlace(t);
    F().matchState = ActMatchNone;
    // The place can be count + 1, which is no position, so the bound is tested before the probe.
    // When the name exists, the first name not below it is the name itself.
    if (low <= n && ProbeName(low) == t) {
        F().matchState = ActMatchUnique;
        SetCurActNo(ActNoAtPos(low));
        ACTFileRead();
        text = vb::RTrim(CurAct.Account_Name);
        return low;
    }
    const qint32 result = -low;
    if (mode == 1 || mode == 3) {
        CurAct.Account_Name = Pad(text);
        CurAct.Account_No = result;
        mode = result;
    } else if (mode != -1) {
        AlertInfo(QStringLiteral("Account:\r\n     ") + text.trimmed() + QStringLiteral("\r\nnot found."));
        CurAct.Account_Name = QString(kNameWidth, ' ');
    }
    return result;
}

void ActNobyName(const QString& name, qint32& number) {
    EnsureActList();
    number = 0;
    // Row 0 is skipped. The comparison respects case and blanks, and the first of several equal
    // names wins.
    for (size_t r = 1; r < ActListTable.size(); ++r)
        if (ActListTable[r][0] == name) {
            number = ActListTable[r][1].toInt();
            return;
        }
}

qint32 ActNobyName(const QString& name) {
    qint32 number = 0;
    ActNobyName(name, number);
    return number;
}

bool IncludeFormat(qint32 formatType, short includeSold) {
    // A non-zero includeSold lets every format through; otherwise formats that IsSoldFt recognises
    // are left out.
    return includeSold != 0 || !IsSoldFt(qint16(formatType));
}

bool IsInactiveinYear(const QString& fromYear, const QString& toYear) {
    const QString y = QString::number(CurYear);
    const QString from = fromYear.trimmed(), to = toYear.trimmed();
    // Years are compared as text, which orders four-digit years correctly. In 2024 a start of 2025
    // or an end of 2023 means inactive, while an end of 2024 is still active; a blank year sets no
    // limit.
    return (!from.isEmpty() && from > y) || (!to.isEmpty() && to < y);
}

namespace {
std::function<int()>& ViewProvider() {
    static std::function<int()> provider;
    return provider;
}
} // namespace

void SetActListViewProvider(std::function<int()> provider) {
    // Setting an empty function hands the choice back to the saved setting.
    ViewProvider() = std::move(provider);
}

int ActListViewChoice() {
    if (ViewProvider()) return ViewProvider()();
    // The setting is stored under the list title, so each title keeps its own view. A saved value
    // outside 1 to 3 counts as 1.
    const long value = ReadQMWinIniNum(ActBoxCaption(), QStringLiteral("ViewActive"), 1);
    return value >= 1 && value <= 3 ? int(value) : 1;
}

bool ActMatchesView(const QString& fromYear, const QString& toYear) {
    switch (ActListViewChoice()) {
    case 1:
        return !IsInactiveinYear(fromYear, toYear);
    case 2:
        return IsInactiveinYear(fromYear, toYear);
    case 3:
        return true;
    default:
        // A provider answering outside 1 to 3 matches no account at all.
        return false;
    }
}

// With direction 0 the account at position is tested before any move, and only then does
// afterFirst set the way. Both position and direction are changed for the caller.
void StepQualifiedAct(short& direction, short afterFirst, qint32& position) {
    HourglassOn();
    const qint32 n = ActIdxCount();
    if (n == 0) {
        HourglassOff();
        return;
    }
    if (position <= 0) ActPosinIdx(position);
    // Two zero directions would test the same account for ever, so the stepping then goes forward.
    if (direction == 0 && afterFirst == 0) afterFirst = 1;
    int wraps = 0;
    bool passes = false;
    for (;;) {
        position += direction;
        if (position <= 0) {
            position = n;
            // Bringing an unusable start position into range is not a trip round the index and is
            // not counted.
            if (direction != 0) ++wraps;
        } else if (position > n) {
            position = 1;
            if (direction != 0) ++wraps;
        }
        CurAct.Account_No = ActNoAtPos(position);
        double from = 0, to = 0;
        ACTFileReadDates(from, to);
        // The view needs only the two dates, so it is tested first and the qualifier is asked just
        // for accounts that pass it.
        passes = ActMatchesView(ACTStartYearText(from), ACTDeleteYearText(to));
        if (passes) {
            short flag = 1;
            AcctPassesQualifier(flag);
            passes = flag >= 1;
        }
        if (direction == 0) direction = afterFirst;
        // Two wraps ensure that each account has been tested, wherever the stepping began. From
        // position 3 of 5 going forward it tests 4 and 5, then 1 to 5, and ends on reaching 1
        // again.
        if (passes || wraps >= 2) break;
    }
    HourglassOff();
    if (!passes) NoQualifiedActsMsg();
}

void StepActText(short direction, QString& text) {
    const QString typed = UCaseByOption(vb::LTrim(text));
    short dir = direction;
    qint32 position = 0;
    if (typed.isEmpty()) {
        // Direction 0 makes the current account itself the first candidate, as nothing was typed
        // to step away from.
        dir = 0;
    } else if (typed.toUpper() != vb::RTrim(CurAct.Account_Name).toUpper()) {
        // Text that differs from the current account names a new starting point, which is shown
        // itself if it passes. Only unchanged text steps straight to the neighbour.
        qint32 result = 0;
        position = FindActbyName(typed, result);
        dir = 0;
    }
    StepQualifiedAct(dir, direction, position);
    text = vb::RTrim(CurAct.Account_Name);
}

void StepActCombo(short direction, QComboBox* combo) {
    QString text = combo->currentText();
    StepActText(direction, text);
    combo->setEditText(text);
    combo->setFocus();
}

void ReloadActIdx() {
    // The table and the cached name are dropped along with the old index, so the next look-up
    // takes its names from fresh rows.
    LoadActIdx();
    InvalidateActList();
    F().cacheValid = false;
}

bool RefreshActIdxIfChanged() {
    // The count alone misses another user's rename, or a delete and an add: the digest of the
    // numbers and names sees them.
    const qint32 held = ActIdxList.empty() ? 0 : ActIdxList[0];
    // The digest is worked out only when the counts agree, since a different count already proves
    // a change.
    if (ActIdxCountChecked() == held && ACTIDXSQLDigest() == ActIdxLoadedDigest()) return false;
    ReloadActIdx();
    return true;
}

int NoQualifiedActsMsg() {
    return AlertInfo(QStringLiteral("No accounts for qualifier:\r\n     ") + AcctQualCaption());
}

QString SetActBoxCaption(const QString& title) {
    F().title = title;
    return title;
}

QString ActBoxCaption() {
    return F().title.trimmed().isEmpty() ? QStringLiteral("Select Account") : F().title;
}

void ForgetActNameCache() {
    F().cacheValid = false;
}

void ResetActFind() {
    // A view provider that has been set stays in place, as it is kept outside FindState.
    F() = FindState();
}

} // namespace mv
