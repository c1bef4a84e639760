#pragma once
// What the tests of the running programs share: a new demo folder made the way
// scripts/run.sh makes one, and a small household's books on the test database.
#include "platform/db/connection.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "support/core_db.h"
#include "support/databases.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;

namespace mv {
class frmMVTrn;
}

namespace programtest {

// Answers the program's boxes as the test says (`answer`; 0: the default), else as a user on
// the demo does: the Post's own question ("Post N Transactions for Mar?", alone or after the
// line on later years' balances) as `post` says, Yes unless the test says otherwise; the same
// question after the note of rows dated in another year as `postIntoAnotherYear` says, No unless
// the test books such rows on purpose; a statement of the date of one booked before is the newer
// one (`newerStatement`: statements are opened in their order); No to any other Yes/No question
// (the kept rows of an earlier session, ending the program, a trade into an account of another
// security), OK or Ignore to anything else. Every prompt is kept. A box answered only by that
// last rule is one the test did not say it expects: unless a Count or Expect named it, or the
// test said any box may come (AcceptAnyBox), it fails the test when the prompter ends.
class DemoUserPrompter : public vb::Prompter {
public:
    DemoUserPrompter() { m_previous = vb::SetPrompter(this); }
    ~DemoUserPrompter() override {
        if (!m_anyBox) FailOnUnexpected();
        vb::SetPrompter(m_previous);
    }
    // For a test that means "whatever boxes come": none fails it.
    void AcceptAnyBox() { m_anyBox = true; }
    // The boxes holding the text are expected, those asked already and those still to come.
    void Expect(const QString& part) {
        m_expectedParts << part;
        Count(part);
    }
    // Fails the running test on each box not named yet, then forgets every box.
    void Clear() {
        if (!m_anyBox) FailOnUnexpected();
        prompts.clear();
        styles.clear();
        m_named.clear();
    }
    // Fails the running test once on each box no Count, Expect or answer of the test named.
    void FailOnUnexpected() {
        m_named.resize(prompts.size(), false);
        for (qsizetype i = 0; i < prompts.size(); ++i)
            if (!m_named[i]) {
                ADD_FAILURE() << "unexpected message box: " << prompts[i].toStdString();
                m_named[i] = true;
            }
    }
    // Whether the box is the Post's own question (after any note).
    static bool EndsWithPostQuestion(const QString& prompt) {
        static const QRegularExpression question(
            QStringLiteral("^Post \\d+( Selected)? Transactions for (month based on date of each transaction|\\w{3})\\?$"));
        return question.match(prompt.split('\n').last().trimmed()).hasMatch();
    }
    // The Post's own question with a note of rows dated in another year, or without one.
    static bool IsPostIntoAnotherYear(const QString& prompt) {
        return EndsWithPostQuestion(prompt) && prompt.contains(QStringLiteral("dated in another year than"));
    }
    static bool IsPostQuestion(const QString& prompt) {
        return EndsWithPostQuestion(prompt) && !IsPostIntoAnotherYear(prompt);
    }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts << box.prompt;
        styles << box.style;
        m_named.resize(prompts.size() - 1, false);
        m_named << true;
        if (answer) {
            const int given = answer(box.prompt);
            if (given != 0) return given;
        }
        if (IsPostQuestion(box.prompt)) return post;
        if (IsPostIntoAnotherYear(box.prompt)) return postIntoAnotherYear;
        if (box.prompt.contains("Is this statement the newer one?")) return newerStatement;
        m_named.last() = std::any_of(m_expectedParts.begin(), m_expectedParts.end(),
                                     [&](const QString& part) { return box.prompt.contains(part); });
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        if (buttons == vb::vbOKCancel) return vb::vbOK;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbIgnore;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    // Boxes whose prompt holds the text; counting them marks them expected.
    int Count(const QString& part) {
        int n = 0;
        m_named.resize(prompts.size(), false);
        for (qsizetype i = 0; i < prompts.size(); ++i)
            if (prompts[i].contains(part)) {
                ++n;
                m_named[i] = true;
            }
        return n;
    }
    // The boxes whose prompt holds the text (or matches the pattern), marked expected.
    QStringList Named(const QString& part) {
        Count(part);
        return prompts.filter(part);
    }
    QStringList Named(const QRegularExpression& pattern) {
        m_named.resize(prompts.size(), false);
        QStringList out;
        for (qsizetype i = 0; i < prompts.size(); ++i)
            if (pattern.match(prompts[i]).hasMatch()) {
                out << prompts[i];
                m_named[i] = true;
            }
        return out;
    }
    QStringList prompts;
    QList<int> styles; // each box's buttons, icon and default button, as asked
    std::function<int(const QString& prompt)> answer;
    int post = vb::vbYes;              // the Post's own question
    int postIntoAnotherYear = vb::vbNo; // the same after the note of rows dated in another year
    int newerStatement = vb::vbYes;    // "Is this statement the newer one?"

private:
    vb::Prompter* m_previous = nullptr;
    QList<bool> m_named; // each box: the test named it (an answer, a Count, an Expect)
    QStringList m_expectedParts;
    bool m_anyBox = false;
};

// Fills `dir` as a new demo folder: the settings, the statements (the demo's own Downloads,
// or the files of `downloads`), the firm list beside the program, and the demo's books made by
// the demo setup program on the engine (for MariaDB on a test database kept in `database`).
// Call it through ASSERT_NO_FATAL_FAILURE.
void MakeDemoFolder(const QString& dir, db::Engine engine, std::unique_ptr<testsupport::TestDatabase>& database,
                    const QString& downloads = QString());
// Runs the demo setup program on the folder (again, for an upgrade of its books).
void RunDemoSetup(const QString& dir, db::Engine engine, const testsupport::TestDatabase* database);
// The command line that starts the main program on the folder's books.
QString DemoCommandLine(const QString& dir);
// As when the program ends: its windows hidden, the exit handler gone, and what it keeps of
// the books in memory (account lists and names, lots, the engine, the connection, the
// messages the user switched off) forgotten, so the next test is a run of its own.
void EndProgramRun();
// The query's first value as a number (0 when there is none).
double Scalar(const QString& sql);
// The main window now open; only a shown one unless `shownOnly` is false.
mv::frmMVTrn* MainWindow(bool shownOnly = true);

// Types into the main window's payee or account box standing on the review cell (1-based
// row and column), what the cell had first deleted, then leaves with Tab.
void TypeIntoBox(mv::frmMVTrn* w, QComboBox* box, int row, int col, const QString& text);
// A review row given a memo payee (the memo-payee answer of the add-payee question) and an
// account of the chart found by its name, then checked for posting with the space bar.
void GiveMemoPayeeAndAccount(mv::frmMVTrn* w, int row, const QString& payee, const QString& account);

// Another user's retirement of a payee (table "Payee", index "PayeeIdx", key "Pay_No") or an
// account ("Accounts", "AccountIdx", "Account_No") of entity 1, written on `books` as the
// program writes one: the record's name marked "~Del~", its index entry taken out and the
// entries after it moved up, the count in entry 0 one lower.
void RetireOnBooks(db::Connection& books, const QString& table, const QString& index, const QString& key,
                   const QString& nameColumn, long number, const QString& retiredName);

// Tools > Info for Name & Address on the payee, Change Name, the new name typed (empty: the
// payee deleted), O&K; the questions to delete or merge answered Yes (the other boxes as the
// prompter answers them), the next pick closed. `beforeOk` runs with the new name typed, just
// before O&K.
void ChangePayeeName(mv::frmMVTrn* w, DemoUserPrompter& prompter, const QString& payee, const QString& newName,
                     const std::function<void()>& beforeOk = nullptr);

// Every Transaction Summary that comes up: what its grid shows is kept (each row's cells
// joined by "|"), then its OK is clicked.
class SummaryWatcher {
public:
    SummaryWatcher();
    int Shown() const { return int(m_shown.size()); }
    const QStringList& Last() const { return m_shown.back(); }
    // The amount of the last summary's reconcile line with this label ("" when it has none).
    QString LastReconcileAmount(const QString& label) const;

private:
    QTimer m_timer;
    std::vector<QStringList> m_shown;
};

// The books of entity 1 balance: each transaction's lines sum to its amount, none is on
// account 0, and every month's balances of every year sum to nothing.
void ExpectBooksBalance(db::Connection& books);

// The suite's own hand on a demo folder's books: a connection of its own, outside both
// programs, for the edits the suite makes between their steps (void, delete, re-amount ...).
class SuiteHand {
public:
    explicit SuiteHand(const QString& dir);
    qint64 Exec(const QString& sql);
    double Scalar(const QString& sql);
    db::Connection& Connection() { return conn_; }

private:
    db::Connection conn_;
};

// A household's books on the test database: entity 1 with a January-to-December 2026
// calendar in March, the brokerage cash account 5 and dividends 20 indexed, the program's
// hooks installed and a fake clock.
class HouseholdDbTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void AddAccount(int no, const QString& name, int code, int formatType);
    // The start-up words with this folder's settings file.
    QString Line(const QString& words) const;

    std::unique_ptr<vb::FakeClock> clock_;
    int exits = 0; // the program's ends asked for
};

} // namespace programtest
