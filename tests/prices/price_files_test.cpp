// The conversion of each data source's file into the price import file, byte for byte, and
// the faults around the file: the first file of a load, empty conversions, failed writes.
#include "data/core/data_files.h"
#include "platform/msgbox/msgbox.h"
#include "prices/ofx_prices.h"
#include "prices/price_update.h"
#include "support/planted_link.h"
#include "support/plain_user.h"
#include "support/scripted.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/list_box.h"
#include "qstring_print.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

const QString kFixtures = QStringLiteral(MARAVEL_FIXTURES_DIR);

QString Fixture(const QString& name) {
    return kFixtures + QStringLiteral("/prices/") + name;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PriceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        FSpec[49] = dir.filePath(QStringLiteral("APR2.PRN"));
        OFXPriceResize(0);
        ResetOfxPriceReader();
        BeginPriceLoad();
        PriceStatusTextHook() = [this](const QString& text) { status << text; };
        UnpricedListHook() = [this](const QStringList& items, long count) {
            lists << items.mid(0, int(count) + 1);
        };
    }
    void TearDown() override {
        PriceStatusTextHook() = nullptr;
        QDir::setCurrent(oldCurrent);
    }

    QByteArray PriceFile() const { return ReadAll(FSpec[49]); }

    // One update with a set valuation date; returns the result.
    int Update(const QString& firm, const QString& path, int append, QString date = QStringLiteral("010904")) {
        int result = -7;
        UpdatePriceFile(firm, date, path, append, result);
        lastDate = date;
        return result;
    }

    QTemporaryDir dir;
    QString oldCurrent = QDir::currentPath();
    QStringList status;
    QList<QStringList> lists;
    QString lastDate;
    testsupport::ScopedPrompter prompter;
};

} // namespace

TEST_F(PriceFiles, EachLayoutGivesItsExactLines) {
    const struct {
        const char* firm;
        const char* file;
        QByteArray lines;
        QStringList unpriced; // after the header line
    } cases[] = {
        {"CS", "schwab.pri",
         "\"IBM\", 85.25 ,040105, 6 ,\"INTL BUSINESS MACHINES\"\r\n"
         "\"MSFT\", 27.1 ,040109, 6 ,\r\n"
         "\"KO\", .5 ,040109, 6 ,\"COCA COLA CO\"\r\n"
         "\"PEP\", 61 ,040106, 6 ,\"PEPSi INC\"\r\n",
         // A negative price, no symbol and a price that is no number are listed, never written.
         {"GE - Invalid Price 01GE           -2.25 123199 GENERAL ELECTRIC CO", " - Invalid Symbol 01               3.5",
          "XOM - Invalid Price 01XOM            N/A 010504 EXXON MOBIL"}},
        {"MSPW", "morgan.mvl",
         // KO's date cannot be read: listed, so not written with the valuation date.
         "\"IBM\", 85.25 ,040105, 9 ,\r\n"
         "\"MSFT\", 27.1 ,040109, 9 ,\r\n",
         {"KO - Invalid Date ACCT\tX\tY\tZ\tKO\tEQ\t50\t\t\t\t\t\t\t\t1/6/2004\t",
          "GE - Invalid Price ACCT\tX\tY\tZ\tGE\tEQ\tabc\t\t\t\t\t\t\t\t01/07/2004\t"}},
        {"BAA", "byall.csv",
         "\"MSFT\", 27.1 ,040105, 20 ,\r\n"
         "\"IBM\", 85.25 ,040105, 20 ,\r\n"
         // T has no date of its own: it is listed, never written as well.
         "\"GE\", 30.5 ,19991231, 20 ,\r\n",
         {"T - Invalid Date T,AT&T,18.75,", "symbol - Invalid Price symbol,name,price,date",
          " - Invalid Date symbol,name,price,date"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        lists.clear();
        EXPECT_EQ(Update(c.firm, Fixture(c.file), 0), 0);
        EXPECT_EQ(PriceFile(), c.lines);
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists[0].at(0),
                  "Prices could not be retrieved for the following symbols in file:" + Fixture(c.file));
        EXPECT_EQ(lists[0].mid(1), c.unpriced);
        EXPECT_EQ(lastDate, "010904");
    }
}

TEST_F(PriceFiles, IdcReadsItsOwnFileInTheCurrentFolder) {
    QTemporaryDir work;
    ASSERT_TRUE(QFile::copy(Fixture("IDC.PRN"), work.filePath("IDC.PRN")));
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // The chosen file is not the one read.
    EXPECT_EQ(Update("IDC", Fixture("schwab.pri"), 0), 0);
    EXPECT_EQ(PriceFile(), "\"IBM\", 85.25 ,040106, 5 ,\r\n"
                           "\"MSFT\", 27.1 ,040105, 5 ,\r\n"
                           "\"KO\", 50.5 ,040107, 5 ,\r\n"
                           "\"GE\", 30.25 ,040108, 5 ,\r\n");
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].mid(1),
              QStringList({"BRK B - NA,040106 ", "XOM - V,I,040105,XOM,E123,f2,f3,f4,f5,f6,f7,f8,f9,f10,41.5,20040108 "}));
    EXPECT_EQ(status.filter("Pricing").size(), 6);
    EXPECT_TRUE(status.contains("Pricing  1 symbol IBM"));

    // Without IDC.PRN the box names the data source and nothing is written.
    QFile::remove(work.filePath("IDC.PRN"));
    QFile::remove(FSpec[49]);
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("IDC", Fixture("schwab.pri"), 0), 1);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Interactive Data Corporation File:\r\nIDC.PRN\r\ndoes NOT exist( 53) ");
    EXPECT_FALSE(QFile::exists(FSpec[49]));
    EXPECT_EQ(status.last(), "Errors in updating price file");
}

