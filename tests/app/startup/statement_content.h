#pragma once
// The books and statements of the tests of what a statement transaction is, beside its names:
// the demo's account, a statement of the broker's transactions written as an OFX download (with
// FITIDs, some re-issued, or without them), a QIF or an aggregator's CSV file, opened through the
// file window as its firm in the run of a year and month, every box answered as the case says.
#include "two_users.h"

#include "engine/core/rows_owner.h"
#include "platform/ini/profile.h"

#include <QRegularExpression>

namespace content {

using namespace twousers;

struct Trn {
    const char* type; // the OFX transaction type
    qint64 cents;     // deposits up
    QDate day;
    const char* fitId; // as the bank first gave it
    const char* name;
    int checkNo = 0;
};

enum class Format { Ofx, OfxNoIds, Qif, Csv };

inline const char* FormatName(Format f) {
    switch (f) {
    case Format::Ofx:
        return "Ofx";
    case Format::OfxNoIds:
        return "OfxWithoutIds";
    case Format::Qif:
        return "Qif";
    case Format::Csv:
        return "Csv";
    }
    return "";
}

inline QString Amount(qint64 cents) {
    return QString::number(double(cents) / 100, 'f', 2);
}


const char kAsks[] = "Tick it to be posted";

class ContentBooks : public TwoUsers {
protected:
    void StartOn(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        const QString statement = QString::fromLatin1(Read(dir_.filePath("originals/fx031526.ofx")));
        const qsizetype from = statement.indexOf("<INVBANKTRAN>");
        const qsizetype to = statement.indexOf("</INVTRANLIST>");
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        head_ = statement.left(from).toLatin1();
        tail_ = statement.mid(to).toLatin1();
        Hand().Exec("UPDATE Entity SET Year_List = '2025|2026|2027' WHERE Entity_No = 1");
        // The payees remembered for the rows of a QIF or CSV of the account's statements (they
        // name no security type), as for its OFX rows.
        const QString options = dir_.filePath("Demo Household.mvo");
        for (const auto& [key, payee] : std::vector<std::pair<QString, QString>>{
                 {"dp--transfer from savings", "Savings Transfer"},
                 {"dp--interest on cash balance", "Cash Interest"},
                 {"wd--account maintenance fee", "Brokerage Fee"},
                 {"wd--city power and light", "City Power"},
                 {"wd--green valley grocers", "Green Valley Grocers"},
                 {"wd--1002", "Green Valley Grocers"},
                 {"wd--1003", "City Power"}})
            ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", key, payee, options));
        // Every box is answered as the case says; one it does not expect fails it.
        Me().prompter.answer = [this](const QString& p) { return Answer(p); };
    }
    void TearDown() override {
        if (me_) me_->prompter.answer = nullptr;
        TwoUsers::TearDown();
    }

