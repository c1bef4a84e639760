#include "platform/ini/profile.h"
#include "platform/msgbox/msgbox.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/plain_user.h"
#include "support/scripted.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

class IniSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windows.isValid() && program.isValid());
        qputenv("MARAVEL_WINDOWS_DIR", windows.path().toUtf8());
        qputenv("MARAVEL_PROGRAM_DIR", program.path().toUtf8());
        ResetProgramGlobals();
        ResetShownSettings();
        // The suite wrote its file in lower case: it is still QMWIN.INI.
        Put(windows.filePath("qmwin.ini"), "; written by the suite\r\n"
                                           "[Quenmark]\r\n"
                                           "Calc.Exe=   \r\n"
                                           "Calculator=\" MyCalc\"\r\n"
                                           "\r\n"
                                           "[frmMVTrn]\r\n"
                                           "Top=1200\r\n"
                                           "Trailing=value   \r\n"
                                           "Number=2.5\r\n"
                                           "Odd=3.5\r\n"
                                           "Neg=-1\r\n"
                                           "Spaced= 1\r\n"
                                           "Word=abc\r\n"
                                           "Zero=0\r\n"
                                           "Lead=  42 apples\r\n"
                                           "Empty=\r\n"
                                           "\r\n"
                                           "[Maravel Prices]\r\n"
                                           "PathBS=/data/prices/bs\r\n"
                                           "PathCS=/data/prices/cs\r\n"
                                           "Path=/should/not/be/used\r\n"
                                           "[Smith Family]\r\n"
                                           "PathBS=/data/smith/bs\r\n");
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString QmWin() const { return windows.filePath("qmwin.ini"); }
    QTemporaryDir windows;
    QTemporaryDir program;
};

TEST_F(IniSettingsTest, QmWinIniIsFoundInTheWindowsFolderRegardlessOfCase) {
    EXPECT_EQ(QMWinIniName(), "QMWIN.INI");
    EXPECT_EQ(IniFilePath("QMWIN.INI"), QmWin());
    EXPECT_EQ(ReadQMWinIni("FRMMVTRN", "top"), "1200");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Trailing"), "value"); // never with trailing blanks
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Missing"), "");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Left"), ""); // shown, then changed
    ASSERT_EQ(WriteQMWinIni("frmMVTrn", "Left", "300"), 1);
    // No second file (the lock file beside it stays, for the next writer to lock).
    EXPECT_EQ(QDir(windows.path()).entryList(QDir::Files), QStringList({"qmwin.ini", "qmwin.ini.lock"}));
    EXPECT_TRUE(Bytes(QmWin()).contains("Top=1200\r\n"));
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "left"), "300");
}

TEST_F(IniSettingsTest, ValuesAreCutTo255Or1023ByTheReader) {
    const QString v300 = QString(299, 'x') + "y";
    ReadQMWinIni("frmMVTrn", "Long"); // shown empty, then changed
    ASSERT_EQ(WriteQMWinIni("frmMVTrn", "Long", v300), 1);
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Long"), v300.left(255));
    EXPECT_EQ(ReadIni("QMWIN.INI", "frmMVTrn", "Long"), v300.left(255));
    EXPECT_EQ(GetIniValue(QMWinIniName(), "frmMVTrn", "Long"), v300);
    EXPECT_EQ(GetIniDefault("frmMVTrn", "Long", "d", QMWinIniName()), v300);

    const QString v1100 = QString(1100, 'z');
    GetIniValue(QMWinIniName(), "frmMVTrn", "Huge");
    ASSERT_EQ(PutIniValue(QMWinIniName(), "frmMVTrn", "Huge", v1100), 1);
    EXPECT_EQ(GetIniValue(QMWinIniName(), "frmMVTrn", "Huge"), v1100.left(1023));
    EXPECT_EQ(GetIniDefault("frmMVTrn", "Huge", "d", QMWinIniName()), v1100);
}

TEST_F(IniSettingsTest, GetIniValueReturnsExactlyWhatWasCopied) {
    GetIniValue(QMWinIniName(), "T", "Quoted");
    ASSERT_EQ(PutIniValue(QMWinIniName(), "T", "Quoted", "\"  pad  \""), 1);
    EXPECT_EQ(GetIniValue(QMWinIniName(), "T", "Quoted"), "  pad  ");
    EXPECT_EQ(ReadQMWinIni("T", "Quoted"), "  pad");
    EXPECT_EQ(GetIniValue(QMWinIniName(), "T", "Missing"), "");
    EXPECT_EQ(GetIniDefault("T", "Missing", "fallback", QMWinIniName()), "fallback");
    EXPECT_EQ(GetIniDefault("frmMVTrn", "Empty", "fallback", QMWinIniName()), "fallback");
}