TEST_F(PriceFiles, OfxStatementsGiveTheirSecurityList) {
    const QString ofx = kFixtures + "/ofx/";
    EXPECT_EQ(Update("OFX", ofx + "fidelity.ofx", 0), 0);
    EXPECT_EQ(PriceFile(), "\"SDRL\", 40.87 ,120908, 12 ,\"SEADRILL LTD USD2\"\r\n"
                           "\"CLCT\", 14.32 ,120908, 12 ,\"COLLECTORS UNIVERSE INC\"\r\n"
                           "\"HI\", 18.93 ,120908, 12 ,\"HILLENBRAND INC COM\"\r\n"
                           "\"INTC\", 24.19 ,120908, 12 ,\"INTEL CORP\"\r\n"
                           "\"RHT\", 59.15 ,120908, 12 ,\"RED HAT INC\"\r\n"
                           "\"XIN\", 2.82 ,120908, 12 ,\"XINYUAN REAL ESTATE ADR EACH REPR 2 ORD SHS\"\r\n");
    // SPY's unit price is no price: listed, never imported as a zero valuation.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].mid(1), QStringList{"SPY - Invalid Price 78462F103 SPDR S&P 500 ETF TRUST UNIT SER 1 S&P"});
    // The statement's date replaces the valuation date.
    EXPECT_EQ(lastDate, "090812");
    EXPECT_EQ(status.filter("Pricing").last(), "Pricing  7 symbol SPY");

    // A firm that delivers OFX is read the same way, under the OFX row. The positions come
    // first and the security list fills in ticker and name; one line per unique id.
    EXPECT_EQ(Update("VG", ofx + "vanguard.ofx", 0), 0);
    EXPECT_EQ(PriceFile(), "\"VFIAX\", 123.45 ,110726, 12 ,\"Name of share\"\r\n");
    // The last security read had no date of its own: the typed date stays.
    EXPECT_EQ(lastDate, "010904");

    // A statement without a security list writes nothing, says so, and leaves no earlier
    // prices behind for the suite to import again.
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("OFX", ofx + "checking.ofx", 0), 1);
    EXPECT_EQ(prompter.LastBox().prompt, "No prices were written from file:\r\n" + ofx +
                                             "checking.ofx\r\nCheck that it is the price file of the firm chosen.");
    EXPECT_EQ(PriceFile(), "");
}

