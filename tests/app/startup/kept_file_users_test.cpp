// Text typed for a transaction and kept in the statement's kept file, when another copy posts
// that transaction first: another user is told once what was not used and who posted it, and a
// window that never read the kept file (or declined its rows) does not write back rows that are
// in the books. Every copy here is this test program run again as a child process on one demo
// folder and one set of books (the two-users case), under a system login of its own.
#include "program_runs.h"
#include "support/databases.h"
#include "support/step_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One copy of the program, run by a user of the system.
class Copy : public testsupport::StepCopy {
public:
    Copy(const QString& dir, const QString& login)
        : StepCopy("DISABLED_TwoUsersOther.Steps",
                   {{"MARAVEL_TWO_USERS_DIR", dir}, {"MARAVEL_TEST_ACCOUNT", login}}, "two-users: ") {}
    // Runs a step; it must succeed.
    void Does(const QString& step) {
        const QString answer = Do(step);
        ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
    }
    // How many of the copy's boxes so far held the text.
    int Asked(const QString& text) {
        const QString answer = Do("asked " + text);
        EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
        return answer.section("; count ", 1).section(';', 0, 0).toInt();
    }
};

const char kNotUsed[] = "was not used";
const char kTypedHere[] = "What was typed here for this transaction was not used";
const char kHerRows[] = "What was typed in your kept rows for this transaction was not used";