    // The statement of these transactions in the format, written as `base` with the format's
    // extension (and kept as the original, which a post's archive leaves the next load to put
    // back). `reissued`: the FITIDs the bank gave anew.
    QString Write(const QString& base, Format format, const std::vector<Trn>& trns,
                  const std::set<QString>& reissued = {}) {
        std::map<QString, int> issues;
        for (const QString& id : reissued)
            issues[id] = 1;
        return WriteIssued(base, format, trns, issues);
    }
    // The same, each FITID the bank re-issued `issues` times given anew ("-R" and the count).
    QString WriteIssued(const QString& base, Format format, const std::vector<Trn>& trns,
                        const std::map<QString, int>& issues) {
        QByteArray text;
        QString name = base;
        switch (format) {
        case Format::Ofx:
        case Format::OfxNoIds: {
            name += ".ofx";
            text = head_;
            for (const Trn& t : trns) {
                QByteArray fitId;
                if (format == Format::Ofx) {
                    const auto issued = issues.find(QString(t.fitId));
                    fitId = QByteArray("\n<FITID>") + t.fitId +
                            (issued != issues.end() && issued->second > 0 ? "-R" + QByteArray::number(issued->second)
                                                                          : QByteArray());
                }
                text += QByteArray("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>") + t.type + "\n<DTPOSTED>" +
                        t.day.toString("yyyyMMdd").toLatin1() + "120000.000\n<TRNAMT>" + Amount(t.cents).toLatin1() +
                        fitId + (t.checkNo ? "\n<CHECKNUM>" + QByteArray::number(t.checkNo) : QByteArray()) +
                        "\n<NAME>" + t.name + "\n<MEMO>" + t.name + "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
            }
            text += tail_;
            break;
        }
        case Format::Qif:
            name += ".qif";
            text = "!Type:Bank\n";
            for (const Trn& t : trns)
                text += "D" + t.day.toString("MM/dd/yyyy").toLatin1() + "\nT" + Amount(t.cents).toLatin1() + "\n" +
                        (t.checkNo ? "N" + QByteArray::number(t.checkNo) + "\n" : QByteArray()) + "P" + t.name +
                        "\nM" + t.name + "\n^\n";
            break;
        case Format::Csv:
            name += ".csv";
            for (const Trn& t : trns) {
                QStringList f(38);
                f[1] = "DEMO-1001";
                f[9] = t.checkNo ? "check" : t.cents < 0 ? "withdrawal" : "deposit";
                f[10] = t.day.toString("yyyyMMdd");
                f[12] = "0";
                f[13] = "0";
                f[15] = Amount(t.cents);
                f[36] = t.name;
                f[37] = t.name;
                text += f.mid(1).join(',').toLatin1() + "\r\n";
            }
            break;
        }
        for (const QString& path : {Me().Downloads(name), dir_.filePath("originals/" + name)}) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(text);
        }
        return name;
    }
    // The days the OFX statements written next say they cover: from `from` to `to`, their server
    // date `to`.
    void CoverDays(const QDate& from, const QDate& to) {
        const auto set = [&](const char* tag, const QDate& d) {
            const QByteArray open = QByteArray("<") + tag + ">";
            const qsizetype at = head_.indexOf(open);
            ASSERT_GT(at, 0) << tag;
            head_.replace(at + open.size(), 8, d.toString("yyyyMMdd").toLatin1());
        };
        set("DTSERVER", to);
        set("DTSTART", from);
        set("DTEND", to);
    }
    // The program started in the year and month (after File > Close of a run), or File > Open in
    // the running one: the statement, as the firm of its format.
    void OpenIn(int year, int month, const QString& file) {
        if (ProgramUser::Main() && (Me().year != year || Me().month != month)) {
            ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
            Me().Restart();
        }
        Me().year = year;
        Me().month = month;
        Me().firm = file.endsWith(".qif") ? "QIF" : file.endsWith(".csv") ? "BAA" : "OFX";
        ASSERT_NO_FATAL_FAILURE(Me().Load(file));
        status_ = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        if (qEnvironmentVariableIsSet("MARAVEL_TRACE_ROWS"))
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                fprintf(stderr, "row %d: %s code=%s id=%s dep=%s chg=%s payee=%s acct=%s post=%d matched=%d tip=%s\n", r,
                        qPrintable(GetTrnCell(ColRawName, r)), qPrintable(GetTrnCell(ColRawCode, r)),
                        qPrintable(GetTrnCell(ColID, r)), qPrintable(GetTrnCell(ColDeposit, r)),
                        qPrintable(GetTrnCell(ColCharge, r)), qPrintable(GetTrnCell(ColPayee, r)),
                        qPrintable(GetTrnCell(ColAccount, r)), int(IsPostChecked(r)), int(IsRowMatched(r)),
                        qPrintable(PostRefusalReason(r, true)));
    }
    // The boxes the case expects: the first answer whose text the box holds; the Post's question
    // is answered Yes and its "nothing ticked" with OK.
    int Answer(const QString& prompt) {
        for (const auto& [text, answer] : answers_)
            if (prompt.contains(text)) return answer;
        if (prompt.split('\n').last().trimmed().startsWith("Post ")) return vb::vbYes;
        if (prompt.startsWith("No transactions checked to be posted.")) return vb::vbOK;
        // The first start on a year the suite's year end has not carried over says so.
        if (prompt.startsWith("The Quenmark year end has not carried the balances of ")) return vb::vbOK;
        ADD_FAILURE() << "a box the case does not expect: " << prompt.toStdString();
        return vb::vbNo;
    }
    // The shown review row not posted or matched of the amount and day (0: none).
    static int RowOf(qint64 cents, const QDate& day) {
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && TrnCellDate(ColDate, r) == day &&
                std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) == cents)
                return r;
        return 0;
    }
    // Every shown row not in the books ticked as `post` says, then File > Post.
    void PostOnly(const std::function<bool(int)>& post) {
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r)) continue;
            if (IsPostChecked(r) != post(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        }
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    void PostAll() {
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return true; }));
    }
    // The journal's live bookings of the amount (either direction) on the day, in any year.
    int LiveOn(qint64 cents, const QDate& day) {
        return int(Hand().Scalar(
            "SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
            "ABS(ABS(Amount) - " +
            Amount(std::llabs(cents)) + ") < 0.005 AND " + (cents < 0 ? "Check_No >= 0" : "Check_No < 0") +
            " AND Trans_Date >= '" + day.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
            day.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    qint32 Newest(int year) {
        return qint32(Hand().Scalar(
            QString("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = %1").arg(year)));
    }
    // The number of the booking of the amount on the day (the newest, 0: none).
    qint32 BookingOf(qint64 cents, const QDate& day) {
        return qint32(Hand().Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                    "Journal_No = 1 AND ABS(ABS(Amount) - " +
                                    Amount(std::llabs(cents)) + ") < 0.005 AND Trans_Date >= '" +
                                    day.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                                    day.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    // The Post? box of the row clicked; whatever box it asks is answered `answer`. What the
    // status bar says then.
    QString TickAnswering(int row, int answer) {
        answers_.push_back({kAsks, answer});
        const int before = Me().prompter.Count(kAsks);
        EXPECT_NO_FATAL_FAILURE(Me().Tick(row));
        answers_.pop_back();
        asked_ = Me().prompter.Count(kAsks) - before;
        return hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    }
    // The last box that asked of a tick, with its style.
    QString LastAsked(int* style = nullptr) const {
        for (qsizetype i = me_->prompter.prompts.size() - 1; i >= 0; --i)
            if (me_->prompter.prompts[i].contains(kAsks)) {
                if (style) *style = me_->prompter.styles[i];
                return me_->prompter.prompts[i];
            }
        return QString();
    }
    // No box or status said to tick a row and post it again.
    void ExpectNoAdviceToPostAgain() {
        for (const QString& p : me_->prompter.prompts)
            EXPECT_FALSE(p.contains("post it again")) << p.toStdString();
        EXPECT_FALSE(hands::LabelShows(ProgramUser::Main()->sbrPanel1).contains("post it again"));
    }
    // The number the last Post question since box `from` counted ("Post 3 Transactions for Mar?";
    // -1 none).
    int PostCountSince(int from) {
        const QStringList asked =
            me_->prompter.prompts.mid(from).filter(QRegularExpression("(^|\\n)Post \\d+ "));
        if (asked.isEmpty()) return -1;
        return asked.last().split('\n').last().section(' ', 1, 1).toInt();
    }
    int BoxCount() const { return int(me_->prompter.prompts.size()); }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n---\n") : QString(); }

    QByteArray head_, tail_;
    std::vector<std::pair<QString, int>> answers_{
        {"Load them instead", vb::vbNo}, {"Exit Maravel?", vb::vbNo}, {"undefined QIF Cat", vb::vbNo}};
    QString status_; // the status bar once the statement is shown
    int asked_ = 0;  // how often the last tick asked
};


// A kept line as an earlier version wrote it: no byte-order mark, and none of the marks this
// version writes (owner, statement's date and range, FITID, typed cells, whole, place).
inline QByteArray AsEarlierVersionWroteIt(QByteArray line) {
    static const QRegularExpression marks("([\"&])(owner|dated|range|fitid|typed|whole|rest|nth|of)=[^&\"]*");
    if (line.startsWith("\xEF\xBB\xBF")) line = line.mid(3);
    QString text = QString::fromUtf8(line.trimmed());
    for (QString was; was != text;) {
        was = text;
        text.replace(marks, QStringLiteral("\\1"));
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        text.replace(QStringLiteral("\"&"), QStringLiteral("\""));
        text.replace(QStringLiteral("&\""), QStringLiteral("\""));
    }
    return text.toUtf8();
}

} // namespace content