TEST_F(IniSettingsTest, NumbersAndFlags) {
    struct NumCase {
        const char* key;
        long expected;
    } nums[] = {{"Top", 1200}, {"Number", 2}, {"Odd", 4},      {"Neg", -1},  {"Word", 0},
                {"Lead", 42},  {"Empty", 77}, {"Missing", 77}, {"Spaced", 1}};
    for (const auto& c : nums)
        EXPECT_EQ(ReadQMWinIniNum("frmMVTrn", c.key, 77), c.expected) << c.key;

    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    } flags[] = {{"Zero", true, false},     {"Neg", true, false}, {"Word", true, false},
                 {"Spaced", false, true},   {"Top", false, true}, {"Missing", true, true},
                 {"Missing", false, false}, {"Empty", true, true}};
    for (const auto& c : flags)
        EXPECT_EQ(ReadQMWinIniBool("frmMVTrn", c.key, c.defaultValue), c.expected) << c.key;

    EXPECT_EQ(IniFromBool(-1), "1");
    EXPECT_EQ(IniFromBool(5), "1");
    EXPECT_EQ(IniFromBool(0), "0");
    EXPECT_TRUE(BoolFromIni("1"));
    EXPECT_TRUE(BoolFromIni(" 1"));
    EXPECT_FALSE(BoolFromIni(""));
    EXPECT_FALSE(BoolFromIni("-1"));
    EXPECT_FALSE(BoolFromIni(" 0"));

    EXPECT_EQ(ReadQMWinIniDefault("frmMVTrn", "Empty", "dflt"), "dflt");
    EXPECT_EQ(ReadQMWinIniDefault("frmMVTrn", "Top", "dflt"), "1200");
}

TEST_F(IniSettingsTest, MenuCheckStatesAreWrittenWithALeadingBlank) {
    QAction item("&Reminder");
    item.setCheckable(true);
    item.setChecked(true);
    ASSERT_EQ(SaveMenuChecked("Maravel", "SoftwareUpdateReminder", &item), 1);
    EXPECT_TRUE(Bytes(QmWin()).contains("SoftwareUpdateReminder= 1\r\n"));
    EXPECT_TRUE(ReadQMWinIniBool("Maravel", "SoftwareUpdateReminder", false));
    item.setChecked(false);
    SaveMenuChecked("Maravel", "SoftwareUpdateReminder", &item);
    EXPECT_TRUE(Bytes(QmWin()).contains("SoftwareUpdateReminder= 0\r\n"));
    EXPECT_FALSE(ReadQMWinIniBool("Maravel", "SoftwareUpdateReminder", true));
}

TEST_F(IniSettingsTest, SuiteSectionAndCalculatorDefaults) {
    EXPECT_EQ(CalculatorProgram(), "Calc.Exe"); // the key holds only blanks
    EXPECT_EQ(CalculatorCaption(), " MyCalc");  // as read: quoted leading blanks kept
    EXPECT_EQ(ReadSuiteKey("Notepad.Exe", "Notepad.Exe"), "Notepad.Exe");
    ASSERT_EQ(WriteSuiteKey("Notepad.Exe", "/usr/bin/mousepad"), 1);
    EXPECT_EQ(ReadSuiteKey("notepad.exe", "Notepad.Exe"), "/usr/bin/mousepad");
    Put(QmWin(), "");
    EXPECT_EQ(CalculatorProgram(), "Calc.Exe");
    EXPECT_EQ(CalculatorCaption(), "Calculator");
}

TEST_F(IniSettingsTest, FirmPathsComeFromTheEntityThenThePricesSection) {
    EntityName = "Smith Family";
    EXPECT_EQ(GetFirmPath("BS"), "/data/smith/bs");
    EXPECT_EQ(GetFirmPath("CS"), "/data/prices/cs");
    EXPECT_EQ(GetFirmPath(""), ""); // even though a key "Path" exists
    EXPECT_EQ(GetFirmPath("XX"), "");
    EntityName.clear(); // the price program reads no entity
    EXPECT_EQ(GetFirmPath("BS"), "/data/prices/bs");
}

TEST_F(IniSettingsTest, EvaluationDate) {
    EXPECT_EQ(GetEvaluationDate(), "");
    ASSERT_EQ(SetEvaluationDate("123199"), 1);
    EXPECT_EQ(GetEvaluationDate(), "123199");
    EXPECT_TRUE(
        Bytes(QmWin()).contains("[Maravel Prices]\r\nPathBS=/data/prices/bs\r\nPathCS=/data/prices/cs\r\n"
                                "Path=/should/not/be/used\r\nEvaluationMMDDYY=123199\r\n[Smith Family]"));
}

TEST_F(IniSettingsTest, WinIniReadersTrimBothSides) {
    Put(windows.filePath("win.ini"), "[intl]\r\nsThousand= \r\nsCurrency= $ \r\n"
                                     "[Microsoft System Info]\r\nMSINFO=  /usr/bin/hardinfo  \r\n");
    EXPECT_EQ(ThousandSeparator(), ""); // a blank separator reads as ""
    EXPECT_EQ(CurrencySymbol(), "$");
    EXPECT_EQ(MsInfoPath(), "/usr/bin/hardinfo");
    Put(windows.filePath("win.ini"), "[Intl]\r\nsThousand=,\r\n");
    EXPECT_EQ(ThousandSeparator(), ",");
    EXPECT_EQ(CurrencySymbol(), "");
    EXPECT_EQ(MsInfoPath(), "");
    QFile::remove(windows.filePath("win.ini"));
    EXPECT_EQ(ThousandSeparator(), "");
}

