#include "download/ofx_parser.h"

#include "download/acct_ids.h"
#include "download/ofx_tags.h"
#include "download/qif_parser.h"
#include "engine/readers/ofx_pos_record.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "shell/alerts.h"
#include "shell/box_tally.h"
#include "shell/strings.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace mv {

namespace {

using namespace ofx;

// One security's description of a security list, as the rows take it.
struct FileSecurity {
    QString uniqueId, ticker, name, word;
    QString underlying; // an option's underlying security (its unique id)
    int rowsAt = -1;    // the rows written when it named them (-1: not yet)
};

struct InvState {
    bool inOFX = false, acctMatched = false, inTranList = false, inSecList = false, inBal = false;
    bool inTran = false, inSecId = false;
    bool aggOpen = false; // a transaction's aggregate is open (inTran is also set to skip invalid tags)
    LineTags tags;
    QString acctId, brokerId, dtAsOf;
    QString aggTag;
    QString amount, settle, trade, units, commission, memo, name, trnType, checkNum, uniqueId, incomeType,
        tferAction, buyType, sellType, optBuyType, optSellType, accrdInt;
    // A split's ratio, units and cash for a fraction, and what a transfer in says its shares cost.
    QString numerator, denominator, oldUnits, newUnits, fracCash, avgCostBasis, unitPrice;
    // The transaction's own ID (INVTRAN's, or the STMTTRN's of a cash transaction): what names it
    // in every later statement, whatever else changes.
    QString fitId;
    bool accrued = false;
    // A TOTAL or TRNAMT, and a UNITS, was given (perhaps empty).
    bool amountGiven = false, unitsGiven = false;
    QString secType, code;
    OFXSecIdPlaces secIds;
    QString secTicker, secName, secPrice;
    QString secWord; // the type word of the security description being read ("" for none)
    // A security list names the securities of every statement of its file, whichever comes
    // first: its descriptions are kept for the rows read after them.
    bool fileMatched = false; // a statement of the file is the current account's
    int rowsWritten = 0;      // transactions handed to the row writer in this file
    std::vector<FileSecurity> fileSecs;
    QHash<QString, size_t> fileSecAt; // unique id -> place in fileSecs
};

struct BankState {
    QString acctId, org;
    bool acctMatched = false, inTranList = false, inTran = false, inBal = false;
    bool strayTran = false; // the open STMTTRN stands after its list's closing tag
    bool tranOpen = false;  // a STMTTRN is open (inTran is also set to skip invalid tags)
    QString amount, date, memo, name, trnType, checkNum, refNum, fitId;
    QString lastTranTag;
    LineTags tags;
};

struct PosFileSecurity {
    QString uniqueId;
    OFXPosRecord record;
    int rowsAt = -1; // the positions added when it completed them
};

struct PosState {
    QString acctId;
    bool acctMatched = false, inPosList = false, inSecList = false, inPos = false, inSecId = false;
    bool inTranList = false;
    bool posOpen = false;  // a position's aggregate is open (inPos is also set to skip invalid tags)
    bool tranOpen = false; // a transaction's aggregate is open in the transaction list
    QString secInfoTag;    // the opening tag of the security description being read ("" for none)
    QString lastPosTag;
    QString uniqueId;      // the position's
    OFXSecIdPlaces secIds; // the security description's
    OFXPosRecord record;
    LineTags tags;
    // As in the transaction parser, the descriptions of the file are kept for the positions
    // read after them.
    int rowsAdded = 0; // positions handed to the store in this file
    std::vector<PosFileSecurity> fileSecs;
    QHash<QString, size_t> fileSecAt; // unique id -> place in fileSecs
};

struct Switches {
    bool invalidTag = false, optBuy = false, optSell = false, incomeCode = false, incomeSecType = false;
    bool posInvalidTag = false, bankInvalidTag = false, secInfoType = false;
};

struct OFXState {
    bool inComment = false; // inside an SGML comment that began on an earlier line
    InvState inv;
    BankState bank;
    PosState pos;
    Switches switches;
    QString stmtStart, stmtEnd;
};

OFXState& S() {
    static OFXState s;
    return s;
}

bool AmountPositive(const QString& amount) {
    return vb::Val(amount) > 0;
}

const QString& Negated(const QString& amount) {
    // Statements repeat their amounts (fees, dividends, the same purchase): the number's
    // text is kept by the amount's text.
    struct Slot {
        QString amount, negated;
        bool used = false;
    };
    static std::array<Slot, 64> seen;
    size_t h = size_t(amount.size());
    for (QChar c : amount)
        h = h * 31 + c.unicode();
    Slot& slot = seen[h % seen.size()];
    if (!slot.used || slot.amount != amount) {
        AssignText(slot.amount, amount); // (a copy: the amount's own storage stays unshared)
        slot.negated = vb::NumberText(-vb::Val(amount) + 0.0);
        slot.used = true;
    }
    return slot.negated;
}

// A memo or name as the rows show it: "&amp;" unescaped, trimmed. Most hold no "&" at all.
QString UnescapedText(const QString& value) {
    if (value.isEmpty() || value.contains(QLatin1Char('&'))) return UnescapeAmp(value).trimmed();
    return value.trimmed();
}

// The same into a transaction's field, its storage reused.
void SetUnescapedText(QString& field, const TagValue& value) {
    const QStringView chars = value.View();
    if (chars.isEmpty() || FindChar(chars, u'&') >= 0)
        field = UnescapeAmp(value.Text()).trimmed();
    else
        AssignText(field, Trimmed(chars));
}

// A field emptied for the next transaction keeps its storage (unless another text shares it).
void EmptyField(QString& field) {
    if (field.isEmpty()) return; // (most are: a transaction fills a few of them)
    if (field.isDetached())
        field.resize(0);
    else
        field.clear();
}

// The aggregates that end an investment transaction, told apart once per closing tag.
enum class Agg : quint8 {
    None,
    BuyDebt,
    BuyMF,
    BuyOpt,
    BuyOther,
    BuyStock,
    ClosureOpt,
    Income,
    InvBankTran,
    InvExpense,
    JrnlFund,
    JrnlSec,
    MarginInterest,
    Reinvest,
    RetOfCap,
    SellDebt,
    SellMF,
    SellOpt,
    SellOther,
    SellStock,
    Split,
    Transfer,
};

// The aggregate a closing tag (upper case) ends; None for any other tag. Read at the end of
// every transaction: the length and the first letter leave a name or two to compare.
Agg ClosingAgg(const QString& upper) {
    struct Name {
        QStringView tag;
        Agg agg;
    };
    static constexpr Name aggs[] = {
        {u"</BUYDEBT>", Agg::BuyDebt},       {u"</BUYMF>", Agg::BuyMF},
        {u"</BUYOPT>", Agg::BuyOpt},         {u"</BUYOTHER>", Agg::BuyOther},
        {u"</BUYSTOCK>", Agg::BuyStock},     {u"</CLOSUREOPT>", Agg::ClosureOpt},
        {u"</INCOME>", Agg::Income},         {u"</INVBANKTRAN>", Agg::InvBankTran},
        {u"</INVEXPENSE>", Agg::InvExpense}, {u"</JRNLFUND>", Agg::JrnlFund},
        {u"</JRNLSEC>", Agg::JrnlSec},       {u"</MARGININTEREST>", Agg::MarginInterest},
        {u"</REINVEST>", Agg::Reinvest},     {u"</RETOFCAP>", Agg::RetOfCap},
        {u"</SELLDEBT>", Agg::SellDebt},     {u"</SELLMF>", Agg::SellMF},
        {u"</SELLOPT>", Agg::SellOpt},       {u"</SELLOTHER>", Agg::SellOther},
        {u"</SELLSTOCK>", Agg::SellStock},   {u"</SPLIT>", Agg::Split},
        {u"</TRANSFER>", Agg::Transfer},
    };
    const qsizetype n = upper.size();
    if (n < 3) return Agg::None;
    const auto* chars = reinterpret_cast<const char16_t*>(upper.constData());
    for (const Name& a : aggs)
        if (a.tag.size() == n && a.tag.utf16()[2] == chars[2] && std::equal(chars, chars + n, a.tag.utf16()))
            return a.agg;
    return Agg::None;
}

QString AggTrnCode(Agg agg, const QString& incomeType, QString& amount, const QString& tferAction,
                   const QString& buyType, const QString& sellType, const QString& optBuyType,
                   const QString& optSellType, const QString& brokerId, const QString& trnType);
QString AggSecType(Agg agg, const QString& incomeType);

// The aggregates that the OFX 1.x and 2.x definitions let stand inside a transaction, at any
// depth: they are that transaction's, wherever else their names appear. The ones that name
// an account (the other side of a transfer) are most easily taken for a statement's own.
bool IsTransactionPart(const QString& tag) {
    static const QStringList names = {
        // inside an investment transaction
        "INVTRAN", "SECID", "INVBUY", "INVSELL", "CURRENCY", "ORIGCURRENCY", "INVACCTFROM", "INVACCTTO",
        // the bank transaction inside INVBANKTRAN, and a bank statement's own
        "STMTTRN", "PAYEE", "BANKACCTTO", "CCACCTTO", "IMAGEDATA", "LOANPMTINFO", "ESCRWAMT"};
    if (tag.size() < 3 || !tag.startsWith(QLatin1Char('<')) || !tag.endsWith(QLatin1Char('>'))) return false;
    const qsizetype from = tag[1] == QLatin1Char('/') ? 2 : 1;
    const QStringView name = QStringView(tag).mid(from, tag.size() - from - 1);
    for (const QString& n : names)
        if (name == n) return true;
    return false;
}

void ClearInvFields(InvState& s) {
    for (QString* field : {&s.amount, &s.settle, &s.trade, &s.units, &s.commission, &s.memo, &s.name,
                           &s.trnType, &s.checkNum, &s.uniqueId, &s.incomeType, &s.tferAction, &s.buyType,
                           &s.sellType, &s.optBuyType, &s.optSellType, &s.accrdInt, &s.fitId, &s.numerator,
                           &s.denominator, &s.oldUnits, &s.newUnits, &s.fracCash, &s.avgCostBasis, &s.unitPrice})
        EmptyField(*field);
    s.accrued = s.amountGiven = s.unitsGiven = false;
}

void CloseInvTransaction(InvState& s, const QString& closing, bool& skipped) {
    // (Tags reach the parsers in upper case.)
    const Agg agg = ClosingAgg(closing);
    ++s.rowsWritten;
    // The numbers are read once, as the statement gives them, before anything turns a sign
    // round: each becomes its plain form ("(12.50)" is -12.50), or refuses the transaction (a
    // text that is no number read as 0 would load as a real amount). An amount or quantity
    // given empty is none, and so is a cash line without its amount. An accrued interest given
    // empty is none: no row of it.
    if (s.accrued && s.accrdInt.trimmed().isEmpty()) s.accrued = false;
    if (!TakeStatementAmount(QStringLiteral("amount"), s.amount, s.amountGiven || agg == Agg::InvBankTran, true) ||
        !TakeStatementAmount(QStringLiteral("commission"), s.commission, false, true) ||
        !TakeStatementAmount(QStringLiteral("quantity"), s.units, s.unitsGiven, true) ||
        (s.accrued && !TakeStatementAmount(QStringLiteral("amount"), s.accrdInt, true, true))) {
        s.inTran = s.aggOpen = false;
        s.aggTag = closing;
        return;
    }
    s.secType = AggSecType(agg, s.incomeType);
    s.code = AggTrnCode(agg, s.incomeType, s.amount, s.tferAction, s.buyType, s.sellType, s.optBuyType,
                        s.optSellType, s.brokerId, s.trnType);
    const bool positiveAmount = agg == Agg::BuyDebt || agg == Agg::BuyMF || agg == Agg::BuyOpt ||
                                agg == Agg::BuyOther || agg == Agg::BuyStock || agg == Agg::Reinvest;
    if (positiveAmount && vb::Val(s.amount) < 0) AssignText(s.amount, Negated(s.amount));
    if (s.trnType.isEmpty()) AssignText(s.trnType, s.aggTag);
    if (agg == Agg::Split) {
        // The split's ratio travels in its row's type; the shares it gives in its quantity.
        const auto number = [](const QString& text) { return text.isEmpty() ? 0.0 : vb::Val(OFXNumberText(text)); };
        s.trnType = SplitRowMarker(number(s.numerator), number(s.denominator), number(s.oldUnits),
                                   s.newUnits.isEmpty() ? -1.0 : number(s.newUnits));
        if (s.units.isEmpty() && !s.oldUnits.isEmpty() && !s.newUnits.isEmpty())
            s.units = vb::NumberText(vb::Val(OFXNumberText(s.newUnits)) - vb::Val(OFXNumberText(s.oldUnits)) + 0.0);
        // Cash paid for a fraction of a share comes in: the row's deposit.
        const double cash = number(s.fracCash);
        if (cash > 0 && !s.amountGiven) s.amount = vb::NumberText(-std::round(cash * 100) / 100);
    } else if (agg == Agg::Transfer && s.code == TrnCode(3) && vb::Val(s.amount) == 0) {
        // Shares transferred in cost what the statement says: their average cost, else their
        // price, for each unit. Without either the row waits for the cost to be typed.
        const double units = std::fabs(vb::Val(OFXNumberText(s.units)));
        const QString& each = !s.avgCostBasis.isEmpty() ? s.avgCostBasis : s.unitPrice;
        const double basis = std::round(units * vb::Val(OFXNumberText(each)) * 100) / 100;
        if (basis > 0) s.amount = vb::NumberText(basis);
    }
    if (s.settle.isEmpty()) AssignText(s.settle, s.trade);
    bool refused = false;
    AddOFXInvRow(s.acctId, s.code, s.settle, s.trade, s.amount, s.units, s.uniqueId, s.name, s.secType,
                 s.memo, s.brokerId, s.commission, s.trnType, s.checkNum, refused, s.fitId);
    if (refused) {
        // A transaction without a date is refused (and counted) once, not once per row it
        // would have made.
        skipped = true;
        s.inTran = s.aggOpen = false;
        s.aggTag = closing;
        return;
    }
    if (agg == Agg::Reinvest)
        AddOFXInvRow(s.acctId, TrnCode(3), s.settle, s.trade, s.amount, s.units, s.uniqueId, s.name,
                     s.secType, s.memo, s.brokerId, s.commission, s.trnType, s.checkNum, skipped,
                     AddedRowOwnId(s.fitId, TrnCode(3)));
    if (s.accrued)
        AddOFXInvRow(s.acctId, TrnCode(7), s.settle, s.trade, s.accrdInt,
                     vb::NumberText(std::fabs(vb::Val(s.units))), s.uniqueId, s.name, s.secType, s.memo,
                     s.brokerId, QString(), QStringLiteral("<ACCRDINT>"), s.checkNum, skipped,
                     AddedRowOwnId(s.fitId, TrnCode(7)));
    s.inTran = s.aggOpen = false;
    s.aggTag = closing;
}

void InvTranListTag(InvState& s, const QString& tag, InvTag k, const TagValue& value, bool& skipped) {
    if (k == InvTag::OpenDtstart) {
        SetStmtDateStart(value.Text());
    } else if (k == InvTag::OpenDtend) {
        SetStmtDateEnd(value.Text());
    } else if (k == InvTag::EndDtstart || k == InvTag::EndDtend) {
    } else if (k == InvTag::AggregateOpen) {
        if (s.inTran)
            TallyMsgBox(QStringLiteral("Starting a new OFX transaction"),
                        QStringLiteral("Starting a new OFX transaction: ") + tag + kCrLf +
                            QStringLiteral(" before finishing another transaction:") + kCrLf + s.aggTag +
                            kCrLf + QStringLiteral("Comment:") + s.memo);
        ClearInvFields(s);
        s.inTran = s.aggOpen = true;
        s.aggTag = tag;
    } else if (k == InvTag::AggregateEnd) {
        CloseInvTransaction(s, tag, skipped);
    } else if (k == InvTag::OpenIncometype) {
        AssignText(s.incomeType, value.View());
    } else if (k == InvTag::OpenBuytype) {
        AssignText(s.buyType, value.View());
    } else if (k == InvTag::OpenSelltype) {
        AssignText(s.sellType, value.View());
    } else if (k == InvTag::OpenOptbuytype) {
        AssignText(s.optBuyType, value.View());
    } else if (k == InvTag::OpenOptselltype) {
        AssignText(s.optSellType, value.View());
    } else if (k == InvTag::OpenCommission) {
        AssignText(s.commission, value.View());
    } else if (k == InvTag::OpenDttrade) {
        AssignText(s.trade, value.View());
    } else if (k == InvTag::OpenUnits) {
        AssignText(s.units, value.View());
        s.unitsGiven = true;
    } else if (k == InvTag::OpenTferaction) {
        AssignText(s.tferAction, value.View());
    } else if (k == InvTag::OpenTrntype) {
        AssignText(s.trnType, value.View());
    } else if (k == InvTag::OpenChecknum) {
        AssignText(s.checkNum, value.View());
    } else if (k == InvTag::OpenFitid) {
        if (s.inTran) AssignText(s.fitId, value.View());
    } else if (k == InvTag::OpenDtsettle || k == InvTag::OpenDtposted) {
        AssignText(s.settle, value.View());
    } else if (k == InvTag::OpenTotal || k == InvTag::OpenTrnamt) {
        AssignText(s.amount, value.View());
        s.amountGiven = true;
    } else if (k == InvTag::OpenMemo) {
        SetUnescapedText(s.memo, value);
    } else if (k == InvTag::OpenName) {
        SetUnescapedText(s.name, value);
    } else if (k == InvTag::OpenAccrdint) {
        AssignText(s.accrdInt, value.View());
        s.accrued = true;
    } else if (k == InvTag::OpenNumerator) {
        AssignText(s.numerator, value.View());
    } else if (k == InvTag::OpenDenominator) {
        AssignText(s.denominator, value.View());
    } else if (k == InvTag::OpenOldunits) {
        AssignText(s.oldUnits, value.View());
    } else if (k == InvTag::OpenNewunits) {
        AssignText(s.newUnits, value.View());
    } else if (k == InvTag::OpenFraccash) {
        AssignText(s.fracCash, value.View());
    } else if (k == InvTag::OpenAvgcostbasis) {
        AssignText(s.avgCostBasis, value.View());
    } else if (k == InvTag::OpenUnitprice) {
        if (s.inTran) AssignText(s.unitPrice, value.View());
    } else if (k == InvTag::OpenSecid) {
        s.inSecId = true;
    } else if (k == InvTag::EndSecid) {
        s.inSecId = false;
    } else if (k == InvTag::OpenUniqueid) {
        if (s.inSecId) AssignText(s.uniqueId, value.View());
    } else if (!s.inTran) {
        AskContinueMessages(QStringLiteral("Invalid transaction tag: ") + tag + kCrLf +
                                QStringLiteral("Skip investment transaction data"),
                            S().switches.invalidTag);
        s.inTran = true;
    }
}

// A security's description has ended (at its closing tag, or where it was left open): it
// names its security in the rows, and is kept for the rows of the file read after it.
void EndInvSecInfo(InvState& s, const QString& word) {
    FileSecurity sec{s.secIds.Id(), s.secTicker, s.secName, word, s.secIds.SecondId()};
    s.secWord.clear();
    if (s.fileMatched) {
        SetOFXSecInfo(sec.uniqueId, sec.ticker, sec.name, sec.word);
        sec.rowsAt = s.rowsWritten;
    }
    if (sec.uniqueId.isEmpty()) return;
    const auto at = s.fileSecAt.constFind(sec.uniqueId);
    if (at != s.fileSecAt.constEnd()) {
        s.fileSecs[at.value()] = std::move(sec);
    } else {
        s.fileSecAt.insert(sec.uniqueId, s.fileSecs.size());
        s.fileSecs.push_back(std::move(sec));
    }
}

// A description opened while another is still open (its end tag missing): the other keeps its
// security, and the user is told, as for a position left open.
void WarnSecInfoLeftOpen(const QString& tag, const QString& openTag, const QString& uniqueId) {
    TallyMsgBox(QStringLiteral("Starting a new OFX security"),
                QStringLiteral("Starting a new OFX security: ") + tag + kCrLf +
                    QStringLiteral(" before finishing another security:") + kCrLf + openTag + kCrLf +
                    QStringLiteral("CUSIP:") + uniqueId);
}

void InvSecListTag(InvState& s, const QString& tag, InvTag k, const QString& value) {
    const QString word = k == InvTag::SecInfo ? SecInfoWord(tag) : QString();
    if (!word.isEmpty()) {
        if (tag.startsWith(QStringLiteral("</"))) {
            EndInvSecInfo(s, word.toLower());
        } else {
            if (!s.secWord.isEmpty()) {
                WarnSecInfoLeftOpen(tag, QStringLiteral("<") + s.secWord.toUpper() + QStringLiteral("INFO>"),
                                    s.secIds.Id());
                EndInvSecInfo(s, s.secWord);
            }
            s.secIds.Begin();
            s.secTicker.clear();
            s.secName.clear();
            s.secPrice.clear();
            s.secWord = word.toLower();
        }
    } else if (s.secIds.Take(tag, value)) {
    } else if (k == InvTag::OpenTicker) {
        s.secTicker = value.trimmed();
    } else if (k == InvTag::OpenSecname) {
        s.secName = UnescapedText(value);
    } else if (k == InvTag::OpenUnitprice) {
        s.secPrice = value;
    }
}

// The file has ended: a security list read before rows of the file that it names (before
// their statement, or before the statement of the account at all) names them now.
void EndInvFileSecurities(InvState& s) {
    if (!s.fileMatched) return;
    for (const FileSecurity& sec : s.fileSecs)
        if (sec.rowsAt != s.rowsWritten) SetOFXSecInfo(sec.uniqueId, sec.ticker, sec.name, sec.word);
}

// A transaction or list left open (its end tag missing) ends where its statement, its
// message set or the file ends, or the next statement begins: the transaction stays its
// statement's row with what it has read, and the next statement's account is not taken for
// a transfer's other side.
void EndOpenInvTransaction(InvState& s, bool& skipped) {
    if (s.aggOpen && s.acctMatched) CloseInvTransaction(s, QStringLiteral("</") + s.aggTag.mid(1), skipped);
    if (s.aggOpen) s.inTran = s.aggOpen = false;
    s.inTranList = false;
}

// The same for the security list: a description left open still gives its security.
void EndOpenInvSecList(InvState& s) {
    if (!s.secWord.isEmpty()) EndInvSecInfo(s, s.secWord);
    s.inSecList = false;
}

void DispatchInvTag(const QString& tag, InvTag k, const TagValue& v, bool& skipped, bool& acctFound) {
    auto& s = S().inv;
    if (tag.isEmpty()) return;
    // What a tag ends follows where it stands: an account named inside a transaction (the
    // other side of a transfer) is part of it; anywhere else it starts a statement.
    const bool edge = k == InvTag::StatementEdge || k == InvTag::OpenInvacctfrom || k == InvTag::EndInvtranlist ||
                      k == InvTag::OpenInvbal || k == InvTag::OpenSeclist || k == InvTag::OpenOfx;
    if ((s.inTranList || s.aggOpen) && edge && !(s.aggOpen && IsTransactionPart(tag)))
        EndOpenInvTransaction(s, skipped);
    if (s.inSecList && (edge || k == InvTag::EndSeclist)) EndOpenInvSecList(s);
    if (k == InvTag::OpenOfx) {
        s.inOFX = true;
        S().bank.org.clear();
        s.brokerId.clear();
        s.acctId.clear();
        s.dtAsOf.clear();
        SetStmtDateStart(QString());
        SetStmtDateEnd(QString());
        s.acctMatched = false;
        s.inBal = false;
        return;
    }
    if (k == InvTag::OpenBrokerid) {
        // The broker of an account named inside a transaction is not the statement's.
        if (!s.inTranList) s.brokerId = v.Text();
        return;
    }
    // The sign-on's organisation names the bank of a bank statement later in the file; the
    // loader sends the sign-on here, the bank statement to the bank parser.
    if (k == InvTag::OpenOrg) {
        S().bank.org = v.Text();
        return;
    }
    // The list flags follow every statement, matched or not, so that an account named
    // inside a transaction list is known for what it is.
    if (k == InvTag::OpenInvtranlist) {
        s.inTranList = true;
        return;
    }
    if (k == InvTag::EndInvtranlist) {
        s.inTranList = false;
        return;
    }
    if (k == InvTag::OpenAcctid) {
        // Only the statement's own account decides; the other account of a transfer inside
        // the transaction list does not switch the statement off.
        if (s.inTranList) return;
        s.acctId = v.Text();
        s.acctMatched = IsCurrentAcctId(v.Text(), GetBrokerAcctNo());
        if (s.acctMatched) acctFound = s.fileMatched = true;
        return;
    }
    if (k == InvTag::OpenDtasof) {
        if (s.inOFX) s.dtAsOf = v.Text();
        return;
    }
    // The security list belongs to no statement (it stands in a message set of its own): it
    // is read whichever statement came last.
    if (k == InvTag::OpenSeclist) {
        s.inSecList = true;
        return;
    }
    if (k == InvTag::EndSeclist) {
        s.inSecList = false;
        return;
    }
    if (s.inSecList && !s.inTranList) {
        InvSecListTag(s, tag, k, v.Text());
        return;
    }
    // The statement's currency (before its account): what its amounts are in.
    if (k == InvTag::Other && !s.aggOpen && tag == QLatin1String("<CURDEF>")) {
        SetStatementCurrency(v.Text());
        return;
    }
    if (!s.acctMatched) {
        // Another account's transactions are followed too, so that an account one of them
        // names is known for what it is.
        if (s.inTranList && k == InvTag::AggregateOpen) s.aggOpen = true;
        if (k == InvTag::AggregateEnd) s.aggOpen = false;
        return;
    }
    if (k == InvTag::OpenInvbal) {
        s.inBal = true;
        s.amount.clear();
        s.settle.clear();
    } else if (s.inTranList) {
        InvTranListTag(s, tag, k, v, skipped);
    } else if (s.inBal) {
        if (k == InvTag::OpenAvailcash) {
            s.amount = v.Text();
            SetStmtBalance(s.dtAsOf, s.amount);
            s.inBal = false;
        }
    }
}

// The row of the open bank transaction, at its end tag (or where its statement shows it
// ended without one).
void EndBankTransaction(BankState& s, const QString& tag, bool& skipped) {
    bool numericRef = !s.refNum.isEmpty() && s.refNum.size() < 10;
    for (QChar c : s.refNum)
        if (!c.isDigit()) numericRef = false;
    if (s.name.toUpper() == QStringLiteral("CHECK") && s.trnType.toUpper() == QStringLiteral("DEBIT") &&
        s.checkNum.isEmpty() && numericRef) {
        s.checkNum = s.refNum;
        s.trnType = QStringLiteral("CHECK");
    }
    AddOFXBankRow(s.acctId, s.trnType, s.date, s.amount, s.name, s.memo, s.org, s.checkNum, s.refNum, s.fitId,
                  skipped);
    s.inTran = s.tranOpen = false;
    s.lastTranTag = tag;
    if (s.strayTran) s.inTranList = s.strayTran = false;
}

// The tags no transaction list holds that end or begin a statement (or end the list, or the
// message set): a transaction or list left open before one of them (its end tag missing)
// ends there. Else the next statement's account would be taken for a transfer's other side
// and its rows go to this one.
bool EndsBankTranList(const QString& tag) {
    static const QStringList tags = {"</BANKTRANLIST>", "</STMTRS>",      "</CCSTMTRS>",   "</STMTTRNRS>",
                                     "</CCSTMTTRNRS>",  "<STMTTRNRS>",    "<CCSTMTTRNRS>", "<STMTRS>",
                                     "<CCSTMTRS>",      "<BANKACCTFROM>", "<CCACCTFROM>",  "<LEDGERBAL>",
                                     "<AVAILBAL>",      "<OFX>",          "</OFX>"};
    return tags.contains(tag) || IsMessageSetTag(tag);
}

// The open transaction's row goes with the statement it stands in, what it has read
// included; the list ends with it.
void EndOpenBankTransaction(BankState& s, bool& skipped) {
    if (s.tranOpen && s.acctMatched) EndBankTransaction(s, QStringLiteral("</STMTTRN>"), skipped);
    if (s.tranOpen) s.inTran = s.tranOpen = false;
    s.inTranList = s.strayTran = false;
}

void DispatchBankTag(const QString& tag, const QString& value, bool& skipped, bool& acctFound) {
    auto& s = S().bank;
    if (tag.isEmpty()) return;
    // As in an investment statement, what a tag ends follows where it stands.
    if ((s.tranOpen || s.inTranList) && EndsBankTranList(tag) && !(s.tranOpen && IsTransactionPart(tag)))
        EndOpenBankTransaction(s, skipped);
    if (tag == QStringLiteral("<OFX>")) {
        s.org.clear();
        s.acctId.clear();
        SetStmtDateStart(QString());
        SetStmtDateEnd(QString());
        s.acctMatched = false;
        return;
    }
    if (tag == QStringLiteral("<ORG>")) {
        s.org = value;
        return;
    }
    // The statement's currency (before its account): what its amounts are in.
    if (!s.tranOpen && tag == QLatin1String("<CURDEF>")) {
        SetStatementCurrency(value);
        return;
    }
    if (tag == QStringLiteral("<BANKTRANLIST>")) {
        s.inTranList = true;
        return;
    }
    if (tag == QStringLiteral("</BANKTRANLIST>")) {
        s.inTranList = false;
        s.strayTran = false;
        return;
    }
    if (tag == QStringLiteral("<ACCTID>")) {
        // The account named inside a transaction (a transfer's other side) does not count.
        if (s.inTranList) return;
        s.acctId = value;
        s.acctMatched = IsCurrentAcctId(value, GetBrokerAcctNo());
        if (s.acctMatched)
            acctFound = true;
        else
            s.inBal = false;
        return;
    }
    if (!s.inTranList && tag == QStringLiteral("<STMTTRN>")) {
        // A transaction after its list's closing tag (some banks export them so) is the
        // statement's all the same: read as in the list, which closes again after it. (In
        // another account's statement too: an account it names is not a statement's.)
        s.inTranList = true;
        s.strayTran = true;
    }
    if (!s.acctMatched) {
        if (s.strayTran && tag == QStringLiteral("</STMTTRN>")) s.inTranList = s.strayTran = false;
        return;
    }
    if (tag == QStringLiteral("<LEDGERBAL>")) {
        s.inBal = true;
        s.amount.clear();
        s.date.clear();
    } else if (tag == QStringLiteral("</LEDGERBAL>")) {
        SetStmtBalance(s.date, s.amount);
        s.inBal = false;
    } else if (s.inTranList) {
        if (tag == QStringLiteral("<DTSTART>")) {
            SetStmtDateStart(value);
        } else if (tag == QStringLiteral("<DTEND>")) {
            SetStmtDateEnd(value);
        } else if (tag == QStringLiteral("</DTSTART>") || tag == QStringLiteral("</DTEND>")) {
        } else if (tag == QStringLiteral("<STMTTRN>")) {
            if (s.inTran)
                TallyMsgBox(QStringLiteral("Starting a new OFX transaction"),
                            QStringLiteral("Starting a new OFX transaction: ") + tag + kCrLf +
                                QStringLiteral(" before finishing another transaction:") + kCrLf +
                                s.lastTranTag + kCrLf + QStringLiteral("Comment:") + s.memo);
            s.amount.clear();
            s.date.clear();
            s.memo.clear();
            s.name.clear();
            s.trnType.clear();
            s.checkNum.clear();
            s.refNum.clear();
            s.fitId.clear();
            s.inTran = s.tranOpen = true;
            s.lastTranTag = tag;
        } else if (tag == QStringLiteral("</STMTTRN>")) {
            EndBankTransaction(s, tag, skipped);
        } else if (tag == QStringLiteral("<CHECKNUM>")) {
            s.checkNum = value;
        } else if (tag == QStringLiteral("<DTPOSTED>")) {
            s.date = value;
        } else if (tag == QStringLiteral("<REFNUM>")) {
            s.refNum = value;
        } else if (tag == QStringLiteral("<TRNAMT>")) {
            s.amount = value;
        } else if (tag == QStringLiteral("<TRNTYPE>")) {
            s.trnType = value;
        } else if (tag == QStringLiteral("<FITID>")) {
            s.fitId = value;
        } else if (tag == QStringLiteral("<MEMO>") || tag == QStringLiteral("<MEMO2>")) {
            s.memo = UnescapedText(value);
        } else if (tag == QStringLiteral("<NAME>")) {
            s.name = UnescapedText(value);
        } else if (!s.inTran) {
            AskContinueMessages(QStringLiteral("Invalid transaction tag: ") + tag + kCrLf +
                                    QStringLiteral("Skip bank transaction data"),
                                S().switches.bankInvalidTag);
            s.inTran = true;
        }
    } else if (s.inBal) {
        if (tag == QStringLiteral("<BALAMT>"))
            s.amount = value;
        else if (tag == QStringLiteral("<DTASOF>"))
            s.date = value;
    }
}

void PassToStore(const QString& tag, const QString& value, OFXPosRecord& record) {
    if (const auto& h = TrnReaderHooks().positionTagToField) h(tag, value, record);
}

// The security id inside a position or a security's description: the tags that carry it are
// taken here (true), whichever list they stand in.
bool TakeSecIdTag(PosState& s, const QString& tag, const QString& value) {
    if (tag == QStringLiteral("<SECID>")) {
        s.inSecId = true;
    } else if (tag == QStringLiteral("</SECID>")) {
        s.inSecId = false;
    } else if (tag == QStringLiteral("<UNIQUEID>")) {
        if (s.inSecId) s.uniqueId = value;
    } else if (tag != QStringLiteral("</UNIQUEID>")) {
        return false;
    }
    return true;
}

void AddPosRow(PosState& s) {
    ++s.rowsAdded;
    if (const auto& add = TrnReaderHooks().addPositionRow) add(s.acctId, s.uniqueId, s.record);
}

// A security's description has ended (at its closing tag, or where it was left open): it
// completes its security's positions, and is kept for the positions of the file read after it.
void EndPosSecInfo(PosState& s, const QString& tag) {
    SetPositionSecType(s.record, OFXSecInfoType(tag));
    const QString uniqueId = s.secIds.Id();
    if (const auto& merge = TrnReaderHooks().mergeSecInfoRow) merge(uniqueId, s.record);
    s.secInfoTag.clear();
    if (uniqueId.isEmpty()) return;
    PosFileSecurity sec{uniqueId, s.record, s.rowsAdded};
    const auto at = s.fileSecAt.constFind(uniqueId);
    if (at != s.fileSecAt.constEnd()) {
        s.fileSecs[at.value()] = std::move(sec);
    } else {
        s.fileSecAt.insert(uniqueId, s.fileSecs.size());
        s.fileSecs.push_back(std::move(sec));
    }
}

// The file has ended: a security list read before positions of the file that it names
// completes them now.
void EndPosFileSecurities(PosState& s) {
    const auto& merge = TrnReaderHooks().mergeSecInfoRow;
    if (!merge) return;
    for (const PosFileSecurity& sec : s.fileSecs)
        if (sec.rowsAt != s.rowsAdded) merge(sec.uniqueId, sec.record);
}

// A position or a security's description left open (its end tag missing) ends, like the
// lists that hold it, where its list, its statement, its message set or the file ends, or the
// next statement begins: the position stays its statement's row with what it has read, the
// description still completes its position's row.
void EndOpenPosLists(PosState& s) {
    if (s.posOpen && s.acctMatched) AddPosRow(s);
    if (!s.secInfoTag.isEmpty()) EndPosSecInfo(s, s.secInfoTag);
    s.inPos = s.posOpen = s.tranOpen = false;
    s.secInfoTag.clear();
    s.inTranList = s.inPosList = s.inSecList = s.inSecId = false;
}

void PosSecListTag(PosState& s, const QString& tag, const QString& value) {
    const QString word = SecInfoWord(tag);
    if (!word.isEmpty() && !tag.startsWith(QStringLiteral("</"))) {
        if (!s.secInfoTag.isEmpty()) {
            WarnSecInfoLeftOpen(tag, s.secInfoTag, s.secIds.Id());
            EndPosSecInfo(s, s.secInfoTag);
        }
        s.secIds.Begin();
        ClearPositionRecord(s.record);
        s.secInfoTag = tag;
    } else if (!word.isEmpty()) {
        EndPosSecInfo(s, tag);
    } else if (!s.secIds.Take(tag, value)) {
        PassToStore(tag, value, s.record);
    }
}

void DispatchPosTag(const QString& tag, InvTag k, const QString& value) {
    auto& s = S().pos;
    if (tag.isEmpty()) return;
    // As in the transaction parser: an account named inside a transaction is part of it.
    if (s.inTranList) {
        if (k == InvTag::AggregateOpen) s.tranOpen = true;
        if (k == InvTag::AggregateEnd) s.tranOpen = false;
    }
    const bool edge = (k == InvTag::StatementEdge && tag != QStringLiteral("<INVPOSLIST>")) ||
                      k == InvTag::OpenInvacctfrom || k == InvTag::OpenInvbal || k == InvTag::OpenOfx ||
                      k == InvTag::EndSeclist || tag == QStringLiteral("</INVPOSLIST>");
    if ((s.inTranList || s.inPosList || s.inSecList) && edge && !(s.tranOpen && IsTransactionPart(tag)))
        EndOpenPosLists(s);
    if (tag == QStringLiteral("<OFX>")) {
        s.acctId.clear();
        SetStmtDateStart(QString());
        SetStmtDateEnd(QString());
        s.acctMatched = false;
        return;
    }
    if (tag == QStringLiteral("<INVTRANLIST>") || tag == QStringLiteral("</INVTRANLIST>")) {
        s.inTranList = tag[1] != QLatin1Char('/');
        return;
    }
    if (tag == QStringLiteral("<ACCTID>")) {
        // Only the statement's own account counts, never one named inside a transaction.
        if (s.inTranList || s.inPosList || s.inSecList) return;
        s.acctId = value;
        s.acctMatched = IsCurrentAcctId(value, GetBrokerAcctNo());
        return;
    }
    // The security list belongs to no statement (it stands in a message set of its own): it
    // is read whichever statement came last.
    if (tag == QStringLiteral("<SECLIST>") || tag == QStringLiteral("</SECLIST>")) {
        s.inSecList = tag[1] != QLatin1Char('/');
        return;
    }
    if (s.inSecList && !s.inPosList) {
        PosSecListTag(s, tag, value);
        return;
    }
    if (!s.acctMatched) return;
    static const QStringList posKinds = {"DEBT", "MF", "OPT", "OTHER", "STOCK"};
    auto isPos = [&](const QString& prefix) {
        for (const auto& k : posKinds)
            if (tag == prefix + QStringLiteral("POS") + k + QStringLiteral(">")) return true;
        return false;
    };
    if (tag == QStringLiteral("<INVPOSLIST>")) {
        s.inPosList = true;
    } else if (tag == QStringLiteral("</INVPOSLIST>")) {
        s.inPosList = false;
    } else if (s.inPosList) {
        if (tag == QStringLiteral("<DTSTART>")) {
            SetStmtDateStart(value);
        } else if (tag == QStringLiteral("<DTEND>")) {
            SetStmtDateEnd(value);
        } else if (isPos(QStringLiteral("<"))) {
            if (s.inPos)
                TallyMsgBox(QStringLiteral("Starting a new OFX position"),
                            QStringLiteral("Starting a new OFX position: ") + tag + kCrLf +
                                QStringLiteral(" before finishing another position:") + kCrLf + s.lastPosTag +
                                kCrLf + QStringLiteral("CUSIP:") + s.uniqueId);
            s.uniqueId.clear();
            ClearPositionRecord(s.record);
            s.inPos = s.posOpen = true;
            s.lastPosTag = tag;
        } else if (isPos(QStringLiteral("</"))) {
            AddPosRow(s);
            s.inPos = s.posOpen = false;
            s.lastPosTag = tag;
        } else if (TakeSecIdTag(s, tag, value) || tag == QStringLiteral("<INVPOS>") ||
                   tag == QStringLiteral("</INVPOS>")) {
        } else {
            PassToStore(tag, value, s.record);
            if (!s.inPos) {
                AskContinueMessages(QStringLiteral("Invalid transaction tag: ") + tag + kCrLf +
                                        QStringLiteral("Skip positions data"),
                                    S().switches.posInvalidTag);
                s.inPos = true;
            }
        }
    }
}

} // namespace

