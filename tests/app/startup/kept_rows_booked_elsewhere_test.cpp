// A household member with a downloads folder of her own keeps rows of a statement; another
// member, in his own folder on the same books, posts some of them. His save cannot reach her
// kept file: her next load takes out what the books hold, and offers only the rest.
#include "two_users.h"

#include "platform/ini/profile.h"

using namespace twousers;

namespace {

struct BookedElsewhereCase {
    const char* name;
    const char* memoRow;   // the row Anna types a memo on before she closes
    const char* bobPosts;  // the step Bob's copy takes
    bool offered;          // whether Anna is still offered her kept rows
    bool toldNotUsed;      // whether she is told her memo was not used
    const char* statement = "fx031626.ofx";
    const char* annaSplits = nullptr; // the row Anna splits (12.00 and the rest) before she types
};

void PrintTo(const BookedElsewhereCase& c, std::ostream* os) {
    *os << c.name;
}

const BookedElsewhereCase kBookedElsewhere[] = {
    {"TheRefundAloneTypedOnAnother", "City Power", "post-row Refund", true, false},
    {"TheRefundTypedOn", "Refund", "post-row Refund", true, true},
    {"EveryRow", "City Power", "post fx031626.ofx", false, true},
    // Lines without the statement's own ID: a QIF, the aggregator's CSV, an OFX without FITIDs.
    {"QifRefund", "Refund", "post-row Refund", true, true, "qf031626.qif"},
    {"CsvRefund", "Refund", "post-row Refund", true, true, "cf031626.csv"},
    {"OfxWithoutIdsRefund", "Refund", "post-row Refund", true, true, "nf031626.ofx"},
    {"QifEveryRow", "City Power", "post qf031626.qif", false, true, "qf031626.qif"},
    // A transaction Anna split over two lines, which Bob posts whole.
    {"SplitPostedWhole", "City Power", "post-row City Power", true, true, "fx031626.ofx", "City Power"},
    {"QifSplitPostedWhole", "City Power", "post-row City Power", true, true, "qf031626.qif", "City Power"},
};

// The March 16 statement as a QIF, as the aggregator's CSV, or as an OFX without FITIDs.
QByteArray StatementAs(const QString& name, const QByteArray& ofx) {
    if (name.endsWith(".ofx"))
        return QString::fromLatin1(ofx).remove(QRegularExpression("<FITID>[^\\n]*\\n")).toLatin1();
    struct Row {
        const char* day;
        const char* amount;
        int check;
        const char* name;
        const char* memo;
    };
    const Row demo[] = {{"03/16/2026", "-64.20", 0, "City Power and Light", "Electricity, February"},
                        {"03/16/2026", "-125.00", 1001, "Green Valley Grocers", "Check 1001"},
                        {"03/17/2026", "15.00", 0, "Refund", "Returned purchase"}};
    // Two like fees of one day beside the refund.
    const Row fees[] = {{"03/16/2026", "-12.00", 0, "Account maintenance fee", "Fee"},
                        {"03/16/2026", "-12.00", 0, "Account maintenance fee", "Fee"},
                        {"03/17/2026", "15.00", 0, "Refund", "Returned purchase"}};
    QByteArray text = name.endsWith(".qif") ? "!Type:Bank\n" : "";
    for (const Row& r : name.startsWith("lq") ? fees : demo) {
        if (name.endsWith(".qif")) {
            text += QByteArray("D") + r.day + "\nT" + r.amount + "\n" +
                    (r.check ? "N" + QByteArray::number(r.check) + "\n" : QByteArray()) + "P" + r.name + "\nM" +
                    r.memo + "\n^\n";
            continue;
        }
        QStringList f(38);
        f[1] = "DEMO-1001";
        f[9] = r.check ? "check" : QByteArray(r.amount).startsWith('-') ? "withdrawal" : "deposit";
        f[10] = QDate::fromString(r.day, "MM/dd/yyyy").toString("yyyyMMdd");
        f[12] = "0";
        f[13] = "0";
        f[15] = r.amount;
        f[36] = r.name;
        f[37] = r.memo;
        text += f.mid(1).join(',').toLatin1() + "\r\n";
    }
    return text;
}

QString FirmOf(const QString& statement) {
    return statement.endsWith(".qif") ? "QIF" : statement.endsWith(".csv") ? "BAA" : "OFX";
}

// Bob's own folder: his settings name the same books, his Downloads the demo's statements.
class BobsOwnFolder : public TwoUsers {
protected:
    QString BobsFolder() {
        const QString bob = bobDir_.path();
        if (QFileInfo::exists(bob + "/qmsql.ini")) return bob; // made for his first post
        QDir().mkpath(bob + "/Downloads");
        QDir().mkpath(bob + "/originals");
        for (const char* f : {"qmsql.ini", "QMWIN.INI", "brokers.ini"})
            EXPECT_TRUE(QFile::copy(dir_.filePath(f), bob + "/" + f)) << f;
        for (const QString& f : QDir(dir_.filePath("originals")).entryList(QDir::Files))
            for (const char* to : {"/Downloads/", "/originals/"})
                EXPECT_TRUE(QFile::copy(dir_.filePath("originals/" + f), bob + to + f));
        return bob;
    }
    // The statement in the Downloads (and its original) of both users: the demo's, or the March
    // 16 statement in another format.
    void WriteStatement(const QString& name) {
        if (name == "fx031626.ofx") return;
        // The payees remembered for the rows of a QIF or CSV (they name no security type).
        for (const auto& [key, payee] : std::vector<std::pair<QString, QString>>{
                 {"wd--city power and light", "City Power"},
                 {"wd--1001", "Green Valley Grocers"},
                 {"wd--account maintenance fee", "Brokerage Fee"}})
            ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", key, payee, dir_.filePath("Demo Household.mvo")));
        const QByteArray text = StatementAs(name, Read(dir_.filePath("originals/fx031626.ofx")));
        for (const QString& path : {Me().Downloads(name), dir_.filePath("originals/" + name)}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(text);
        }
    }
    // Anna keeps the statement's rows with a memo typed on one (a row split first, where the
    // case splits one), and closes.
    void AnnaKeepsTheRows(const char* memoRow, const QString& statement = "fx031626.ofx",
                          const char* splits = nullptr) {
        ASSERT_NO_FATAL_FAILURE(WriteStatement(statement));
        SetKeptRowsOwner(kMyLogin);
        Me().firm = FirmOf(statement);
        Me().prompter.Expect("undefined QIF Cat: "); // the QIF names no category
        Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
        ASSERT_NO_FATAL_FAILURE(Me().Load(statement));
        if (splits) {
            const int row = ProgramUser::RowNamed(splits);
            ASSERT_GT(row, 0);
            const double net = TrnCellNumber(ColDeposit, row) - TrnCellNumber(ColCharge, row);
            ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(row, "12", QString::number(std::abs(net) - 12, 'f', 2)));
            int lines = 0;
            for (int r : ProgramUser::ReviewRows())
                if (GetTrnCell(ColRawName, r).startsWith(splits)) ++lines;
            ASSERT_EQ(lines, 2) << "split over two lines";
        }
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo(memoRow, "Anna: typed"));
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
        Me().Restart();
        SetKeptRowsOwner(kMyLogin);
        ASSERT_TRUE(Kept(QFileInfo(statement).completeBaseName()).contains("\"Refund\""));
    }
    // Bob, in his own folder, opens the statement and takes a step on it (it books `amount`).
    void BobPosts(const QString& post, const QString& statement = "fx031626.ofx", double amount = 15.00) {
        const double booked = LiveWithAmount(amount);
        {
            OtherUser bob(BobsFolder(), kOtherLogin);
            for (const QString& step : {"open " + statement, QString("prepare"), post}) {
                const QString answer = bob.Do(step);
                ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
            }
        }
        ASSERT_EQ(LiveWithAmount(amount), booked + 1) << "Bob's post booked it";
    }
    QTemporaryDir bobDir_;
};