// Settings numbers are the file's own text, never read by the desktop's locale.
TEST_F(IniSettingsTest, SettingsNumbersReadInAnyLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Put(program.filePath("numbers.mvo"), "[1]\r\nA=12.6\r\nB= -3 \r\nC=1.5E1\r\nD=2,5\r\n");
    const QString file = program.filePath("numbers.mvo");
    EXPECT_EQ(ReadIniNum(file, "1", "A", 0), 13);
    EXPECT_EQ(ReadIniNum(file, "1", "B", 0), -3);
    EXPECT_EQ(ReadIniNum(file, "1", "C", 0), 15);
    EXPECT_EQ(ReadIniNum(file, "1", "D", 0), 2); // "," is no decimal mark in a settings file
    QLocale::setDefault(before);
}

TEST_F(IniSettingsTest, NamedFilesWithWindowsStylePaths) {
    // The options file of an entity, named with "\" and in another letter case.
    Put(program.filePath("Smith Family.mvo"), "[12345]\nAssignPayees=1\nPayee1=ACME\n");
    const QString stored = "C:" + QString(program.path()).replace('/', '\\') + "\\SMITH FAMILY.MVO";
    EXPECT_EQ(ReadIni(stored, "12345", "assignpayees"), "1");
    EXPECT_EQ(ReadIniNum(stored, "12345", "AssignPayees", 9), 1);
    EXPECT_EQ(ReadIniNum(stored, "12345", "Missing", 9), 9);
    for (const char* key : {"Payee2", "Payee1"})
        ReadIni(stored, "12345", key); // shown, then changed
    ASSERT_EQ(WriteIni(stored, "12345", "Payee2", QString("Bank")), 1);
    ASSERT_EQ(WriteIni(stored, "12345", "Payee1", std::nullopt), 1); // a null value deletes the line
    // An empty text chosen writes the key.
    ASSERT_EQ(WriteChosenSetting(stored, "12345", "EmptyOne", QString()), SettingWrite::Written);
    EXPECT_EQ(Bytes(program.filePath("Smith Family.mvo")),
              QByteArray("[12345]\r\nAssignPayees=1\r\nPayee2=Bank\r\nEmptyOne=\r\n"));
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files), QStringList({"Smith Family.mvo", "Smith Family.mvo.lock"}));

    QString buffer;
    const long n = GetIniSection("12345", buffer, 32767, stored);
    EXPECT_EQ(buffer.size(), 32767);
    EXPECT_EQ(buffer.left(n + 1), QString("AssignPayees=1") + QChar(0) + "Payee2=Bank" + QChar(0) +
                                      "EmptyOne=" + QChar(0) + QChar(0));
    ASSERT_EQ(WriteIniSection("12345", QString("A=1") + QChar(0) + QChar(0), stored), 1);
    EXPECT_EQ(ReadIni(stored, "12345", "Payee2"), "");
    EXPECT_EQ(ReadIni(stored, "12345", "A"), "1");

    QString raw;
    EXPECT_EQ(GetPrivateIni("12345", "A", raw, 10, stored), 1);
    EXPECT_EQ(raw, QString("1") + QChar(0) + QString(8, ' '));
}

TEST_F(IniSettingsTest, QmIniLiesInTheProgramFolder) {
    EXPECT_EQ(QMIniPath(), program.path() + "/QM.INI");
    Put(program.filePath("qm.ini"), "[Report Sections]\r\nSection1=Cash Accounts\r\n");
    EXPECT_EQ(GetIniDefault("report sections", "section1", "Assets", QMIniPath()), "Cash Accounts");
    EXPECT_EQ(GetIniDefault("report sections", "section2", "Assets", QMIniPath()), "Assets");
}

TEST_F(IniSettingsTest, MissingFilesReadAsEmptyAndWritingCreatesThem) {
    QFile::remove(QmWin());
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "");
    EXPECT_EQ(ReadQMWinIniNum("frmMVTrn", "Top", 5), 5);
    ASSERT_EQ(WriteQMWinIni("frmMVTrn", "Top", "10"), 1);
    EXPECT_EQ(Bytes(windows.filePath("QMWIN.INI")), QByteArray("[frmMVTrn]\r\nTop=10\r\n"));
}