void OFXSecIdPlaces::Begin() {
    *this = OFXSecIdPlaces();
}

bool OFXSecIdPlaces::Take(const QString& tag, const QString& value) {
    if (tag == QStringLiteral("<SECINFO>") || tag == QStringLiteral("</SECINFO>")) {
        m_inSecInfo = tag[1] != QLatin1Char('/');
        return false;
    }
    if (tag == QStringLiteral("<SECID>")) {
        if (m_inSecInfo && !m_namedInSecInfo) {
            // A SECID met before the SECINFO (out of the usual order) named the other one.
            if (m_namedOutside && m_second.isEmpty()) m_second = m_id;
            m_id.clear();
            m_namedInSecInfo = true;
            m_role = Role::Own;
        } else if (!m_namedInSecInfo && !m_namedOutside) {
            m_namedOutside = true;
            m_role = Role::Own;
        } else {
            m_role = Role::Second;
        }
        return true;
    }
    if (tag == QStringLiteral("</SECID>")) {
        m_role = Role::None;
        return true;
    }
    if (tag == QStringLiteral("<UNIQUEID>")) {
        if (m_role == Role::Own)
            m_id = value;
        else if (m_role == Role::Second)
            m_second = value;
        return true;
    }
    return tag == QStringLiteral("</UNIQUEID>");
}

