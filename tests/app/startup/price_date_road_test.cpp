// The price program's valuation date and file on the demo, from its own start: the file loaded
// is the file the user chose, with the date the user confirmed; a box that holds no date asks
// for one; a refused date changes neither the file shown nor runs a Load; the open dialog offers
// a name that is there or none; the summary says which date the prices carry. A seeded walk of
// dates typed, picked, emptied and refused, files opened, Load, Cancel and new starts keeps its
// own model of the price import file, the entity's row and the settings file after every step.
#include "app/startup/price_startup.h"
#include "data/core/data_files.h"
#include "data/core/sql_connection.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/vb/vb_clock.h"
#include "prices/price_update.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/date_box_driver.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/toolkit/list_box.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mv;
using testsupport::DateBoxDriver;

namespace {

// A price file's line in the fixed columns of firm "CS": symbol, price, its own date
// ("mmddyy", or blanks for none) and description.
struct PriceLine {
    const char* symbol;
    const char* price;
    const char* mmddyy;
    const char* description;
};

QByteArray FixedColumns(const std::vector<PriceLine>& lines) {
    QByteArray bytes;
    for (const PriceLine& l : lines)
        bytes += "EQ" + QByteArray(l.symbol).leftJustified(9, ' ') + QByteArray(l.price).rightJustified(9, ' ') + ' ' +
                 QByteArray(l.mmddyy).leftJustified(6, ' ') + ' ' + QByteArray(l.description) + "\r\n";
    return bytes;
}

// "mmddyy" to the "yymmdd" of a price line.
QByteArray Yymmdd(const QString& mmddyy) {
    return (mmddyy.mid(4, 2) + mmddyy.left(4)).toLatin1();
}

// What the price import file holds after a load of these lines with the valuation date: each
// line's own date, else the valuation date; the price as written (no trailing zeros, a blank
// before it).
QByteArray PriceImport(const std::vector<PriceLine>& lines, const QString& valuation) {
    QByteArray bytes;
    for (const PriceLine& l : lines) {
        const QString own = QString::fromLatin1(l.mmddyy).trimmed();
        bytes += "\"" + QByteArray(l.symbol) + "\", " + QByteArray(l.price) + " ," +
                 Yymmdd(own.isEmpty() ? valuation : own) + ", 6 ,\"" + QByteArray(l.description) + "\"\r\n";
    }
    return bytes;
}

// The demo's own file and two of the walk's: a dated name whose lines carry their own date or
// none, and a name without a date whose lines carry none.
const std::vector<PriceLine> kDemo = {{"ACME", "42.17", "031726", "ACME CORP"},
                                      {"GLBX", "118.5", "031726", "GLOBEX INDEX FUND"},
                                      {"IBM", "251.03", "031726", "INTL BUSINESS MACHINES"}};
const std::vector<PriceLine> kDated = {{"ACME", "41.5", "031526", "ACME CORP"}, {"INIT", "7.25", "", "INITECH"}};
const std::vector<PriceLine> kUndated = {{"HOOLI", "12.75", "", "HOOLI INC"}, {"UMBR", "3.5", "", "UMBRELLA"}};

class PriceDateRoad : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam(), database_));
        InstallPriceProgramHooks();
        frmMVPrices::Services().endProgram = [this] { ++ended_; };
        // The list of lines that could not be priced: kept, never expected here.
        UnpricedListHook() = [this](const QStringList& items, long) { unpriced_ << items.value(0); };
        downloads_ = dir_.filePath("Downloads");
        Write(downloads_ + "/CS031526.pri", FixedColumns(kDated));
        Write(downloads_ + "/prices.pri", FixedColumns(kUndated));
        chooser_.Install();
    }
    void TearDown() override {
        delete frmMVPrices::Current();
        UnpricedListHook() = [](const QStringList& items, long count) { ShowListBoxInOrder(items, count); };
        EXPECT_TRUE(unpriced_.isEmpty()) << unpriced_.join("\n").toStdString();
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        ResetSQLConnection();
        ResetProgramGlobals();
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray PriceFile() {
        QFile f(PriceImportFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QString EvalDate() {
        CheckConnection();
        db::Recordset rs(SQLConn());
        rs.Open("SELECT Last_Eval_Date FROM Entity WHERE Entity_No = 1");
        if (rs.Eof() || rs.IsNull("Last_Eval_Date")) return "NULL";
        return rs.Value("Last_Eval_Date").toDate().toString(Qt::ISODate);
    }
    // A new run of the program on the demo (entity 1).
    frmMVPrices* Run() {
        delete frmMVPrices::Current();
        EXPECT_TRUE(PriceStartUp("1 031726 1 qmsqlini=" + dir_.filePath("qmsql.ini")));
        frmMVPrices* w = frmMVPrices::Current();
        if (w) hands::Show(w);
        return w;
    }
    QString Downloaded(const char* name) const { return downloads_ + "/" + name; }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    QString downloads_;
    desk::ScriptedChooser chooser_;
    vb::FakeClock clock_{QDateTime(QDate(2026, 3, 18), QTime(9, 0))};
    int ended_ = 0;
    QStringList unpriced_; // the headers of the lists of lines not priced
};

} // namespace

// In the date box, Ctrl+O and a file whose name carries no date: the box is emptied (never
// "*"), the valuation date is asked, and exactly that file is loaded with the date confirmed.
// Cancelled, nothing is loaded; a click on Load afterwards asks again for the same file and
// never loads the file of the date the box held before.
TEST_P(PriceDateRoad, AFileWithoutADateIsLoadedWithTheDateConfirmed) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Run();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->txtMVPrices[0]->text(), "Mar 17 26");
    hands::ClickWidget(w->txtMVPrices[0]);
    DateBoxDriver question;
    question.Cancel().Cancel().Type("Mar 16 26");
    chooser_.OpenFile(Downloaded("prices.pri"));
    hands::Press(w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(question.Showings().size(), 1u);
    EXPECT_EQ(w->txtMVPrices[0]->text(), "");
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), Downloaded("prices.pri"));
    EXPECT_EQ(PriceFile(), "(none)");
    // Load, with the focus leaving the (empty) box: no "Invalid date", the same file, asked again.
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    ASSERT_EQ(question.Showings().size(), 2u);
    EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), Downloaded("prices.pri"));
    EXPECT_EQ(PriceFile(), "(none)");
    EXPECT_EQ(GetEvaluationDate(), "031726");
    EXPECT_TRUE(prompter.Boxes().empty());
    // Enter in the box: asked again; the date typed there loads the file chosen.
    prompter.Answer(vb::vbOK);
    hands::ClickWidget(w->txtMVPrices[0]);
    hands::Press(w, Qt::Key_Return);
    ASSERT_EQ(question.Showings().size(), 3u);
    EXPECT_EQ(PriceFile(), PriceImport(kUndated, "031626"));
    EXPECT_EQ(EvalDate(), "2026-03-16");
    EXPECT_EQ(GetEvaluationDate(), "031626");
    EXPECT_EQ(ended_, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("2 prices written to the price import file:"));
}