TEST_F(IniSettingsTest, WritersReportFailuresWithZero) {
    const QString folder = program.filePath("dir.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Each key shown first, as a window does, then changed.
    ReadIni(folder, "S", "K");
    GetIniValue(program.filePath("no/such/folder/x.ini"), "S", "K");
    ReadQMWinIni("frmMVTrn", "Top");
    ReadSuiteKey("Calc.Exe");
    EXPECT_EQ(WriteIni(folder, "S", "K", QString("V")), 0);
    EXPECT_EQ(PutIniValue(program.filePath("no/such/folder/x.ini"), "S", "K", "V"), 0);
    EXPECT_EQ(WriteIniSection("S", "a=1", folder), 0);
    ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner));
    EXPECT_EQ(WriteQMWinIni("frmMVTrn", "Top", "1"), 0);
    EXPECT_EQ(WriteSuiteKey("Calc.Exe", "x"), 0);
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "1200");
}

TEST_F(IniSettingsTest, ClearIniSectionRemovesTheSectionAndReportsAFailureOnce) {
    ResetProgramGlobals(); // the transactions program's title
    const QString options = program.filePath("Smith.mvo");
    Put(options, "[111]\r\nA=1\r\n[222]\r\nB=2\r\n");
    bool reported = false;
    testsupport::ScopedPrompter prompter;
    ClearIniSection("111", options, "Options", reported);
    EXPECT_FALSE(reported);
    EXPECT_EQ(Bytes(options), QByteArray("[222]\r\nB=2\r\n"));
    EXPECT_TRUE(prompter.Boxes().empty());

    // Read-only (by its permissions, so even root cannot replace it).
    ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner));
    prompter.Answer(vb::vbOK);
    ClearIniSection("222", options, "  Options  ", reported);
    EXPECT_TRUE(reported);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const auto& box = prompter.LastBox();
    EXPECT_EQ(box.prompt, "Error writing to Options file:\r\n" + options +
                              "\r\nChanges were not saved.\r\n\r\nVerify file is not read only or\r\n"
                              "you have permission to write to this file and folder.");
    EXPECT_EQ(box.buttons(), std::vector<int>{vb::vbOK});
    EXPECT_EQ(box.icon(), vb::MsgIcon::None);
    EXPECT_EQ(box.title, "Maravel Transactions");

    ClearIniSection("222", options, "Options", reported); // same flag: silent
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(Bytes(options), QByteArray("[222]\r\nB=2\r\n"));

    ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ClearIniSection("999", options, "", reported); // nothing to remove: a success
    EXPECT_FALSE(reported);
    ASSERT_TRUE(QFile::setPermissions(options, QFileDevice::ReadOwner));
    int flag = 0;
    prompter.Answer(vb::vbOK);
    ClearIniSection("222", options, "", flag); // shown again after the reset
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error writing to file:\r\n"));
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

} // namespace

// A window showed Top=1200 and writes Top at its close; meanwhile another copy of the program
// may have stored its own value (written here past this program, as another process does).
// Only a value this window's user changed is written, and never over the other copy's: that
// one stays and a box names the key, stored now and shown.
TEST_F(IniSettingsTest, AWindowsCloseWritesOnlyWhatItsUserChanged) {
    struct Case {
        const char* name;
        const char* theirs; // nullptr: the other copy wrote nothing
        const char* mine;
        const char* stored;
        bool box;
    };
    const Case cases[] = {
        {"nobody changed it", nullptr, "1200", "1200", false},
        {"I changed it", nullptr, "900", "900", false},
        {"the other changed it, I did not", "1500", "1200", "1500", false},
        {"both changed it", "1500", "900", "1500", true},
        {"both changed it alike", "900", "900", "900", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ASSERT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "1200");
        if (c.theirs) ASSERT_TRUE(ini::WritePrivateProfileString("frmMVTrn", QString("Top"), QString(c.theirs), QmWin()));
        const QByteArray before = Bytes(QmWin());
        if (c.box) prompter.Answer(vb::vbOK);
        EXPECT_EQ(WriteQMWinIni("frmMVTrn", "Top", c.mine), 1);
        EXPECT_EQ(ini::ReadProfileValue("frmMVTrn", "Top", QmWin()).value_or("<none>"), c.stored);
        ASSERT_EQ(prompter.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_TRUE(prompter.LastBox().prompt.contains("Top ([frmMVTrn] of qmwin.ini)\r\n    stored now: 1500\r\n"
                                                           "    set here, not saved: 900"))
                << prompter.LastBox().prompt.toStdString();
        }
        if (QString(c.stored) == (c.theirs ? c.theirs : "1200"))
            EXPECT_EQ(Bytes(QmWin()), before) << "written although nothing of mine was to be written";
    }
}