void ParseOFXInvText(const QString& text, bool lineEnds, bool& skipped, bool& acctFound) {
    QString stripped;
    S().inv.tags.Feed(CommentFree(text, S().inComment, stripped), lineEnds,
                      [&](const QString& tag, InvTag kind, const TagValue& value) {
                          DispatchInvTag(tag, kind, value, skipped, acctFound);
                      });
}

void ParseOFXBankText(const QString& text, bool lineEnds, bool& skipped, bool& acctFound) {
    QString stripped;
    S().bank.tags.Feed(CommentFree(text, S().inComment, stripped), lineEnds,
                       [&](const QString& tag, InvTag, const TagValue& value) {
                           DispatchBankTag(tag, value.Text(), skipped, acctFound);
                       });
}

void ParseOFXPosText(const QString& text, bool lineEnds, bool& /*skipped*/) {
    QString stripped;
    S().pos.tags.Feed(
        CommentFree(text, S().inComment, stripped), lineEnds,
        [&](const QString& tag, InvTag k, const TagValue& value) { DispatchPosTag(tag, k, value.Text()); });
}

void ParseOFXInvLine(const QString& line, bool& skipped, bool& acctFound) {
    ParseOFXInvText(line, true, skipped, acctFound);
}

void ParseOFXBankLine(const QString& line, bool& skipped, bool& acctFound) {
    ParseOFXBankText(line, true, skipped, acctFound);
}