TEST_F(PriceFiles, TheOfxReaderStartsCleanForEveryFile) {
    // A file cut off inside the security list must not make the next file's stray tags count.
    WriteAll(dir.filePath("cut.ofx"), "<OFX><SECLIST><STOCKINFO><SECID><UNIQUEID>111\r\n");
    WriteAll(dir.filePath("stray.ofx"),
             "<OFX><STOCKINFO><SECID><UNIQUEID>222</SECID><TICKER>BAD<UNITPRICE>1<DTASOF>20040105</STOCKINFO>\r\n"
             "<SECLIST><STOCKINFO><SECID><UNIQUEID>333</SECID><TICKER>OK<UNITPRICE>2<DTASOF>20040105</STOCKINFO>"
             "</SECLIST>\r\n");
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("OFX", dir.filePath("cut.ofx"), 0), 1);
    EXPECT_EQ(Update("OFX", dir.filePath("stray.ofx"), 0), 0);
    EXPECT_EQ(PriceFile(), "\"OK\", 2 ,040105, 12 ,\"\"\r\n");
}

TEST_F(PriceFiles, ALoadOfSeveralFilesReplacesThenAppends) {
    const QByteArray old = "\"OLD\", 1 ,030101, 6 ,\r\n";
    const QByteArray csv = "\"MSFT\", 27.1 ,040105, 20 ,\r\n";
    WriteAll(dir.filePath("one.csv"), "MSFT,Microsoft,27.1,20040105\r\n");
    WriteAll(dir.filePath("two.csv"), "IBM,IBM,85.25,040105\r\n");
    WriteAll(dir.filePath("none.csv"), "SYMBOL,NAME\r\n");
    const QByteArray ibm = "\"IBM\", 85.25 ,040105, 20 ,\r\n";

    // The first file replaces what an earlier run left, the second appends.
    WriteAll(FSpec[49], old);
    EXPECT_EQ(Update("BAA", dir.filePath("one.csv"), 0), 0);
    EXPECT_EQ(Update("BAA", dir.filePath("two.csv"), 1), 0);
    EXPECT_EQ(PriceFile(), csv + ibm);

    // A single-file load starts again.
    EXPECT_EQ(Update("BAA", dir.filePath("two.csv"), 0), 0);
    EXPECT_EQ(PriceFile(), ibm);

    // A first file that is missing, or gives no line, does not make the next one append to
    // the earlier load; a load whose first converted file writes nothing empties the file, so
    // the earlier run's prices are not imported again.
    WriteAll(FSpec[49], old);
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("BAA", dir.filePath("missing.csv"), 0), 1);
    EXPECT_EQ(prompter.LastBox().prompt, "No price file to update.\r\n" + dir.filePath("missing.csv"));
    EXPECT_EQ(PriceFile(), old) << "nothing was read";
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("BAA", dir.filePath("none.csv"), 1), 1);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("No prices were written from file:"));
    EXPECT_EQ(PriceFile(), "");
    EXPECT_EQ(Update("BAA", dir.filePath("one.csv"), 1), 0);
    EXPECT_EQ(PriceFile(), csv);

    // A caller that skips its first file before any update marks the load itself.
    BeginPriceLoad();
    EXPECT_EQ(Update("BAA", dir.filePath("two.csv"), 1), 0);
    EXPECT_EQ(PriceFile(), ibm);
}