// Every key another copy changed while a window was open is told in one box at its close;
// the keys only this window changed are written.
TEST_F(IniSettingsTest, OneBoxTellsEveryKeyKeptAtOneClose) {
    testsupport::ScopedPrompter prompter;
    ASSERT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "1200");
    ASSERT_EQ(ReadQMWinIni("frmMVTrn", "Word"), "abc");
    ASSERT_EQ(ReadQMWinIni("frmMVTrn", "Zero"), "0");
    for (const char* key : {"Top", "Word"})
        ASSERT_TRUE(ini::WritePrivateProfileString("frmMVTrn", QString(key), QString("theirs"), QmWin()));
    prompter.Answer(vb::vbOK);
    {
        const SettingsBoxScope close;
        WriteQMWinIni("frmMVTrn", "Top", "1");
        WriteQMWinIni("frmMVTrn", "Word", "mine");
        WriteQMWinIni("frmMVTrn", "Zero", "1");
        EXPECT_TRUE(prompter.Boxes().empty()) << "told before the close ended";
    }
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Top (") && prompter.LastBox().prompt.contains("Word ("));
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "theirs");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Word"), "theirs");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Zero"), "1");
}

// A key that only grows keeps the later of what is stored and what is written.
TEST_F(IniSettingsTest, AKeyThatOnlyGrowsKeepsTheLaterValue) {
    const auto later = [](const QString& a, const QString& b) {
        bool okA = false, okB = false;
        const int x = a.toInt(&okA), y = b.toInt(&okB);
        return okA && (!okB || x > y);
    };
    struct Case {
        const char* stored; // nullptr: no key
        const char* written;
        const char* kept;
    };
    const Case cases[] = {{"17", "14", "17"}, {"17", "20", "20"}, {nullptr, "14", "14"}, {"soon", "14", "14"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " then " + c.written);
        const QString file = program.filePath("grow.ini");
        QFile::remove(file);
        if (c.stored) ASSERT_TRUE(ini::WritePrivateProfileString("S", QString("K"), QString(c.stored), file));
        EXPECT_NE(WriteLaterSetting(file, "S", "K", c.written, later), SettingWrite::Failed);
        EXPECT_EQ(ini::ReadProfileValue("S", "K", file).value_or("<none>"), c.kept);
    }
}