void ParseOFXPosLine(const QString& line, bool& skipped) {
    ParseOFXPosText(line, true, skipped);
}

void EndOFXFile(bool& skipped) {
    auto& st = S();
    bool acctFound = false; // (a tag left without a value names no account)
    st.inv.tags.End([&](const QString& tag, InvTag k, const TagValue& value) {
        DispatchInvTag(tag, k, value, skipped, acctFound);
    });
    st.bank.tags.End([&](const QString& tag, InvTag, const TagValue& value) {
        DispatchBankTag(tag, value.Text(), skipped, acctFound);
    });
    st.pos.tags.End(
        [&](const QString& tag, InvTag k, const TagValue& value) { DispatchPosTag(tag, k, value.Text()); });
    EndOpenInvTransaction(st.inv, skipped);
    if (st.inv.inSecList) EndOpenInvSecList(st.inv);
    EndInvFileSecurities(st.inv);
    EndOpenBankTransaction(st.bank, skipped);
    EndOpenPosLists(st.pos);
    EndPosFileSecurities(st.pos);
}

void ResetOFXParseState() {
    auto& s = S();
    s.inComment = false;
    s.inv = InvState();
    s.bank = BankState();
    s.pos = PosState();
}

void ResetOFXMessageSwitches() {
    S().switches = Switches();
}