TEST_F(PriceFiles, AFailedWriteIsReportedAndLeavesNoPieces) {
    WriteAll(dir.filePath("one.csv"), "MSFT,Microsoft,27.1,20040105\r\n");
    // A folder where the price file should be: the finished file cannot take its place.
    const QString target = dir.filePath("APR2.PRN");
    ASSERT_TRUE(QDir(dir.path()).mkdir("APR2.PRN"));
    WriteAll(target + "/inside", "kept");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (int append : {0, 1}) {
        prompter.Answer(vb::vbOK);
        EXPECT_EQ(Update("BAA", dir.filePath("one.csv"), append), 1);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error("));
        EXPECT_TRUE(prompter.LastBox().prompt.endsWith(") in Access Price File:\r\n" + target));
        EXPECT_EQ(ReadAll(target + "/inside"), "kept");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
        EXPECT_EQ(status.last(), "Errors in updating price file");
    }
}

// Run as root (as CI runs), the test runs as an unprivileged user, to whom the folder's rights apply.
TEST_F(PriceFiles, AFolderWithoutWriteRightsKeepsTheOldFileWhole) {
    if (testsupport::RanAsPlainUser()) return;
    const QByteArray old = "\"OLD\", 1 ,030101, 6 ,\r\n";
    WriteAll(dir.filePath("one.csv"), "MSFT,Microsoft,27.1,20040105\r\n");
    QTemporaryDir locked;
    FSpec[49] = locked.filePath("APR2.PRN");
    WriteAll(FSpec[49], old);
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(locked.filePath("probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FAIL() << "the folder without write rights took a file: this account's rights ignore folder permissions";
    }
    for (int append : {0, 1}) {
        prompter.Answer(vb::vbOK);
        EXPECT_EQ(Update("BAA", dir.filePath("one.csv"), append), 1);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error( 70) in Access Price File:\r\n"))
            << prompter.LastBox().prompt.toStdString();
        EXPECT_EQ(PriceFile(), old);
    }
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The price output in the household's folder, under a name another member linked to the user's
// private file: neither a new file nor one added to is written or read through the link; the box
// names it, and the private file keeps its content and mode.
TEST_F(PriceFiles, APriceFileLinkedToAPrivateFileIsNeitherWrittenNorReadThrough) {
    WriteAll(dir.filePath("one.csv"), "MSFT,Microsoft,27.1,20040105\r\n");
    const testsupport::PlantedLink planted;
    FSpec[49] = planted.Plant("APR2.PRN");
    for (int append : {0, 1}) {
        SCOPED_TRACE(append);
        prompter.Answer(vb::vbOK);
        EXPECT_EQ(Update("BAA", dir.filePath("one.csv"), append), 1);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error( 70) in Access Price File:\r\n" + FSpec[49]))
            << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(prompter.LastBox().prompt.contains("is a symbolic link"));
        EXPECT_FALSE(prompter.LastBox().prompt.contains("secret"));
        EXPECT_TRUE(planted.Untouched(FSpec[49]));
    }
}

TEST_F(PriceFiles, UnknownSourcesGetTheUsageBox) {
    WriteAll(FSpec[49], "kept\r\n");
    prompter.Answer(vb::vbOK);
    int result = -7;
    QString date = "010904";
    ConvertPriceFile("cs", date, Fixture("schwab.pri"), 0, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PriceFile(), "kept\r\n");
    const QString expected =
        "Invalid Data Source:\r\ncs\r\nUse\r\n    RUZODERA xx\r\n"
        "where xx = IDC for Interactive Data Corporation\r\n"
        "           CS for Charles Schwab\r\n"
        "           MSPB for Morgan Stanley (Prime Brokerage)\r\n"
        "           SB for Smith Barney\r\n"
        "           MSPW for Morgan Stanley\r\n"
        "           FU for First Union\r\n"
        "           ML for Merrill Lynch\r\n"
        "           OFX for OFX\r\n"
        "           VG for Vanguard\r\n"
        "           PRU for Prudential\r\n"
        "           BS for Bear Sterns\r\n"
        "           BofAPrivateBank for Bank of America Private Bank\r\n"
        "           TA for Trust Company of America\r\n"
        "           USB for USBank\r\n"
        "           CSFB for Credit Suisse/First Boston\r\n"
        "           BAA for ByAllAccounts\r\n";
    EXPECT_EQ(prompter.LastBox().prompt, expected);
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
}

TEST_F(PriceFiles, DatesThatCannotBeReadNeverStopTheConversion) {
    WriteAll(dir.filePath("p.csv"), "MSFT,Microsoft,27.1,\r\nIBM,IBM,85.25,040105\r\n");
    // A stored date that is not six digits counts as no date: only lines with their own date
    // are written.
    for (const char* date : {"ab0904", "1/9/04", "      ", "0109"}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(Update("BAA", dir.filePath("p.csv"), 0, date), 0);
        EXPECT_EQ(PriceFile(), "\"IBM\", 85.25 ,040105, 20 ,\r\n");
    }
}

TEST_F(PriceFiles, StatusTextsFollowTheUpdate) {
    WriteAll(dir.filePath("p.csv"), "MSFT,Microsoft,27.1,20040105\r\nIBM,IBM,85.25,040105");
    EXPECT_EQ(Update("BAA", dir.filePath("p.csv"), 0), 0);
    EXPECT_EQ(status, QStringList({"Updating price file from " + dir.filePath("p.csv") + "...",
                                   "Pricing  1 symbol MSFT", "Pricing  2 symbol IBM"}));
}

TEST(PriceLines, NumbersAndDatesTakeTheirForms) {
    const struct {
        double price, date;
        int index;
        const char* tail;
        const char* line;
    } cases[] = {
        {85.25, 40105, 6, "\"INTL\"", "\"S\", 85.25 ,040105, 6 ,\"INTL\"\r\n"},
        {0.5, 991231, 20, "", "\"S\", .5 ,991231, 20 ,\r\n"},
        {-2.25, 101, 12, "\"\"", "\"S\",-2.25 ,000101, 12 ,\"\"\r\n"},
        {-0.125, 19991231, 5, "", "\"S\",-.125 ,19991231, 5 ,\r\n"},
        {1e16, 40105, 5, "", "\"S\", 1E+16 ,040105, 5 ,\r\n"},
        {123456789.123456, 40105, 5, "", "\"S\", 123456789.123456 ,040105, 5 ,\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriceImportLine("S", c.price, c.date, c.index, c.tail), c.line);
}

TEST(PriceLines, InputBytesBecomeLines) {
    // CR, LF and CR LF end lines, bytes of 128 and more lose 128 (also CR and LF so made),
    // NUL is dropped, a last line without a break counts.
    const QByteArray bytes("a\rb\nc\r\nd\x8D" "e\x8A" "f\xE9g\0h", 17);
    EXPECT_EQ(SplitPriceFileLines(bytes), QStringList({"a", "b", "c", "", "d", "e", "figh"}));
}

TEST(PriceProgram, FunbitTestsBitsAndNeverDividesByZero) {
    const struct {
        int value, mask, result;
    } cases[] = {{16, 16, 1}, {15, 16, 0}, {48, 48, 1}, {16, 48, 0}, {7, 6, 1}, {16, 0, 0}, {0, 0, 0}, {-1, 0x4000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(FUNBIT(c.value, c.mask), c.result) << c.value << " " << c.mask;
}

TEST_F(PriceFiles, TheUnpricedSymbolsShowInTheListWindow) {
    // The toolkit's list window itself: caption the header, the reports its rows.
    UnpricedListHook() = [](const QStringList& items, long count) { ShowListBoxInOrder(items, count); };
    WriteAll(dir.filePath("p.csv"), "MSFT,Microsoft,27.1,\r\nIBM,IBM,x,040105\r\nKO,Coke,50,040105\r\n");
    QString caption;
    QStringList rows;
    int current = -1;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = dynamic_cast<frmListbox*>(w); list && list->isVisible()) {
                caption = list->windowTitle();
                for (int i = 0; i < list->lstListBox->count(); ++i)
                    rows << list->lstListBox->item(i)->text();
                current = list->lstListBox->currentRow();
                list->cmdListBox[1]->click();
                poll.stop();
                return;
            }
    });
    poll.start();
    EXPECT_EQ(Update("BAA", dir.filePath("p.csv"), 0), 0);
    EXPECT_EQ(caption, "Prices could not be retrieved for the following symbols in file:" + dir.filePath("p.csv"));
    EXPECT_EQ(rows, QStringList({"MSFT - Invalid Date MSFT,Microsoft,27.1,", "IBM - Invalid Price IBM,IBM,x,040105"}));
    EXPECT_EQ(current, 0);
    // The listed lines are not written; only the good one is.
    EXPECT_EQ(PriceFile(), "\"KO\", 50 ,040105, 20 ,\r\n");
}

TEST_F(PriceFiles, AnInputThatCannotBeReadIsReported) {
    // A folder chosen as the price file: it exists but cannot be read as one.
    const QString folder = dir.filePath("folder.pri");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pri"));
    WriteAll(FSpec[49], "kept\r\n");
    prompter.Answer(vb::vbOK);
    int result = -7;
    QString date = "010904";
    ConvertPriceFile("CS", date, folder, 0, result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(prompter.LastBox().prompt.contains(" Error(")) << prompter.LastBox().prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith(") in \r\nCharles Schwab File:\r\n" + folder));
    EXPECT_EQ(PriceFile(), "kept\r\n");
}

TEST_F(PriceFiles, LinesThatCannotBePricedAreListedNeverWritten) {
    // Each bad line beside a good one: only the good one is written, each bad one is listed
    // by its line, and a double quote never splits a written line's fields.
    const struct {
        const char* firm;
        QByteArray input;
        QByteArray written;
        QString listed; // the list entry, "" when the line is written
    } cases[] = {
        {"BAA", "BRK\"B,Berkshire,300,20040105\r\n", "", "BRK\"B - Invalid Symbol BRK\"B,Berkshire,300,20040105"},
        {"BAA", "XOM,Exxon,-2.5,20040105\r\n", "", "XOM - Invalid Price XOM,Exxon,-2.5,20040105"},
        {"BAA", "XOM,Exxon,N/A,20040105\r\n", "", "XOM - Invalid Price XOM,Exxon,N/A,20040105"},
        {"BAA", "XOM,Exxon,41.5,20041332\r\n", "", "XOM - Invalid Date XOM,Exxon,41.5,20041332"},
        {"BAA", "XOM,Exxon,41.5,20040230\r\n", "", "XOM - Invalid Date XOM,Exxon,41.5,20040230"},
        {"CS", "01XOM          41.50 010504 EXXON \"MOBIL\" CORP\r\n",
         "\"XOM\", 41.5 ,040105, 6 ,\"EXXON 'MOBIL' CORP\"\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        lists.clear();
        WriteAll(dir.filePath("in.txt"), c.input + "IBM,IBM,85.25,040105\r\n" +
                                             (QByteArray(c.firm) == "CS" ? "" : ""));
        const bool csv = QByteArray(c.firm) == "BAA";
        if (!csv) WriteAll(dir.filePath("in.txt"), c.input + "01IBM          85.25 010504\r\n");
        EXPECT_EQ(Update(c.firm, dir.filePath("in.txt"), 0), 0);
        const QByteArray ibm = csv ? "\"IBM\", 85.25 ,040105, 20 ,\r\n" : "\"IBM\", 85.25 ,040105, 6 ,\r\n";
        EXPECT_EQ(PriceFile(), c.written + ibm);
        if (QString(c.listed).isEmpty()) {
            EXPECT_TRUE(lists.isEmpty());
        } else {
            ASSERT_EQ(lists.size(), 1);
            EXPECT_EQ(lists[0].mid(1), QStringList{c.listed});
        }
    }
}

TEST_F(PriceFiles, TheWrongFirmsFileWritesNothingAndSaysSo) {
    // Another firm's layout read as fixed columns: no line has a symbol and a price.
    WriteAll(FSpec[49], "\"OLD\", 1 ,030101, 6 ,\r\n");
    WriteAll(dir.filePath("other.pri"), "MSFT,Microsoft,N/A,20040105\r\nIBM,IBM,N/A,20040105\r\n");
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("BAA", dir.filePath("other.pri"), 0), 1);
    EXPECT_EQ(prompter.LastBox().prompt, "No prices were written from file:\r\n" + dir.filePath("other.pri") +
                                             "\r\nCheck that it is the price file of the firm chosen.");
    EXPECT_EQ(PriceFile(), "");
    EXPECT_EQ(status.last(), "Errors in updating price file");
}

TEST_F(PriceFiles, AFileFarTooLargeForPricesIsRefusedUnread) {
    WriteAll(FSpec[49], "kept\r\n");
    {
        // A sparse file: its size is what counts, nothing of it is read.
        QFile huge(dir.filePath("huge.csv"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(300) * 1024 * 1024));
    }
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(Update("BAA", dir.filePath("huge.csv"), 0), 1);
    EXPECT_EQ(prompter.LastBox().prompt, "ByAllAccounts File:\r\n" + dir.filePath("huge.csv") +
                                             "\r\nis too large to be a price file (300 MB; at most 256 MB).");
    EXPECT_EQ(PriceFile(), "kept\r\n");
}

TEST_F(PriceFiles, APriceThatIsNoNumberIsListedNeverWritten) {
    // Every layout with every price that is no number, beside one good line: the bad line is
    // listed under its symbol and never reaches the price file at price 0.
    const struct {
        const char* firm;
        QByteArray (*line)(const QByteArray& price);
        QByteArray good;
        QByteArray written;
    } layouts[] = {
        {"IDC", [](const QByteArray& p) { return "V,E,040105,XOM," + p + ",040105"; }, "V,E,040105,IBM,85.25,040105",
         "\"IBM\", 85.25 ,040105, 5 ,\r\n"},
        {"CS", [](const QByteArray& p) { return "01XOM      " + p.rightJustified(9, ' ') + " 010504"; },
         "01IBM          85.25 010504", "\"IBM\", 85.25 ,040105, 6 ,\r\n"},
        {"MSPW", [](const QByteArray& p) { return "ACCT\tX\tY\tZ\tXOM\tEQ\t" + p + "\t\t\t\t\t\t\t\t01/05/2004\t"; },
         "ACCT\tX\tY\tZ\tIBM\tEQ\t85.25\t\t\t\t\t\t\t\t01/05/2004\t", "\"IBM\", 85.25 ,040105, 9 ,\r\n"},
        {"BAA", [](const QByteArray& p) { return "XOM,Exxon," + p + ",20040105"; }, "IBM,IBM,85.25,20040105",
         "\"IBM\", 85.25 ,040105, 20 ,\r\n"},
        {"OFX",
         [](const QByteArray& p) {
             return "<OFX><SECLIST><STOCKINFO><SECID><UNIQUEID>9</SECID><TICKER>XOM" +
                    (p == "(none)" ? QByteArray() : "<UNITPRICE>" + p) + "<DTASOF>20040105</STOCKINFO></SECLIST>";
         },
         "<OFX><SECLIST><STOCKINFO><SECID><UNIQUEID>1</SECID><TICKER>IBM<UNITPRICE>85.25<DTASOF>20040105</STOCKINFO>"
         "</SECLIST>",
         "\"IBM\", 85.25 ,040105, 12 ,\"\"\r\n"},
    };
    QTemporaryDir work;
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    for (const auto& layout : layouts)
        for (const QByteArray price : {"", "?", "-", "*", "(none)"}) {
            if (price == "(none)" && QByteArray(layout.firm) != "OFX") continue;
            SCOPED_TRACE(std::string(layout.firm) + " price '" + price.toStdString() + "'");
            lists.clear();
            const QString input = QByteArray(layout.firm) == "IDC" ? work.filePath("IDC.PRN") : dir.filePath("in.txt");
            WriteAll(input, layout.line(price) + "\r\n" + layout.good + "\r\n");
            EXPECT_EQ(Update(layout.firm, input, 0), 0);
            EXPECT_EQ(PriceFile(), layout.written);
            ASSERT_EQ(lists.size(), 1);
            ASSERT_EQ(lists[0].size(), 2);
            EXPECT_TRUE(lists[0][1].startsWith("XOM - ")) << lists[0][1].toStdString();
        }
}

TEST_F(PriceFiles, ALineIsEitherListedOrWrittenNeverBoth) {
    // Lines the readers could only half read (no date, a date the program cannot take apart, an
    // "E" code): listed and left out, so the list is exactly what the suite does not get.
    const struct {
        const char* firm;
        QByteArray input;
        QString listed;
    } cases[] = {
        {"BAA", "XOM,Exxon,41.5,\r\n", "XOM - Invalid Date XOM,Exxon,41.5,"},
        {"MSPW", "ACCT\tX\tY\tZ\tXOM\tEQ\t41.5\t\t\t\t\t\t\t\t1/5/2004\t\r\n",
         "XOM - Invalid Date ACCT\tX\tY\tZ\tXOM\tEQ\t41.5\t\t\t\t\t\t\t\t1/5/2004\t"},
        {"CS", "01XOM          41.50 1 5 04\r\n", "XOM - Invalid Date 01XOM          41.50 1 5 04"},
        {"CS", "01                41.50 010504\r\n", " - Invalid Symbol 01                41.50 010504"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        lists.clear();
        WriteAll(dir.filePath("in.txt"), c.input);
        prompter.Answer(vb::vbOK); // nothing written: the update says so
        EXPECT_EQ(Update(c.firm, dir.filePath("in.txt"), 0), 1);
        EXPECT_EQ(PriceFile(), "");
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists[0].mid(1), QStringList{c.listed});
    }
}

// Prices with thousands separators reach the price file whole in every layout, and "0,500" and
// "0,050" (a first group of 0 is a decimal comma) as .5 and .05; a price with any other comma, or an OFX unit price that is no number, is listed and not written.
TEST_F(PriceFiles, GroupedPricesAreWrittenWholeAndOtherCommasAreListed) {
    const struct {
        const char* firm;
        const char* file;
        QByteArray content;
        QByteArray lines;
        QStringList unpriced;
    } cases[] = {
        {"CS", "p.pri",
         "EQACME      1,234.50 010504 ACME CORP\r\n"
         "EQGLBX         2,000 010504\r\n"
         "EQHALF         0,500 010504\r\n"
         "EQNICK         0,050 010504\r\n"
         "EQBAD            1,2 010504\r\n",
         "\"ACME\", 1234.5 ,040105, 6 ,\"ACME CORP\"\r\n"
         "\"GLBX\", 2000 ,040105, 6 ,\r\n"
         "\"HALF\", .5 ,040105, 6 ,\r\n"
         "\"NICK\", .05 ,040105, 6 ,\r\n",
         {"BAD - Invalid Price EQBAD            1,2 010504"}},
        {"MSPW", "p.mvl",
         "A\tX\tY\tZ\tACME\tEQ\t1,234.50\t\t\t\t\t\t\t\t01/05/2004\t\r\n"
         "A\tX\tY\tZ\tHALF\tEQ\t0,500\t\t\t\t\t\t\t\t01/05/2004\t\r\n"
         "A\tX\tY\tZ\tNICK\tEQ\t0,050\t\t\t\t\t\t\t\t01/05/2004\t\r\n"
         "A\tX\tY\tZ\tBAD\tEQ\t12,34\t\t\t\t\t\t\t\t01/05/2004\t\r\n",
         "\"ACME\", 1234.5 ,040105, 9 ,\r\n"
         "\"HALF\", .5 ,040105, 9 ,\r\n"
         "\"NICK\", .05 ,040105, 9 ,\r\n",
         {"BAD - Invalid Price A\tX\tY\tZ\tBAD\tEQ\t12,34\t\t\t\t\t\t\t\t01/05/2004\t"}},
        {"BAA", "p.csv",
         "ACME,Acme,\"1,234.50\",20040105\r\n"
         "GLBX,Globex,\"2,000\",20040105\r\n"
         "HALF,Half,\"0,500\",20040105\r\n"
         "NICK,Nickel,\"0,050\",20040105\r\n"
         "BAD,Bad,\"1,2\",20040105\r\n"
         "SPLIT,Split,1,105,20040105\r\n"
         "ZERO,Zero,0,500,20040105\r\n",
         "\"ACME\", 1234.5 ,040105, 20 ,\r\n"
         "\"GLBX\", 2000 ,040105, 20 ,\r\n"
         "\"HALF\", .5 ,040105, 20 ,\r\n"
         "\"NICK\", .05 ,040105, 20 ,\r\n",
         {"BAD - Invalid Price BAD,Bad,\"1,2\",20040105", "SPLIT - Invalid Price SPLIT,Split,1,105,20040105",
          "ZERO - Invalid Price ZERO,Zero,0,500,20040105"}},
        {"OFX", "p.ofx",
         "<OFX><SECLIST>\r\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>111<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>ACME<TICKER>ACME"
         "<UNITPRICE>1,234.50<DTASOF>20040105</SECINFO></STOCKINFO>\r\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>333<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>HALF<TICKER>HALF"
         "<UNITPRICE>0,500<DTASOF>20040105</SECINFO></STOCKINFO>\r\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>444<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>NICK<TICKER>NICK"
         "<UNITPRICE>0,050<DTASOF>20040105</SECINFO></STOCKINFO>\r\n"
         "<STOCKINFO><SECINFO><SECID><UNIQUEID>222<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>BAD<TICKER>BAD"
         "<UNITPRICE>12.3.4<DTASOF>20040105</SECINFO></STOCKINFO>\r\n"
         "</SECLIST></OFX>\r\n",
         "\"ACME\", 1234.5 ,040105, 12 ,\"ACME\"\r\n"
         "\"HALF\", .5 ,040105, 12 ,\"HALF\"\r\n"
         "\"NICK\", .05 ,040105, 12 ,\"NICK\"\r\n",
         {"BAD - Invalid Price 222 BAD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firm);
        lists.clear();
        OFXPriceResize(0);
        WriteAll(dir.filePath(c.file), c.content);
        EXPECT_EQ(Update(c.firm, dir.filePath(c.file), 0), 0);
        EXPECT_EQ(PriceFile(), c.lines);
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists[0].mid(1), c.unpriced);
    }
}