class KeptRowsBookedElsewhere
    : public BobsOwnFolder,
      public ::testing::WithParamInterface<std::tuple<db::Engine, BookedElsewhereCase>> {};
class KeptFileBookedElsewhere : public BobsOwnFolder, public ::testing::WithParamInterface<db::Engine> {};
class KeptLikeLinesBookedElsewhere : public BobsOwnFolder, public ::testing::WithParamInterface<db::Engine> {};
class KeptFileWithCopies : public BobsOwnFolder,
                           public ::testing::WithParamInterface<std::tuple<db::Engine, const char*>> {};

} // namespace

TEST_P(KeptRowsBookedElsewhere, HerNextLoadOffersOnlyWhatTheBooksDoNotHold) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows(c.memoRow, c.statement, c.annaSplits));
    const bool cityPower = QString(c.bobPosts).endsWith("City Power");
    ASSERT_NO_FATAL_FAILURE(BobPosts(c.bobPosts, c.statement, cityPower ? 64.20 : 15.00));
    const QString base = QFileInfo(c.statement).completeBaseName();

    int offers = 0;
    Me().prompter.answer = [&offers](const QString& p) {
        if (!p.contains("Load them instead")) return 0;
        ++offers;
        return int(vb::vbYes);
    };
    const int toldBefore = Me().prompter.Count("What was typed in your kept rows for");
    ASSERT_NO_FATAL_FAILURE(Me().Load(c.statement));
    EXPECT_EQ(offers, c.offered ? 1 : 0);
    const QString kept = Kept(base);
    const char* booked = cityPower ? "City Power" : "Refund";
    const char* left = cityPower ? "Refund" : "City Power";
    EXPECT_FALSE(kept.contains(QString("\"%1").arg(booked))) << booked << " is in the books: " << kept.toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for") - toldBefore, c.toldNotUsed ? 1 : 0)
        << Me().prompter.prompts.join("\n").toStdString();
    for (const QString& box : Me().prompter.prompts)
        if (box.contains("What was typed in your kept rows for"))
            EXPECT_TRUE(box.contains("posted by user bob")) << box.toStdString();
    if (!c.offered) {
        EXPECT_FALSE(QFileInfo::exists(Me().Downloads(base + ".unp"))) << kept.toStdString();
        return;
    }
    // What the books do not hold stays, as she kept it; what Bob booked is not offered as unposted.
    EXPECT_EQ(ProgramUser::RowNamed(booked), 0);
    for (int r : ProgramUser::ReviewRows())
        EXPECT_FALSE(GetTrnCell(ColRawName, r).startsWith(booked)) << "row " << r;
    ASSERT_GT(ProgramUser::RowNamed(left), 0);
    ASSERT_GT(ProgramUser::RowNamed("Green Valley"), 0);
    EXPECT_TRUE(kept.contains(left)) << kept.toStdString();
    if (!c.toldNotUsed)
        EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed(left)).trimmed().toStdString(), "Anna: typed");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, KeptRowsBookedElsewhere,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB), ::testing::ValuesIn(kBookedElsewhere)),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, BookedElsewhereCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
    });