// A value longer than a reader's buffer is compared whole: a change past the 255th character is
// a change, and another copy's change there is another copy's; a window that writes back the
// value it was shown, cut by its reader, changes nothing.
TEST_F(IniSettingsTest, LongValuesAreComparedWhole) {
    const QString head(250, QChar('a'));
    const QString stored = head + QString(50, QChar('b')); // 300 characters
    struct Case {
        const char* name;
        bool wholeReader;  // read with GetIniValue (1023), else ReadQMWinIni (255)
        QString theirs;    // empty: the other copy wrote nothing
        QString mine;      // empty: the window writes back what it was shown
        QString kept;
        bool box;
    };
    const QString myEnd = head + QString(49, QChar('b')) + "X";
    const QString theirEnd = head + QString(49, QChar('b')) + "Y";
    const Case cases[] = {
        {"shown cut, left as shown", false, {}, {}, stored, false},
        {"shown whole, changed at its end", true, {}, myEnd, myEnd, false},
        {"shown cut, grown past 255", false, {}, stored.left(255) + "ccc", stored.left(255) + "ccc", false},
        {"the other changed its end, I changed it too", false, theirEnd, "short", theirEnd, true},
        {"the other changed its end, I left it", true, theirEnd, {}, theirEnd, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ASSERT_TRUE(ini::WritePrivateProfileString("Long", QString("List"), stored, QmWin()));
        const QString shown = c.wholeReader ? GetIniValue(QMWinIniName(), "Long", "List") : ReadQMWinIni("Long", "List");
        ASSERT_EQ(shown.size(), c.wholeReader ? 300 : 255);
        if (!c.theirs.isEmpty()) ASSERT_TRUE(ini::WritePrivateProfileString("Long", QString("List"), c.theirs, QmWin()));
        if (c.box) prompter.Answer(vb::vbOK);
        EXPECT_EQ(WriteQMWinIni("Long", "List", c.mine.isEmpty() ? shown : c.mine), 1);
        EXPECT_EQ(ini::ReadProfileValue("Long", "List", QmWin()).value_or("<none>"), c.kept);
        EXPECT_EQ(prompter.Boxes().size(), c.box ? 1u : 0u);
    }
}

// A key the window showed and its user left keeps what the file holds, whether or not the file
// holds it: not written where the file lacks it, not put back where another copy removed it.
// A key its user changed is written where the file holds nothing of another copy's.
TEST_F(IniSettingsTest, AKeyTheUserLeftKeepsWhatTheFileHolds) {
    struct Case {
        const char* name;
        const char* key;
        bool theyRemoveIt;
        const char* mine;
        const char* kept; // nullptr: no such key
        bool box;
    };
    const Case cases[] = {
        {"the file lacks it, I left it", "Missing", false, "", nullptr, false},
        {"the other removed it, I left it", "Top", true, "1200", nullptr, false},
        {"the other removed it, I changed it", "Top", true, "900", "900", false},
        {"the file lacks it, I changed it", "Missing", false, "7", "7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ReadQMWinIni("frmMVTrn", c.key);
        if (c.theyRemoveIt) ASSERT_TRUE(ini::WritePrivateProfileString("frmMVTrn", QString(c.key), std::nullopt, QmWin()));
        const QByteArray before = Bytes(QmWin());
        if (c.box) prompter.Answer(vb::vbOK);
        EXPECT_EQ(WriteQMWinIni("frmMVTrn", c.key, c.mine), 1);
        const std::optional<QString> now = ini::ReadProfileValue("frmMVTrn", c.key, QmWin());
        EXPECT_EQ(now.value_or("<none>"), c.kept ? c.kept : "<none>");
        if (!c.kept) EXPECT_EQ(Bytes(QmWin()), before);
        EXPECT_EQ(prompter.Boxes().size(), c.box ? 1u : 0u);
    }
}

// A value, key or section name with a character outside Windows-1252 (the file's code page, as
// the suite reads it) is never saved as "?": the writer reports it unsaved, one box names it and
// its value, and the file stays as it was; the next change of the key is not taken for another
// copy's.
TEST_F(IniSettingsTest, AValueTheFileCannotHoldIsToldNotSavedAsSomethingElse) {
    const QString user = QString::fromUtf8("\xC5\x81ukasz");
    const QString entity = QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA Holdings");
    struct Case {
        const char* name;
        QString section, key, value;
        const char* told;
    };
    const Case cases[] = {
        {"a user name", "Maravel Prices", "User", user, "User ([Maravel Prices] of qmwin.ini)\r\n    value: "},
        {"a folder", "Maravel Prices", "PathBS", "/home/" + user + "/Downloads", "PathBS ([Maravel Prices] of qmwin.ini)"},
        {"an entity's section", entity, "PathBS", "/data", "PathBS ([" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ReadQMWinIni(c.section, c.key);
        const QByteArray before = Bytes(QmWin());
        for (int attempt = 0; attempt < 2; ++attempt) {
            prompter.Answer(vb::vbOK);
            EXPECT_EQ(WriteQMWinIni(c.section, c.key, c.value), 0);
            EXPECT_EQ(Bytes(QmWin()), before) << "written as something else";
            ASSERT_EQ(prompter.Boxes().size(), size_t(attempt + 1));
            const QString told = prompter.LastBox().prompt;
            EXPECT_TRUE(told.contains(c.told) && told.contains(c.value) && !told.contains("Another copy"))
                << told.toStdString();
        }
        // A value the file can hold is then written with no box about another copy (the other
        // section's key shown first: a key no window showed is not written).
        const QString plainSection = c.section == entity ? QString("Maravel Prices") : c.section;
        ReadQMWinIni(plainSection, c.key);
        EXPECT_EQ(WriteQMWinIni(plainSection, c.key, "/plain"), 1);
        EXPECT_EQ(ReadQMWinIni(plainSection, c.key), "/plain");
        EXPECT_EQ(prompter.Boxes().size(), 2u);
    }
}

// What a window compares with is what it showed, in its own memory: not the program's later
// read of the key, and not the empty text of a key the file lacks where the window shows a
// default. A key no window showed is nobody's change and is not written; a value the user
// chose there and then (WriteChosenSetting, or a key chosen in the window's memory) is.
TEST_F(IniSettingsTest, AWindowComparesWithWhatItShowedAndWritesNoKeyItNeverShowed) {
    struct Case {
        const char* name;
        const char* key;
        const char* theirs; // what another copy stores after the window opened; nullptr: nothing
        const char* mine;   // what the window's close writes
        const char* kept;   // nullptr: no such key
        bool box;
    };
    const Case cases[] = {
        // The window showed Top=1200; this program read the other copy's 1500 later elsewhere.
        {"shown 1200, the program read theirs since, I left it", "Top", "1500", "1200", "1500", false},
        {"shown 1200, the program read theirs since, I changed it", "Top", "1500", "900", "1500", true},
        // The window showed the default 1 for a key the file lacks.
        {"a default shown, I left it", "Missing", nullptr, "1", nullptr, false},
        {"a default shown, the other stored 0, I left it", "Missing", "0", "1", "0", false},
        {"a default shown, the other stored 0, I changed it", "Missing", "0", "5", "0", true},
        {"a default shown, I changed it", "Missing", nullptr, "0", "0", false},
        // The other copy stored what this window showed (its own default): no change of its
        // to keep, so this user's change is written.
        {"a default shown, the other stored the same, I changed it", "Missing", "1", "5", "5", false},
        {"shown 1200, the other stored 1200 again, I changed it", "Top", "1200", "900", "900", false},
        // Never shown: not written, whatever it differs from, and not answered as stored.
        {"never shown", "Word", nullptr, "mine", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ShownSettings window;
        {
            const ShownScope load(window);
            ReadQMWinIni("frmMVTrn", "Top");
            ReadQMWinIni("frmMVTrn", "Missing");
            window.Show(QMWinIniName(), "frmMVTrn", "Missing", "1");
        }
        if (c.theirs)
            ASSERT_TRUE(
                ini::WritePrivateProfileString("frmMVTrn", QString(c.key), QString(c.theirs), QmWin()));
        ReadQMWinIni("frmMVTrn", c.key); // the program's own read, outside the window
        if (c.box) prompter.Answer(vb::vbOK);
        {
            const ShownScope close(window);
            const SettingsBoxScope box;
            EXPECT_EQ(WriteQMWinIni("frmMVTrn", c.key, c.mine), QString(c.key) == "Word" ? 0 : 1);
        }
        EXPECT_EQ(ini::ReadProfileValue("frmMVTrn", c.key, QmWin()).value_or("<none>"),
                  c.kept ? c.kept : "<none>");
        EXPECT_EQ(prompter.Boxes().size(), c.box ? 1u : 0u);
    }

    // A choice of now is written over whatever the file holds, with no box.
    SetUp();
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(WriteChosenSetting(QMWinIniName(), "frmMVTrn", "Word", QString("picked")),
              SettingWrite::Written);
    EXPECT_EQ(ini::ReadProfileValue("frmMVTrn", "Word", QmWin()).value_or("<none>"), "picked");
    // So is a key the window's user chose now that the window never read, unless another copy
    // stores a value after the choice.
    ShownSettings window;
    window.Choose(QMWinIniName(), "frmMVTrn", "Lead");
    window.Choose(QMWinIniName(), "frmMVTrn", "Neg");
    ASSERT_TRUE(ini::WritePrivateProfileString("frmMVTrn", QString("Neg"), QString("-2"), QmWin()));
    prompter.Answer(vb::vbOK);
    {
        const SettingsBoxScope box;
        EXPECT_EQ(WriteSetting(QMWinIniName(), "frmMVTrn", "Lead", QString("7"), &window),
                  SettingWrite::Written);
        EXPECT_EQ(WriteSetting(QMWinIniName(), "frmMVTrn", "Neg", QString("3"), &window),
                  SettingWrite::KeptTheirs);
        EXPECT_EQ(WriteSetting(QMWinIniName(), "frmMVTrn", "Zero", QString("1"), &window),
                  SettingWrite::NotShown);
    }
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Lead"), "7");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Neg"), "-2");
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Zero"), "0");
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}

// What the writers answer for what they did not store. A key no window showed is answered as
// nothing stored by every writer of a key (its caller shows it first, or writes its user's choice
// as one); a value holding a line break would end the line, so it is told and never written; a
// window's set tells each key whose write failed.
TEST_F(IniSettingsTest, WhatTheWritersDidNotStoreIsAnsweredAndTold) {
    struct Case {
        const char* name;
        std::function<int()> write;
        const char* key;
        const char* told; // nullptr: no box
    };
    const QString named = program.filePath("named.ini");
    const Case cases[] = {
        {"WriteQMWinIni, a key never shown", [] { return WriteQMWinIni("frmMVTrn", "Word", "mine"); }, "Word",
         nullptr},
        {"WriteSuiteKey, a key never shown", [] { return WriteSuiteKey("Calculator", "Mine"); }, "Calculator",
         nullptr},
        {"WriteIni, a key never shown", [&] { return WriteIni(named, "S", "K", QString("v")); }, "K",
         nullptr},
        {"PutIniValue, a key never shown", [&] { return PutIniValue(named, "S", "K", QString("v")); }, "K",
         nullptr},
        {"a line feed in a value shown",
         [] {
             ReadQMWinIni("frmMVTrn", "Word");
             return WriteQMWinIni("frmMVTrn", "Word", "two\nlines");
         },
         "Word", "Word ([frmMVTrn] of qmwin.ini)"},
        {"a carriage return in a chosen value",
         [] {
             return int(WriteChosenSetting(QMWinIniName(), "frmMVTrn", "Word", QString("a\rb")) ==
                        SettingWrite::Written);
         },
         "Word", "cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        const QByteArray before = Bytes(QmWin());
        const bool namedBefore = QFile::exists(named);
        if (c.told) prompter.Answer(vb::vbOK);
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(Bytes(QmWin()), before);
        EXPECT_EQ(QFile::exists(named), namedBefore);
        ASSERT_EQ(prompter.Boxes().size(), c.told ? 1u : 0u);
        if (c.told)
            EXPECT_TRUE(prompter.LastBox().prompt.contains(c.told))
                << prompter.LastBox().prompt.toStdString();
    }

    // A window's set whose file cannot be written: each key is named, with why.
    SetUp();
    testsupport::ScopedPrompter prompter;
    ShownSettings window;
    {
        const ShownScope load(window);
        ReadQMWinIni("frmMVTrn", "Top");
    }
    ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner));
    prompter.Answer(vb::vbOK);
    WriteShownSettings(window, QMWinIniName(), {{"frmMVTrn", "Top", "900"}});
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("These settings could not be saved:"));
    EXPECT_TRUE(prompter.LastBox().prompt.contains("Top ([frmMVTrn] of qmwin.ini)\r\n    value: 900"))
        << prompter.LastBox().prompt.toStdString();
    QFile::setPermissions(QmWin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadQMWinIni("frmMVTrn", "Top"), "1200");
}