QString OFXAggToTrnCode(const QString& closingTag, const QString& incomeType, QString& amount,
                        const QString& tferAction, const QString& buyType, const QString& sellType,
                        const QString& optBuyType, const QString& optSellType, const QString& brokerId,
                        const QString& trnType) {
    return AggTrnCode(ClosingAgg(closingTag.toUpper()), incomeType, amount, tferAction, buyType, sellType,
                      optBuyType, optSellType, brokerId, trnType);
}

namespace {

// An option trade's own type: `plainWord` is the plain buy or sell, `otherWord` the other side
// of it. Any other word is asked about (until the user stops the questions) and taken as plain.
QString OptTrnCode(const QString& type, const char* plainWord, int plainCode, const char* otherWord,
                   int otherCode, const QString& side, bool& questionsOff) {
    const QString t = type.toUpper();
    if (t == QLatin1String(plainWord)) return TrnCode(plainCode);
    if (t == QLatin1String(otherWord)) return TrnCode(otherCode);
    AskContinueMessages(QStringLiteral("Invalid Opt") + side + QStringLiteral("Type") + kCrLf + type + kCrLf +
                            QStringLiteral("Assume ") + side,
                        questionsOff);
    return TrnCode(plainCode);
}

// The OFX types of bank transaction that only ever bring money in.
bool IsCreditType(const QString& trnType) {
    static const QStringList credits = {"CREDIT", "INT", "DIV", "DEP", "DIRECTDEP"};
    return credits.contains(trnType.trimmed().toUpper());
}

QString AggTrnCode(Agg agg, const QString& incomeType, QString& amount, const QString& tferAction,
                   const QString& buyType, const QString& sellType, const QString& optBuyType,
                   const QString& optSellType, const QString& brokerId, const QString& trnType) {
    auto& sw = S().switches;
    switch (agg) {
    case Agg::BuyStock:
    case Agg::BuyDebt:
    case Agg::BuyMF:
    case Agg::BuyOther:
        return buyType.toUpper() == QStringLiteral("BUYTOCOVER") ? TrnCode(4) : TrnCode(3);
    case Agg::BuyOpt:
        return OptTrnCode(optBuyType, "BUYTOOPEN", 3, "BUYTOCLOSE", 4, QStringLiteral("Buy"), sw.optBuy);
    case Agg::ClosureOpt:
        return TrnCode(4);
    case Agg::SellStock:
    case Agg::SellDebt:
    case Agg::SellMF:
    case Agg::SellOther:
        return sellType.toUpper() == QStringLiteral("SELLSHORT") ? TrnCode(10) : TrnCode(9);
    case Agg::SellOpt:
        return OptTrnCode(optSellType, "SELLTOCLOSE", 9, "SELLTOOPEN", 10, QStringLiteral("Sell"), sw.optSell);
    case Agg::Income:
    case Agg::Reinvest:
        return OFXIncomeToTrnCode(incomeType);
    case Agg::InvExpense: {
        // The total is signed as every OFX amount is: negative is money out (a fee, tax
        // withheld), positive money in (a refund), whoever the broker is. Only a total that
        // gives no sign is left to the brokers' known habits.
        const double value = vb::Val(amount);
        if (value < 0) {
            AssignText(amount, Negated(amount));
            return TrnCode(11);
        }
        if (value > 0) return TrnCode(5);
        AssignText(amount, Negated(amount));
        return IsExpenseSignReversed(brokerId) ? TrnCode(11) : TrnCode(5);
    }
    case Agg::InvBankTran: {
        if (AmountPositive(amount)) return TrnCode(5);
        // An amount of 0.00 gives no sign (a broker's correction of a booked interest to
        // nothing): its type says which way it goes, so it is read as the deposit it corrects.
        // A type that goes either way (XFER, ATM, OTHER) stays a withdrawal.
        const bool credit = vb::Val(amount) == 0 && IsCreditType(trnType);
        AssignText(amount, Negated(amount));
        return credit ? TrnCode(5) : TrnCode(11);
    }
    case Agg::JrnlFund:
    case Agg::JrnlSec:
        return TrnCode(5);
    case Agg::MarginInterest:
        return TrnCode(7);
    case Agg::RetOfCap:
        return TrnCode(8);
    case Agg::Split:
        return TrnCode(3);
    case Agg::Transfer:
        if (tferAction == QStringLiteral("IN")) return TrnCode(3);
        if (tferAction == QStringLiteral("OUT")) return TrnCode(9);
        TallyMsgBox(QStringLiteral("Invalid TFERACTION"), QStringLiteral("Invalid TFERACTION") + tferAction);
        return TrnCode(3);
    case Agg::None:
        break;
    }
    return QString();
}

QString AggSecType(Agg agg, const QString& incomeType) {
    switch (agg) {
    case Agg::BuyDebt:
    case Agg::SellDebt:
        return QStringLiteral("debt");
    case Agg::BuyMF:
    case Agg::SellMF:
        return QStringLiteral("mf");
    case Agg::BuyOpt:
    case Agg::SellOpt:
    case Agg::ClosureOpt:
        return QStringLiteral("opt");
    case Agg::BuyStock:
    case Agg::SellStock:
    case Agg::RetOfCap:
    case Agg::Split:
        return QStringLiteral("stock");
    case Agg::Income:
    case Agg::Reinvest:
        return OFXIncomeToSecType(incomeType);
    default:
        return QStringLiteral("other");
    }
}

} // namespace