// A box that holds no date ("*", blanks) is empty for Load: the date is asked, and after a
// Cancel the next Load asks again; the price import file and the stored date stay.
TEST_P(PriceDateRoad, ABoxWithoutADateAlwaysAsksAndCancelKeepsEverything) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Run();
    ASSERT_NE(w, nullptr);
    Write(PriceImportFilePath(), "\"OLD\", 1 ,260301, 6 ,\r\n");
    DateBoxDriver question;
    question.Cancel().Cancel().Cancel();
    for (const char* empty : {"", "*", "   "}) {
        SCOPED_TRACE(empty);
        // The desktop gives the window back its activation when the question over it closes.
        hands::Show(w);
        hands::TypeIntoField(w->txtMVPrices[0], empty);
        hands::Press(w, Qt::Key_Tab);
        EXPECT_EQ(w->txtMVPrices[0]->text().trimmed(), "");
        // The open dialog, before the question: a file shown is offered only when it is there.
        chooser_.OpenFile(Downloaded("prices.pri"));
        const size_t asked = question.Showings().size();
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
        ASSERT_EQ(question.Showings().size(), asked + 1);
        EXPECT_EQ(PriceFile(), "\"OLD\", 1 ,260301, 6 ,\r\n");
        EXPECT_EQ(GetEvaluationDate(), "031726");
        EXPECT_EQ(ReadQMWinIni("Maravel Prices", "EvaluationMMDDYY"), "031726");
        EXPECT_EQ(EvalDate(), "NULL");
        EXPECT_TRUE(w->isVisible());
        // Emptied afresh for the next case: the file line empties with the date.
        w->lblFileName[0]->setText(QString());
    }
    EXPECT_TRUE(prompter.Boxes().empty());
    ASSERT_EQ(chooser_.Records().size(), 3u);
    for (const auto& r : chooser_.Records())
        EXPECT_EQ(r.file.fileName, "") << "no name with blanks for the missing date";
}