class KeptFileUsers : public ::testing::Test {
protected:
    void Start(db::Engine engine) {
        if (engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB)) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "MARAVEL_TEST_MARIADB is not set";
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        }
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), engine, database_));
        QDir().mkpath(dir_.filePath("originals"));
        for (const QString& f : QDir(dir_.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir_.filePath("Downloads/" + f), dir_.filePath("originals/" + f)));
    }
    Copy& Of(std::unique_ptr<Copy>& copy, const QString& login) {
        if (!copy) copy = std::make_unique<Copy>(dir_.path(), login);
        return *copy;
    }
    QString Kept() const {
        QFile f(dir_.filePath("Downloads/fx031626.unp"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool KeptThere() const { return QFileInfo::exists(dir_.filePath("Downloads/fx031626.unp")); }

    // Another user posts the refund and the electricity bill Anna kept memos on: her next load
    // (or save) tells her once, naming the rows and Bob; her memo on the check stays.
    void AnotherUserPostsWhatSheTypedOn(db::Engine engine, bool toldBySave) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        Copy& anna = Of(first_, "anna");
        Copy& bob = Of(second_, "bob");
        // Anna loads her own kept rows when offered, and File > Save writes over her file.
        ASSERT_NO_FATAL_FAILURE(anna.Does("keep-mine"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("open fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("type Refund|Anna: the kettle"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("type Green Valley|Anna: check 1001"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("save"));
        ASSERT_TRUE(Kept().contains("Anna%3A%20the%20kettle")) << Kept().toStdString();

        ASSERT_NO_FATAL_FAILURE(bob.Does("open fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("prepare"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("post-row Refund"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("close"));
        EXPECT_EQ(bob.Asked(kNotUsed), 0) << "Bob typed nothing that was not used";
        QString kept = Kept();
        EXPECT_FALSE(kept.contains("Anna%3A%20the%20kettle")) << "the refund is in the books: " << kept.toStdString();
        EXPECT_TRUE(kept.contains("Anna%3A%20check%201001")) << kept.toStdString();

        if (toldBySave) {
            // Her window, open all along, saves a change of the check.
            ASSERT_NO_FATAL_FAILURE(anna.Does("type Green Valley|Anna: check 1002"));
            ASSERT_NO_FATAL_FAILURE(anna.Does("save"));
        } else {
            ASSERT_NO_FATAL_FAILURE(anna.Does("close-restart"));
            ASSERT_NO_FATAL_FAILURE(anna.Does("open fx031626.of9"));
            EXPECT_EQ(anna.Asked("with your changes, were saved in:"), 1) << "her rows are offered";
        }
        EXPECT_EQ(anna.Asked(kHerRows), 1);
        EXPECT_EQ(anna.Asked("Refund"), 1);
        EXPECT_EQ(anna.Asked(" - posted by user bob"), 1);
        kept = Kept();
        EXPECT_FALSE(kept.contains("for=anna")) << kept.toStdString();
        EXPECT_TRUE(kept.contains(toldBySave ? "Anna%3A%20check%201002" : "Anna%3A%20check%201001")) << kept.toStdString();
        // Told once: neither another load nor a save tells it again.
        ASSERT_NO_FATAL_FAILURE(anna.Does("save"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("close-restart"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("open fx031626.of9"));
        EXPECT_EQ(anna.Asked(kNotUsed), 1);
    }

    // Two windows of Anna load the statement; the other window posts every row (or all but the
    // check, which this window then posts); this window, which never read the kept file (or
    // declined its rows when it loaded), then writes its rows by `how`: rows in the books are
    // not written back, and the memo typed here is told as not used.
    void NeverReadWindowAfterTheOtherPosted(db::Engine engine, const QString& how, bool allPosted, bool declined) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        Copy& other = Of(second_, "anna");
        Copy& here = Of(first_, "anna");
        ASSERT_NO_FATAL_FAILURE(other.Does("open fx031626.ofx"));
        if (declined) {
            ASSERT_NO_FATAL_FAILURE(other.Does("type City Power|There: meter"));
            ASSERT_NO_FATAL_FAILURE(other.Does("save"));
            ASSERT_TRUE(KeptThere());
            ASSERT_NO_FATAL_FAILURE(here.Does("open-no fx031626.ofx"));
            ASSERT_EQ(here.Asked("Load them instead"), 1);
        } else {
            ASSERT_NO_FATAL_FAILURE(here.Does("open fx031626.ofx"));
        }
        ASSERT_NO_FATAL_FAILURE(other.Does("prepare"));
        if (allPosted) {
            ASSERT_NO_FATAL_FAILURE(other.Does("tick all"));
            ASSERT_NO_FATAL_FAILURE(other.Does("post-loaded"));
            ASSERT_FALSE(KeptThere()) << "every row is posted: " << Kept().toStdString();
        } else {
            ASSERT_NO_FATAL_FAILURE(other.Does("post-row Refund"));
            ASSERT_NO_FATAL_FAILURE(other.Does("tick all"));
            ASSERT_NO_FATAL_FAILURE(other.Does("post-row City Power"));
        }

        const int cityPower = here.Asked("City Power");
        ASSERT_NO_FATAL_FAILURE(here.Does("type City Power|Here: meter read twice"));
        ASSERT_NO_FATAL_FAILURE(here.Does(how));
        EXPECT_FALSE(KeptThere()) << "rows in the books written back: " << Kept().toStdString();
        EXPECT_EQ(here.Asked(kTypedHere), 1);
        EXPECT_EQ(here.Asked("City Power"), cityPower + 1);
        EXPECT_EQ(here.Asked("Write over them"), 0);
        EXPECT_EQ(here.Asked("already in the books"), 0);
    }

    // Anna keeps her rows with a memo on the refund (and, with `typedOnBill`, on the electricity
    // bill too); Bob gives the bill another payee, keeps it, loads his kept rows again and posts
    // the bill. Her next load names the bill only when she typed on it: the payee her own load
    // filled in from the statement's name was not typed. `earlierLines`: her lines as an earlier
    // version wrote them, which do not tell what was typed (every text counts).
    void OnlyRowsSheTypedOnAreNamed(db::Engine engine, bool typedOnBill, bool earlierLines) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        Copy& anna = Of(first_, "anna");
        Copy& bob = Of(second_, "bob");
        ASSERT_NO_FATAL_FAILURE(anna.Does("keep-mine"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("open fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("type Refund|Anna: the kettle"));
        if (typedOnBill) ASSERT_NO_FATAL_FAILURE(anna.Does("type City Power|Anna: meter"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("save"));
        ASSERT_TRUE(Kept().contains("City%20Power&22=")) << "her load filled in the payee: " << Kept().toStdString();
        if (earlierLines) {
            QFile f(dir_.filePath("Downloads/fx031626.unp"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray kept = f.readAll();
            ASSERT_TRUE(kept.startsWith("\xEF\xBB\xBF"));
            ASSERT_TRUE(f.resize(0));
            f.write(QString::fromLatin1(kept).remove(QRegularExpression("&typed=[0-9.]*")).toLatin1());
        }

        ASSERT_NO_FATAL_FAILURE(bob.Does("keep-mine"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("open fx031626.ofx"));
        ASSERT_EQ(bob.Do("payee-amount -64.20|Demo Brokerage").section("; count ", 1), "1");
        ASSERT_NO_FATAL_FAILURE(bob.Does("save"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("close-restart"));
        ASSERT_NO_FATAL_FAILURE(bob.Does("open fx031626.ofx"));
        ASSERT_EQ(bob.Do("post-amount -64.20").section("; count ", 1), "1");
        ASSERT_NO_FATAL_FAILURE(bob.Does("close"));

        ASSERT_NO_FATAL_FAILURE(anna.Does("close-restart"));
        ASSERT_NO_FATAL_FAILURE(anna.Does("open fx031626.of9"));
        const bool named = typedOnBill || earlierLines;
        EXPECT_EQ(anna.Asked(kHerRows), named ? 1 : 0) << Kept().toStdString();
        EXPECT_EQ(anna.Asked("City Power and Light 64.20 - posted by user bob"), named ? 1 : 0);
        EXPECT_EQ(anna.Do("memos").section("; memos ", 1).contains("Anna: the kettle"), true)
            << "her memo on the refund stays";
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<Copy> first_, second_;

    void TearDown() override {
        second_.reset();
        first_.reset();
    }
};

TEST_F(KeptFileUsers, AnotherUsersPostOfWhatSheTypedOnIsToldAtHerNextLoad_SQLite) {
    AnotherUserPostsWhatSheTypedOn(db::Engine::SQLite, false);
}

TEST_F(KeptFileUsers, AnotherUsersPostOfWhatSheTypedOnIsToldAtHerNextLoad_MariaDB) {
    AnotherUserPostsWhatSheTypedOn(db::Engine::MariaDB, false);
}

TEST_F(KeptFileUsers, AnotherUsersPostOfWhatSheTypedOnIsToldAtHerNextSave) {
    AnotherUserPostsWhatSheTypedOn(db::Engine::SQLite, true);
}

TEST_F(KeptFileUsers, AWindowThatNeverReadTheFileClosesAfterEveryRowWasPosted_SQLite) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::SQLite, "close", true, false);
}

TEST_F(KeptFileUsers, AWindowThatNeverReadTheFileClosesAfterEveryRowWasPosted_MariaDB) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::MariaDB, "close", true, false);
}

TEST_F(KeptFileUsers, AWindowThatNeverReadTheFileSavesAfterEveryRowWasPosted) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::SQLite, "save", true, false);
}

TEST_F(KeptFileUsers, AWindowThatNeverReadTheFilePostsTheRowTheOtherLeft) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::SQLite, "post-row Green Valley", false, false);
}

TEST_F(KeptFileUsers, AWindowThatDeclinedTheKeptRowsClosesAfterEveryRowWasPosted_SQLite) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::SQLite, "close", true, true);
}

TEST_F(KeptFileUsers, AWindowThatDeclinedTheKeptRowsClosesAfterEveryRowWasPosted_MariaDB) {
    NeverReadWindowAfterTheOtherPosted(db::Engine::MariaDB, "close", true, true);
}

// The bill Bob posted is named to Anna only when she typed on it.
TEST_F(KeptFileUsers, OnlyARowSheTypedOnIsNamedAsNotUsed_SQLite) {
    OnlyRowsSheTypedOnAreNamed(db::Engine::SQLite, false, false);
}

TEST_F(KeptFileUsers, OnlyARowSheTypedOnIsNamedAsNotUsed_MariaDB) {
    OnlyRowsSheTypedOnAreNamed(db::Engine::MariaDB, false, false);
}

TEST_F(KeptFileUsers, ARowSheTypedOnIsNamedAsNotUsed_SQLite) {
    OnlyRowsSheTypedOnAreNamed(db::Engine::SQLite, true, false);
}

TEST_F(KeptFileUsers, ARowSheTypedOnIsNamedAsNotUsed_MariaDB) {
    OnlyRowsSheTypedOnAreNamed(db::Engine::MariaDB, true, false);
}

TEST_F(KeptFileUsers, KeptLinesOfAnEarlierVersionCountEveryText) {
    OnlyRowsSheTypedOnAreNamed(db::Engine::SQLite, false, true);
}

} // namespace