bool IsExpenseSignReversed(const QString& brokerId) {
    const QString b = brokerId.toLower();
    return b == QStringLiteral("harris") || b == QStringLiteral("first clearing llc");
}

QString OFXAggToSecType(const QString& closingTag, const QString& incomeType) {
    return AggSecType(ClosingAgg(closingTag.toUpper()), incomeType);
}

QString OFXIncomeToTrnCode(const QString& incomeType) {
    const QString t = incomeType.toUpper();
    if (t == QLatin1String("CGSHORT") || t == QLatin1String("CGLONG") || t == QLatin1String("DIV"))
        return TrnCode(6);
    if (t == QLatin1String("INTEREST") || t == QLatin1String("MISC")) return TrnCode(7);
    AskContinueMessages(QStringLiteral("Undefined OFX income type: ") + incomeType + kCrLf +
                            QStringLiteral("Assume Interest"),
                        S().switches.incomeCode);
    return TrnCode(7);
}

QString OFXIncomeToSecType(const QString& incomeType) {
    const QString t = incomeType.toUpper();
    if (t == QLatin1String("CGSHORT") || t == QLatin1String("CGLONG")) return QStringLiteral("mf");
    if (t == QLatin1String("DIV")) return QStringLiteral("stock");
    if (t == QLatin1String("INTEREST")) return QStringLiteral("debt");
    if (t == QLatin1String("MISC")) return QStringLiteral("other");
    AskContinueMessages(QStringLiteral("Undefined OFX income type: ") + incomeType + kCrLf +
                            QStringLiteral("Assume other"),
                        S().switches.incomeSecType);
    return QStringLiteral("other");
}