// The open dialog is offered the dated file's name only when that file is there, else the file
// shown when it is there, else no name.
TEST_P(PriceDateRoad, TheOpenDialogIsOfferedANameThatIsThereOrNone) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Run();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* date;  // typed into the box
        const char* shown; // the file line then set by the dialog before
        const char* offered;
    } cases[] = {
        {"Mar 17 26", nullptr, "CS031726.pri"},
        {"Mar 16 26", nullptr, ""}, // no such file
        {"", nullptr, ""},          // no date, no file shown
        {"", "prices.pri", "prices.pri"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        hands::Show(w);
        hands::TypeIntoField(w->txtMVPrices[0], c.date);
        hands::Press(w, Qt::Key_Tab);
        if (c.shown) {
            chooser_.OpenFile(Downloaded(c.shown));
            DateBoxDriver question;
            question.Cancel();
            ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
        }
        chooser_.OpenFile(std::nullopt);
        const size_t before = chooser_.Records().size();
        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_2"));
        ASSERT_EQ(chooser_.Records().size(), before + 1);
        EXPECT_EQ(chooser_.Records().back().file.fileName, c.offered);
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A date typed that is no date is refused when the user leaves the box for Load, when the menu's
// Load is chosen and at Enter: the box gets its date back, the file line stays the file it
// showed, and nothing is loaded.
TEST_P(PriceDateRoad, ARefusedDateNeitherChangesTheFileNorLoads) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Run();
    ASSERT_NE(w, nullptr);
    // The file shown is one the user chose, not the one of the box's date.
    {
        DateBoxDriver question;
        question.Cancel();
        chooser_.OpenFile(Downloaded("prices.pri"));
        ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
    }
    hands::Show(w);
    hands::TypeIntoField(w->txtMVPrices[0], "Mar 15 26");
    hands::Press(w, Qt::Key_Tab);
    w->lblFileName[0]->setText(Downloaded("prices.pri"));
    ASSERT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
    const struct {
        const char* how;
        std::function<void()> load;
    } ways[] = {
        {"Load button", [&] { ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4")); }},
        {"File menu", [&] { ASSERT_TRUE(hands::ClickMenu(w, "File|Load Prices")); }},
        {"toolbar", [&] { ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Lo&ad")); }},
        {"Enter", [&] { hands::Press(w, Qt::Key_Return); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        hands::Show(w);
        hands::TypeIntoField(w->txtMVPrices[0], "Feb 30 26");
        prompter.Answer(vb::vbOK);
        const size_t boxes = prompter.Boxes().size();
        way.load();
        ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Invalid date:"));
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
        EXPECT_EQ(hands::LabelShows(w->lblFileName[0]), Downloaded("prices.pri"));
        EXPECT_EQ(PriceFile(), "(none)");
        EXPECT_EQ(ended_, 0);
        EXPECT_TRUE(w->isVisible());
    }
    // The next click on Load loads the file shown with the date shown.
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    EXPECT_EQ(PriceFile(), PriceImport(kUndated, "031526"));
    EXPECT_EQ(ended_, 1);
}

// The summary names the valuation date and the date each group of prices carries: the demo's
// lines carry their own date from the file, the lines without one the valuation date.
TEST_P(PriceDateRoad, TheSummarySaysWhichDateThePricesCarry) {
    testsupport::ScopedPrompter prompter;
    frmMVPrices* w = Run();
    ASSERT_NE(w, nullptr);
    hands::TypeIntoField(w->txtMVPrices[0], "");
    hands::Press(w, Qt::Key_Tab);
    w->lblFileName[0]->setText(Downloaded("CS031526.pri"));
    DateBoxDriver question;
    question.Type("Mar 16 26");
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
    EXPECT_EQ(PriceFile(), PriceImport(kDated, "031626"));
    EXPECT_EQ(EvalDate(), "2026-03-16");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "2 prices written to the price import file:\r\n" +
                                             QDir::toNativeSeparators(PriceImportFilePath()) +
                                             "\r\n\r\nValuation date: Mar 16 26"
                                             "\r\n1 price dated Mar 15 26 (their own date in the file)"
                                             "\r\n1 price dated Mar 16 26 (the valuation date)");
}

namespace {

// The walk's model: what the window shows, and what the price import file, the entity's row
// and the settings file hold, from the rules of the price program.
struct PriceModel {
    QString box;   // the date box's date ("mmddyy"), "" for none
    QString label; // the file line
    QString stored = QStringLiteral("031726"); // EvaluationMMDDYY
    QString entity = QStringLiteral("NULL");   // Last_Eval_Date of entity 1
    QByteArray prices = "(none)";
    bool running = false;
    int ended = 0;
};

QString Shown(const QString& mmddyy) {
    return mmddyy.isEmpty() ? QString() : QDate::fromString(mmddyy, "MMddyy").addYears(100).toString("MMM dd yy");
}

QString Iso(const QString& mmddyy) {
    return QDate::fromString(mmddyy, "MMddyy").addYears(100).toString(Qt::ISODate);
}

QString FromDate(const QDate& d) {
    return d.toString("MMddyy");
}

} // namespace

// The seeds are printed with each failing step.
TEST_P(PriceDateRoad, SeededWalkKeepsFileDateAndBooksAsTheRulesSay) {
    const quint32 seeds[] = {7u, 2026u, 78078u};
    const QStringList dates = {"031526", "031626", "031726", "031426"};
    for (quint32 seed : seeds) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        auto pick = [&](int n) { return int(random.bounded(n)); };
        testsupport::ScopedPrompter prompter;
        // A fresh demo state for the seed.
        delete frmMVPrices::Current();
        QFile::remove(PriceImportFilePath());
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "EvaluationMMDDYY", "031726");
        PriceModel m;
        m.ended = ended_;
        m.entity = EvalDate(); // what earlier seeds left
        const auto fileOf = [&](const QString& mmddyy) { return downloads_ + "/CS" + mmddyy + ".pri"; };
        const auto linesOf = [&](const QString& path) -> const std::vector<PriceLine>* {
            if (path == Downloaded("CS031726.pri")) return &kDemo;
            if (path == Downloaded("CS031526.pri")) return &kDated;
            if (path == Downloaded("prices.pri")) return &kUndated;
            return nullptr;
        };
        const auto start = [&] {
            m.box = m.stored;
            m.label = m.stored.isEmpty() ? QString() : fileOf(m.stored);
            m.running = true;
        };
        // A load of the file shown with a valuation date: the file replaced, the date stored,
        // the summary answered and the program ended.
        const auto loaded = [&](const QString& valuation) {
            m.prices = PriceImport(*linesOf(m.label), valuation);
            m.stored = valuation;
            m.running = false;
            ++m.ended;
            prompter.Answer(vb::vbOK);
        };
        frmMVPrices* w = Run();
        start();
        for (int step = 0; step < 100; ++step) {
            QString what = QString("seed %1 step %2: ").arg(seed).arg(step);
            DateBoxDriver question;
            if (!m.running) {
                what += "start";
                w = Run();
                ASSERT_NE(w, nullptr);
                start();
            } else {
                // The desktop gives the window back its activation when a box over it closes.
                if (QApplication::activeWindow() != w) hands::Show(w);
                const int action = pick(9);
                // The answer to the valuation-date question, when it comes.
                const bool confirm = pick(3) > 0;
                const QString typed = dates[pick(int(dates.size()))];
                const auto answer = [&] {
                    what += confirm ? ", the date asked: " + Shown(typed) : ", the date asked: Cancel";
                    if (confirm)
                        question.Type(Shown(typed));
                    else
                        question.Cancel();
                };
                // Load of what the window shows (button or Enter in the box).
                const auto load = [&] {
                    if (m.box.isEmpty()) {
                        if (m.label.isEmpty()) {
                            // The open dialog first; a file chosen there is asked for.
                            const int choice = pick(3);
                            const QString chosen = choice == 0 ? Downloaded("prices.pri") : fileOf(dates[pick(2) * 2]);
                            if (choice == 2) {
                                chooser_.OpenFile(std::nullopt);
                                what += " (dialog cancelled)";
                                return;
                            }
                            chooser_.OpenFile(chosen);
                            what += " choosing " + chosen.section('/', -1);
                            m.label = chosen;
                            m.box = chosen.endsWith("prices.pri") ? QString() : chosen.section('/', -1).mid(2, 6);
                        }
                        answer();
                        if (!confirm) return;
                        m.box = typed;
                        m.entity = Iso(typed);
                        loaded(typed);
                        return;
                    }
                    if (!linesOf(m.label)) {
                        prompter.Answer(vb::vbNo); // no browsing for the missing file
                        return;
                    }
                    loaded(m.box);
                };
                switch (action) {
                case 0: { // the box emptied
                    const bool star = pick(2);
                    what += star ? "type *" : "empty the date";
                    hands::TypeIntoField(w->txtMVPrices[0], star ? "*" : "");
                    hands::Press(w, Qt::Key_Tab);
                    // The file line follows a change of the box: an empty box emptied again
                    // keeps the file shown.
                    if (star || !m.box.isEmpty()) m.label.clear();
                    m.box.clear();
                    break;
                }
                case 1: { // a date typed
                    const QString d = dates[pick(int(dates.size()))];
                    what += "type " + Shown(d);
                    hands::TypeIntoField(w->txtMVPrices[0], Shown(d));
                    hands::Press(w, Qt::Key_Tab);
                    m.box = d;
                    m.label = fileOf(d);
                    break;
                }
                case 2: { // a date picked: Yesterday, or a day on with "+"
                    if (pick(2) || m.box.isEmpty()) {
                        what += "Yesterday";
                        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_1"));
                        m.box = "031726";
                    } else {
                        what += "a day on";
                        hands::ClickWidget(w->txtMVPrices[0]);
                        hands::Type(w, "+");
                        hands::Press(w, Qt::Key_Tab);
                        m.box = FromDate(QDate::fromString(m.box, "MMddyy").addDays(1));
                    }
                    m.label = fileOf(m.box);
                    break;
                }
                case 3: { // a date refused on the way to Load
                    what += "refuse Feb 30 26";
                    hands::TypeIntoField(w->txtMVPrices[0], "Feb 30 26");
                    prompter.Answer(vb::vbOK);
                    ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
                    hands::Press(w, Qt::Key_Tab);
                    break;
                }
                case 4:
                case 5: { // a file opened: dated or not, or the dialog cancelled
                    const int choice = pick(4);
                    if (choice == 3) {
                        what += "open, cancelled";
                        chooser_.OpenFile(std::nullopt);
                        ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
                        break;
                    }
                    const QString chosen = choice == 0 ? Downloaded("prices.pri") : fileOf(dates[(choice - 1) * 2]);
                    what += "open " + chosen.section('/', -1);
                    chooser_.OpenFile(chosen);
                    m.label = chosen;
                    m.box = choice == 0 ? QString() : chosen.section('/', -1).mid(2, 6);
                    if (m.box.isEmpty()) {
                        answer();
                        if (confirm) {
                            m.box = typed;
                            m.entity = Iso(typed);
                            loaded(typed);
                        }
                    } else {
                        loaded(m.box);
                    }
                    if (pick(2))
                        ASSERT_TRUE(hands::ClickMenu(w, "File|Open Price File..."));
                    else
                        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_2"));
                    break;
                }
                case 6:
                case 7: { // Load: the button, or Enter in the box
                    const bool enter = action == 7;
                    what += enter ? "Enter" : "Load";
                    load();
                    if (enter) {
                        hands::ClickWidget(w->txtMVPrices[0]);
                        hands::Press(w, Qt::Key_Return);
                    } else {
                        ASSERT_TRUE(hands::ClickButton(w, "cmdMVPrices_4"));
                    }
                    break;
                }
                default: { // the window closed: the program ends
                    what += "close";
                    ASSERT_TRUE(hands::ClickMenu(w, "File|Close"));
                    m.running = false;
                    ++m.ended;
                    break;
                }
                }
            }
            hands::Settle();
            // MARAVEL_WALK_TRACE=1 prints every step.
            if (qEnvironmentVariableIsSet("MARAVEL_WALK_TRACE")) qInfo("%s", qPrintable(what));
            const std::string trace = what.toStdString();
            ASSERT_TRUE(unpriced_.isEmpty()) << trace << ": lines not priced in " << unpriced_.join(", ").toStdString();
            ASSERT_EQ(question.Waiting(), 0u) << trace << ": the valuation date was not asked";
            ASSERT_EQ(prompter.PendingAnswers(), 0u) << trace << ": a box did not come";
            ASSERT_EQ(PriceFile(), m.prices) << trace;
            ASSERT_EQ(EvalDate(), m.entity) << trace;
            ASSERT_EQ(ReadQMWinIni("Maravel Prices", "EvaluationMMDDYY"), m.stored) << trace;
            ASSERT_EQ(ended_, m.ended) << trace;
            if (m.running) {
                ASSERT_TRUE(w->isVisible()) << trace;
                ASSERT_EQ(w->txtMVPrices[0]->text(), Shown(m.box)) << trace;
                ASSERT_EQ(hands::LabelShows(w->lblFileName[0]), m.label) << trace;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceDateRoad, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return info.param == db::Engine::MariaDB ? std::string("MariaDB") : std::string("SQLite");
                         });