// Anna chooses the kept file itself in the file window after Bob posted every row of it: she is
// told nothing is left to load, and the statement she had open stays.
TEST_P(KeptFileBookedElsewhere, ChosenItselfSaysNothingIsLeftToLoad) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows("City Power"));
    ASSERT_NO_FATAL_FAILURE(BobPosts("post fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().OpenLoadingNothing("fx031626.unp"));
    EXPECT_EQ(Me().prompter.Count("Every transaction kept in:"), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for"), 1);
    EXPECT_FALSE(QFileInfo::exists(Me().Downloads("fx031626.unp")));
    ASSERT_NE(ProgramUser::Main(), nullptr);
    EXPECT_TRUE(ProgramUser::Main()->windowTitle().endsWith("fx031526.ofx"))
        << ProgramUser::Main()->windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptFileBookedElsewhere, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);

// Two like fees of one day in a QIF (no ID tells them apart): while Bob has booked one of them,
// both stay in Anna's kept rows (which one is booked cannot be told); once each has a booking of
// its own, both leave, her memo told once.
TEST_P(KeptLikeLinesBookedElsewhere, LeaveOnlyWhenEachHasItsOwnBooking) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const QString qif = "lq031626.qif";
    ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows("Account maintenance fee", qif));
    const auto fees = [this] {
        return int(QString(Kept("lq031626")).count("Account maintenance fee"));
    };
    ASSERT_EQ(fees(), 2);
    ASSERT_NO_FATAL_FAILURE(BobPosts("post-nth Account maintenance fee|1", qif, 12.00));

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
    Me().prompter.Expect("undefined QIF Cat: ");
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    ASSERT_NO_FATAL_FAILURE(Me().Load(qif));
    EXPECT_EQ(fees(), 2) << Kept("lq031626").toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for"), 0);
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    Me().Restart();
    SetKeptRowsOwner(kMyLogin);

    ASSERT_NO_FATAL_FAILURE(BobPosts("post-nth Account maintenance fee|2", qif, 12.00));
    ASSERT_NO_FATAL_FAILURE(Me().Load(qif));
    EXPECT_EQ(fees(), 0) << Kept("lq031626").toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for"), 1)
        << Me().prompter.prompts.join("\n").toStdString();
    for (int r : ProgramUser::ReviewRows())
        EXPECT_TRUE(IsRowMatched(r) || !GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) << "row " << r;
    ASSERT_GT(ProgramUser::RowNamed("Refund"), 0);
    EXPECT_EQ(LiveWithAmount(12.00), 2) << "each fee booked once";
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptLikeLinesBookedElsewhere, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);