QString OFXSecInfoType(const QString& tag) {
    const QString word = SecInfoWord(tag);
    if (!word.isEmpty()) return word;
    AskContinueMessages(QStringLiteral("Invalid OFX Security Type tag:") + tag + kCrLf +
                            QStringLiteral("Assume OTHER for Security type"),
                        S().switches.secInfoType);
    return QStringLiteral("OTHER");
}

void SetStmtDateStart(const QString& text) {
    S().stmtStart = text;
}

void SetStmtDateEnd(const QString& text) {
    S().stmtEnd = text;
}

QString GetStmtDateStart() {
    return S().stmtStart;
}

QString GetStmtDateEnd() {
    return S().stmtEnd;
}

void InstallStatementParsers() {
    auto& h = TrnReaderHooks();
    h.parseOFXInvLine = [](const QString& text, bool lineEnds, bool& skipped, bool& acctFound) {
        ParseOFXInvText(text, lineEnds, skipped, acctFound);
    };
    h.parseOFXPosLine = [](const QString& text, bool lineEnds, bool& skipped) {
        ParseOFXPosText(text, lineEnds, skipped);
    };
    h.parseOFXBankLine = [](const QString& text, bool lineEnds, bool& skipped, bool& acctFound) {
        ParseOFXBankText(text, lineEnds, skipped, acctFound);
    };
    h.parseQIFLine = [](const QString& line, bool& skipped, bool& taken, QString& type) {
        ParseQIFLine(line, skipped, taken, type);
    };
    h.endOFXFile = [](bool& skipped) { EndOFXFile(skipped); };
    h.resetOFXParseState = [] {
        ResetOFXParseState();
        ResetQIFRecord();
    };
    h.isCurrentAcctId = [](const QString& acctId, const QString& brokerAcctNo) {
        return IsCurrentAcctId(acctId, brokerAcctNo);
    };
    h.setStmtDateStart = [](const QString& t) { SetStmtDateStart(t); };
    h.setStmtDateEnd = [](const QString& t) { SetStmtDateEnd(t); };
}

} // namespace mv