// A choice the file does not take (here a file this account may not write) is not lost: it stays
// this run's value, the next write of that file that can stores it first, and at the program's
// end it is stored or named in one box. A later choice of the same key replaces it.
TEST_F(IniSettingsTest, AChoiceTheFileDidNotTakeIsWrittenLaterOrNamedAtTheEnd) {
    struct Case {
        const char* name;
        bool writableBeforeTheEnd;
        bool anotherWriteFirst; // a write of another key of the file before the end
    };
    const Case cases[] = {
        {"writable again at the end", true, false},
        {"written by the next write that can", true, true},
        {"still read-only at the end", false, false},
    };
    const testsupport::PlainUserPermissions plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner));
        EXPECT_EQ(WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathBS", QString("/mine/first")),
                  SettingWrite::Failed);
        EXPECT_EQ(WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathBS", QString("/mine/bs")),
                  SettingWrite::Failed);
        EXPECT_EQ(ReadQMWinIni("Maravel Prices", "PathBS"), "/mine/bs") << "the run goes on with the choice";
        EXPECT_TRUE(Bytes(QmWin()).contains("PathBS=/data/prices/bs\r\n"));
        if (c.writableBeforeTheEnd)
            ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (c.anotherWriteFirst) {
            ReadQMWinIni("frmMVTrn", "Top");
            EXPECT_EQ(WriteQMWinIni("frmMVTrn", "Top", "900"), 1);
            EXPECT_TRUE(Bytes(QmWin()).contains("PathBS=/mine/bs\r\n"));
        }
        if (!c.writableBeforeTheEnd) prompter.Answer(vb::vbOK);
        StorePendingChoices();
        if (c.writableBeforeTheEnd) {
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_TRUE(Bytes(QmWin()).contains("PathBS=/mine/bs\r\n"));
        } else {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.contains("PathBS ([Maravel Prices] of qmwin.ini)\r\n    value: /mine/bs"))
                << prompter.LastBox().prompt.toStdString();
            EXPECT_FALSE(prompter.LastBox().prompt.contains("/mine/first"));
        }
        QFile::setPermissions(QmWin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A choice kept for later is written only over what the file held when it was chosen. Another
// member who stores a value meanwhile keeps it, however the kept choice comes to be written (a read
// of the key, the window's close left as it showed the choice, another write of the file, the
// program's end), and this user is told once that theirs was not stored.
TEST_F(IniSettingsTest, AChoiceKeptForLaterIsNotWrittenOverAValueStoredSince) {
    struct Case {
        const char* name;
        std::function<void()> next; // what this copy does after the other member's store
    };
    const Case cases[] = {
        {"the key read again", [] { EXPECT_EQ(ReadQMWinIni("Maravel Prices", "PathBS"), "/theirs/bs"); }},
        {"a window's close that showed the choice",
         [] {
             ShownSettings window;
             {
                 const ShownScope load(window);
                 ReadQMWinIni("frmMVTrn", "Top");
             }
             window.Show(QMWinIniName(), "Maravel Prices", "PathBS", "/mine/bs");
             const SettingsBoxScope box;
             SaveChoice(QMWinIniName(), "Maravel Prices", "PathBS", "/mine/bs", false, &window);
         }},
        {"another key of the file written",
         [] {
             ReadQMWinIni("frmMVTrn", "Top");
             EXPECT_EQ(WriteQMWinIni("frmMVTrn", "Top", "900"), 1);
         }},
        {"the program's end", [] {}},
    };
    const testsupport::PlainUserPermissions plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testsupport::ScopedPrompter prompter;
        ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner));
        EXPECT_EQ(WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathBS", QString("/mine/bs")),
                  SettingWrite::Failed);
        // The other member stores a folder of their own.
        ASSERT_TRUE(QFile::setPermissions(QmWin(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ASSERT_TRUE(ini::WritePrivateProfileString("Maravel Prices", "PathBS", QString("/theirs/bs"), QmWin()));
        prompter.Answer(vb::vbOK);
        c.next();
        StorePendingChoices();
        EXPECT_TRUE(Bytes(QmWin()).contains("PathBS=/theirs/bs\r\n")) << Bytes(QmWin()).toStdString();
        EXPECT_FALSE(Bytes(QmWin()).contains("/mine/bs"));
        EXPECT_EQ(ReadQMWinIni("Maravel Prices", "PathBS"), "/theirs/bs");
        ASSERT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(prompter.LastBox().prompt.contains("yours were not saved"));
        EXPECT_TRUE(prompter.LastBox().prompt.contains(
            "PathBS ([Maravel Prices] of qmwin.ini)\r\n    stored now: /theirs/bs\r\n    chosen here: /mine/bs"))
            << prompter.LastBox().prompt.toStdString();
    }
}