// A kept file an earlier version wrote with both copies of one transaction: the refund kept
// once untouched, once with Anna's memo (the demo's OFX, and a QIF whose lines carry no ID). Her
// load keeps the copy with her memo and says nothing is lost; its Post books the refund once. Two
// like fees of one day are two transactions, and both stay.
TEST_P(KeptFileWithCopies, LoadKeepsTheTypedCopyAndPostsItOnce) {
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    {
        const QString statement = std::get<1>(GetParam());
        const QString base = QFileInfo(statement).completeBaseName();
        // The refund's line as kept untouched, then the rows kept with the memo on the refund.
        ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows(statement.endsWith(".qif") ? "Account maintenance fee" : "City Power",
                                                 statement));
        QByteArray untouched;
        for (const QByteArray& line : Read(Me().Downloads(base + ".unp")).split('\n'))
            if (line.contains("\"Refund\"")) untouched = line + "\n";
        ASSERT_FALSE(untouched.isEmpty());
        QFile::remove(Me().Downloads(base + ".unp"));
        ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows("Refund", statement));
        {
            QFile f(Me().Downloads(base + ".unp"));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(untouched);
        }
        ASSERT_EQ(Kept(base).count("\"Refund\""), 2);

        Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbYes) : 0; };
        if (statement.endsWith(".qif")) Me().prompter.Expect("undefined QIF Cat: ");
        ASSERT_NO_FATAL_FAILURE(Me().Load(statement));
        EXPECT_EQ(Me().prompter.Count("not used"), 0) << Me().prompter.prompts.join("\n").toStdString();
        std::vector<int> refunds;
        for (int r : ProgramUser::ReviewRows())
            if (GetTrnCell(ColRawName, r).startsWith("Refund")) refunds.push_back(r);
        ASSERT_EQ(refunds.size(), 1u) << Kept(base).toStdString();
        EXPECT_EQ(GetTrnCell(ColMemo, refunds[0]).trimmed().toStdString(), "Anna: typed");
        EXPECT_EQ(Kept(base).count("\"Refund\""), 1);
        if (statement.endsWith(".qif"))
            EXPECT_EQ(Kept(base).count("Account maintenance fee"), 2) << "two like fees are two transactions";

        const double before = LiveWithAmount(15.00);
        ASSERT_NO_FATAL_FAILURE(programtest::GiveMemoPayeeAndAccount(ProgramUser::Main(), refunds[0], "Refund", "Groceries"));
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != (r == refunds[0]))
                ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        Me().prompter.Expect("posted");
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Me().prompter.Count("no longer checked:"), 0) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_EQ(LiveWithAmount(15.00), before + 1) << "the refund booked once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, KeptFileWithCopies,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                       ::testing::Values("fx031626.ofx", "lq031626.qif")),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, const char*>>& info) {
        return std::string(QString(std::get<1>(info.param)).endsWith(".qif") ? "Qif" : "Ofx") +
               (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
    });
