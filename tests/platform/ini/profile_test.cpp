/*
 * Runs the ini profile functions against real files in a temporary directory and compares both the
 * values they return and the exact bytes they leave on disk. The fixture writes a sample file with
 * LF line ends before each of its tests, so a later CRLF shows that a write rewrote the file.
 * Reads go through caller-supplied buffers with a size limit, while writes return true or false
 * and leave their reason in LastError(). Later tests cover refused input, failed writes, file
 * permissions, symbolic links and several processes writing at once; for that last case the test
 * program starts copies of itself.
 */
#include "platform/vb/cp1252.h"
#include "platform/ini/profile.h"
#include "support/child_copies.h"
#include "support/planted_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ini;

namespace {

// A settings file as the suite leaves it: comments, blank lines, mixed case, LF line ends.
const char* const kQmWin = "; Quenmark window settings\n"
                           "[Quenmark]\n"
                           "Calc.Exe=Calc.Exe\n"
                           "Calculator=Calculator\n"
                           "\n"
                           "[frmMVTrn]\n"
                           "Top=1200\n"
                           "  Left  =  300   \n"
                           "; column widths follow\n"
                           "ColWidth1=\"  padded  \"\n"
                           "Caption='single'\n"
                           "Half=\"open\n"
                           "\n"
                           "[Maravel Prices]\n"
                           "EvaluationMMDDYY=12/31/99\n";

// GoogleTest builds a new fixture object for each test, so a test may rewrite or damage the file
// without affecting the next one.
class ProfileTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on an unusable
    // directory.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("QMWIN.INI");
        Put(kQmWin);
    }
    // Replaces the whole file with the bytes given, without any line end translation. The QFile
    // closes when it goes out of scope, so the content is on disk before the caller's next read.
    void Put(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unreadable file gives an empty array, the same as an empty file. Tests that expect a file
    // to be absent therefore ask QFile::exists instead.
    QByteArray Bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Cuts the buffer at the returned count, so terminating NULs stay out of the comparison. Tests
    // about the NULs themselves call the API directly.
    QString Read(const QString& section, const QString& key, const QString& def = QString(), int size = 256) {
        QString buffer;
        const qsizetype n = GetPrivateProfileString(section, key, def, buffer, size, path);
        return buffer.left(n);
    }
    // Removes the directory and what is in it when the fixture is destroyed, so the tests need no
    // cleanup of their own.
    QTemporaryDir dir;
    QString path;
};

TEST_F(ProfileTest, ReadsKeysRegardlessOfCaseTrimmedAndUnquoted) {
    // Each row asks with its own spelling of the section and key. The rows expecting "def" show
    // that a comment line, an unknown key and an unknown section all end in the caller's default.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"frmMVTrn", "Top", "1200"},
        {"FRMMVTRN", "top", "1200"},
        {" frmmvtrn ", " LEFT ", "300"},         // names and value trimmed
        {"frmMVTrn", "ColWidth1", "  padded  "}, // double quotes keep the blanks
        {"frmMVTrn", "Caption", "single"},       // single quotes too
        {"frmMVTrn", "Half", "\"open"},          // an unpaired quote stays
        {"maravel prices", "evaluationmmddyy", "12/31/99"},
        {"frmMVTrn", "; column widths follow", "def"}, // a comment is no key
        {"frmMVTrn", "Missing", "def"},
        {"Nowhere", "Top", "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.section, c.key, "def"), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, MissingKeyGivesTheDefaultWithoutTrailingBlanks) {
    // Leading blanks of the default are kept and the trailing ones dropped: "  dflt   " comes back
    // as "  dflt".
    EXPECT_EQ(Read("frmMVTrn", "None", "  dflt   "), "  dflt");
    QString buffer;
    EXPECT_EQ(GetPrivateProfileString("a", "b", "x", buffer, 10, dir.filePath("absent.ini")), 1);
    // The count of 1 leaves out the terminator, so the NUL is looked for at index 1, right after
    // the "x".
    EXPECT_EQ(buffer.left(2), QString("x") + QChar(0));
    EXPECT_FALSE(QFile::exists(dir.filePath("absent.ini"))); // reading never creates a file
}

TEST_F(ProfileTest, TheBufferSizeCutsTheValue) {
    // 301 characters, with a last one that differs, so a full read can be told from a cut one.
    const QString longValue = QString(300, 'a') + "z";
    ASSERT_TRUE(WritePrivateProfileString("frmMVTrn", "Long", longValue, path));
    QString buffer(256, QChar(0));
    // One place of the 256 is kept for the NUL: 255 characters are copied and index 255 holds the
    // terminator.
    EXPECT_EQ(GetPrivateProfileString("frmMVTrn", "Long", "", buffer, 256, path), 255);
    EXPECT_EQ(buffer.left(255), longValue.left(255));
    EXPECT_EQ(buffer[255], QChar(0));
    EXPECT_EQ(Read("frmMVTrn", "Long", "", 1024), longValue); // fits whole

    const QString huge(1100, 'b');
    ASSERT_TRUE(WritePrivateProfileString("frmMVTrn", "Huge", huge, path));
    // The same rule at a larger size: 1100 characters read with room for 1024 come back as 1023.
    EXPECT_EQ(Read("frmMVTrn", "Huge", "", 1024), huge.left(1023));
    // A quoted value that is cut loses only its opening quote.
    ASSERT_TRUE(WritePrivateProfileString("frmMVTrn", "Q", "\"abcdef\"", path));
    // The stored value is eight characters with its quotes. Room for 4 leaves three letters, and
    // room for 7 leaves all six, so the quotes must not use up any of the space.
    EXPECT_EQ(Read("frmMVTrn", "Q", "", 4), "abc");
    EXPECT_EQ(Read("frmMVTrn", "Q", "", 7), "abcdef");
}

TEST_F(ProfileTest, WritingAKeyChangesOnlyItsLineAndWritesCrlf) {
    ASSERT_TRUE(WritePrivateProfileString("FRMMVTRN", "TOP", "15", path));
    // Builds the expected file from the sample: one value changed, then each LF turned into CRLF.
    // The indented "  Left  =  300   " line must survive as it is, because a write does not tidy
    // the other lines.
    QByteArray expected = QByteArray(kQmWin).replace("Top=1200", "Top=15").replace("\n", "\r\n");
    EXPECT_EQ(Bytes(), expected); // the key keeps its spelling, comments and blanks stay
    EXPECT_EQ(Read("frmMVTrn", "Top"), "15");
}

TEST_F(ProfileTest, NewKeysFollowTheLastKeyAndNewSectionsGoAtTheEnd) {
    ASSERT_TRUE(WritePrivateProfileString("Quenmark", "Notepad", "Notepad", path));
    ASSERT_TRUE(WritePrivateProfileString("New Window", "Width", "4000", path));
    const QString text = QString::fromLatin1(Bytes());
    // The new key goes in before the blank line that ends the section, so that line still
    // separates it from the next header.
    EXPECT_TRUE(text.contains("Calculator=Calculator\r\nNotepad=Notepad\r\n\r\n[frmMVTrn]"));
    // A new section follows the last line directly; no blank line is put in front of it.
    EXPECT_TRUE(text.endsWith("EvaluationMMDDYY=12/31/99\r\n[New Window]\r\nWidth=4000\r\n"));
}

TEST_F(ProfileTest, NoValueDeletesTheKeyAndNoKeyTheSection) {
    // std::nullopt means "delete", which differs from an empty string. The names are matched
    // without regard to case here as well.
    ASSERT_TRUE(WritePrivateProfileString("frmmvtrn", "left", std::nullopt, path));
    EXPECT_EQ(Read("frmMVTrn", "Left", "gone"), "gone");
    EXPECT_EQ(Read("frmMVTrn", "Top"), "1200");
    // Deleting something that is not there counts as success, for a missing key as well as for a
    // missing section.
    EXPECT_TRUE(WritePrivateProfileString("frmMVTrn", "NotThere", std::nullopt, path));
    EXPECT_TRUE(WritePrivateProfileString("NoSection", "x", std::nullopt, path));

    ASSERT_TRUE(DeletePrivateProfileSection("FRMMVTRN", path));
    EXPECT_EQ(ProfileSectionNames(path), QStringList({"Quenmark", "Maravel Prices"}));
    // A section runs from its header to the next one, so its comment and closing blank line go
    // with it. The blank line after Calculator belongs to the section before and stays, as does
    // the comment above the first header.
    EXPECT_EQ(Bytes(), QByteArray("; Quenmark window settings\r\n[Quenmark]\r\nCalc.Exe=Calc.Exe\r\n"
                                  "Calculator=Calculator\r\n\r\n[Maravel Prices]\r\n"
                                  "EvaluationMMDDYY=12/31/99\r\n"));
}

TEST_F(ProfileTest, DeletingAMissingSectionOfAMissingFileCreatesNothing) {
    const QString absent = dir.filePath("none.mvo");
    // Nothing to delete is success even without a file, and the call must not create one along the
    // way.
    EXPECT_TRUE(DeletePrivateProfileSection("X", absent));
    EXPECT_FALSE(QFile::exists(absent));
}

TEST_F(ProfileTest, TheEmptyNamedSection) {
    // "[]" is a real section whose name is empty. The line above it has no section, so asking for
    // the empty name must not find it.
    Put("orphan=1\n[]\nA=empty\n[S]\nA=s\n");
    EXPECT_EQ(Read("", "A"), "empty");
    EXPECT_EQ(Read("", "orphan", "none"), "none"); // lines before any section belong to none
    ASSERT_TRUE(WritePrivateProfileString("", "B", "2", path));
    EXPECT_EQ(Bytes(), QByteArray("orphan=1\r\n[]\r\nA=empty\r\nB=2\r\n[S]\r\nA=s\r\n"));
    // With an empty file there is no "[]" header to write under, so the write has to add one
    // before the key.
    Put("");
    ASSERT_TRUE(WritePrivateProfileString("", "K", "v", path));
    EXPECT_EQ(Bytes(), QByteArray("[]\r\nK=v\r\n"));
}

TEST_F(ProfileTest, ListsOfSectionsKeysAndEntriesAndTheirCut) {
    QString buffer;
    const qsizetype n = GetPrivateProfileSectionNames(buffer, 100, path);
    const QString full = QString("Quenmark") + QChar(0) + "frmMVTrn" + QChar(0) + "Maravel Prices" + QChar(0);
    // 8, 8 and 14 characters with one NUL each make 33. The extra NUL that closes the list is
    // written but not counted, which is why the next check takes n + 1 characters.
    EXPECT_EQ(n, full.size());
    EXPECT_EQ(buffer.left(n + 1), full + QChar(0));

    QString small;
    // A list that does not fit is cut to size - 2, because two places are kept for the closing
    // NULs: "Quenmark", its NUL and "f" make 10 of the 12.
    EXPECT_EQ(GetPrivateProfileSectionNames(small, 12, path), 10);
    EXPECT_EQ(small, QString("Quenmark") + QChar(0) + "f" + QChar(0) + QChar(0));

    // Names come back in file order and in the file's spelling, not the caller's, and the comment
    // between Left and ColWidth1 is left out.
    EXPECT_EQ(ProfileKeyNames("FRMMVTRN", path),
              QStringList({"Top", "Left", "ColWidth1", "Caption", "Half"}));
    QString keys;
    const qsizetype k = GetPrivateProfileKeyNames("Quenmark", keys, 100, path);
    EXPECT_EQ(keys.left(k + 1), QString("Calc.Exe") + QChar(0) + "Calculator" + QChar(0) + QChar(0));

    // Entries lose the blanks around the name and value but keep their quotes, unlike a read of a
    // single value, which takes a matching pair off.
    EXPECT_EQ(
        ProfileSectionEntries("frmmvtrn", path),
        QStringList({"Top=1200", "Left=300", "ColWidth1=\"  padded  \"", "Caption='single'", "Half=\"open"}));
    QString block;
    const qsizetype b = GetPrivateProfileSection("Maravel Prices", block, 32767, path);
    EXPECT_EQ(block.left(b + 1), QString("EvaluationMMDDYY=12/31/99") + QChar(0) + QChar(0));
    EXPECT_EQ(GetPrivateProfileSection("Nowhere", block, 32767, path), 0);
    // An unknown section still overwrites the buffer with an empty list, two NULs, so the text of
    // the call before cannot be taken for a result.
    EXPECT_EQ(block.left(2), QString(2, QChar(0)));
}

TEST_F(ProfileTest, WritingASectionReplacesItsEntriesAndKeepsItsComments) {
    // Two NULs in a row end the block, so "Ignored=3" behind them must not reach the file.
    const QString block = QString("Top=1") + QChar(0) + "Width=2" + QChar(0) + QChar(0) + "Ignored=3";
    ASSERT_TRUE(WritePrivateProfileSection("FRMMVTRN", block, path));
    EXPECT_EQ(ProfileSectionEntries("frmMVTrn", path), QStringList({"Top=1", "Width=2"}));
    // The new entries come first, then the section's old comment, then its closing blank line.
    // Left, ColWidth1, Caption and Half are gone because the block does not name them.
    EXPECT_TRUE(QString::fromLatin1(Bytes()).contains(
        "[frmMVTrn]\r\nTop=1\r\nWidth=2\r\n; column widths follow\r\n\r\n[Maravel Prices]"));
    // The section does not exist yet and is created. One NUL after the entry is enough here,
    // without a second to close the list.
    ASSERT_TRUE(WritePrivateProfileSection("Fresh", QString("a=1") + QChar(0), path));
    EXPECT_EQ(Read("fresh", "A"), "1");
}

TEST_F(ProfileTest, IntegersAsTheApiReadsThem) {
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so "12abc" gives 12 and "word" gives 0. An empty value gives the default 99, as a
    // missing key does, and "0x1F" is read as hexadecimal, 31.
    Put("[N]\nA=42\nB=  -7\nC=12abc\nD=word\nE=\nF=0x1F\nG=+5\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"A", 42}, {"B", -7}, {"C", 12}, {"D", 0}, {"E", 99}, {"F", 31}, {"G", 5}, {"Missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, path), c.expected) << c.key;
}

TEST_F(ProfileTest, Windows1252BytesRoundTrip) {
    QByteArray all;
    for (int b = 0x21; b <= 0xFF; ++b) {
        // Starts above the control characters and the blank, which would end the line or be
        // trimmed, and leaves out characters that have a meaning in the file's syntax. What
        // remains, bytes without an assigned character included, must come through unchanged.
        if (b != '=' && b != ';' && b != '[' && b != '"' && b != '\'') all.append(char(b));
    }
    Put("[Payees]\r\nName=" + all + "\r\n");
    const QString value = Read("Payees", "Name", "", 1024);
    EXPECT_TRUE(value.contains(QChar(0x20AC))); // 0x80 is the euro sign
    EXPECT_TRUE(value.contains(QChar(0x0178))); // 0x9F
    EXPECT_TRUE(value.contains(QChar(0x00E9))); // 0xE9
    ASSERT_TRUE(WritePrivateProfileString("Payees", "Copy", value, path));
    EXPECT_TRUE(Bytes().contains("Copy=" + all + "\r\n"));

    ASSERT_TRUE(WritePrivateProfileString("Payees", "Other", QString::fromUtf8("Zürich €5"), path));
    // The literal is split after \x80 because a hexadecimal escape takes in as many digits as
    // follow; joined, the 5 would become part of it.
    EXPECT_TRUE(Bytes().contains("Other=Z\xFCrich \x80"
                                 "5\r\n"));
}

// A name or value with a character outside the code page is refused, never written as "?" or
// any other character: the file stays as it was and the error names it.
TEST_F(ProfileTest, CharactersOutsideWindows1252AreRefused) {
    Put("[Payees]\r\nName=Smith\r\n");
    const QByteArray before = Bytes();
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* named;
    };
    // The character that does not fit sits in a value, a section name, a key and again a value;
    // the last is an emoji, which takes two UTF-16 units. The split literals keep the "d" from
    // being read as part of the escape before it.
    const Case cases[] = {{"Payees", "User", "\xC5\x81ukasz", "\xC5\x81ukasz"},
                          {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Path", "/data", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
                          {"Payees", "Key\xCE\xA9", "x", "Key\xCE\xA9"},
                          {"Payees", "Smile", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_FALSE(WritePrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                               QString::fromUtf8(c.value), path));
        EXPECT_TRUE(LastError().contains(QString::fromUtf8(c.named))) << LastError().toStdString();
        // Writing a whole section must refuse the same text, so the bytes are compared after both
        // attempts.
        EXPECT_FALSE(WritePrivateProfileSection(QString::fromUtf8(c.section),
                                                QString::fromUtf8(c.key) + "=" + QString::fromUtf8(c.value) + QChar(0),
                                                path));
        EXPECT_EQ(Bytes(), before);
    }
}

// Another writer's change is read at once, whatever the file's times say: a rewrite of the
// same size with the times put back, and a second file that held the same bytes.
TEST_F(ProfileTest, ARewriteIsReadEvenWithTheSameSizeAndTimes) {
    // This first read gives the reader the chance to remember the old content, without which the
    // reads after the rewrite would prove little.
    EXPECT_EQ(Read("frmMVTrn", "Top"), "1200");
    const QFileInfo before(path);
    const QDateTime modified = before.lastModified();
    QByteArray changed(kQmWin);
    // 1200 and 3400 have the same number of digits, so the file size cannot give the change away.
    changed.replace("Top=1200", "Top=3400");
    Put(changed);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
    // These two checks confirm the setup: if size or time differed, the read below could succeed
    // for the wrong reason.
    ASSERT_EQ(QFileInfo(path).size(), before.size());
    ASSERT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(Read("frmMVTrn", "Top"), "3400");

    const QString other = dir.filePath("other.ini");
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(changed);
    o.close();
    QString buffer;
    EXPECT_EQ(buffer.left(GetPrivateProfileString("frmMVTrn", "Top", "", buffer, 64, other)), "3400");
    // Now the two files differ again. Each path must give its own value, even though both held the
    // same bytes a moment ago.
    Put(kQmWin);
    EXPECT_EQ(Read("frmMVTrn", "Top"), "1200");
    EXPECT_EQ(buffer.left(GetPrivateProfileString("frmMVTrn", "Top", "", buffer, 64, other)), "3400");
}

TEST(Cp1252, EveryByteSurvivesBothWays) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    const QString text = vb::FromCp1252(bytes);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(vb::ToCp1252(text), bytes);
    // One byte gives one character, so the byte value serves as the index. 0x92 is the curly
    // apostrophe, and 0x81, which has no assigned character, maps to the code point of the same
    // number so that it can be turned back.
    EXPECT_EQ(text[0x92], QChar(0x2019));
    EXPECT_EQ(text[0x81], QChar(0x0081));
    // The conversion itself puts in one "?" for the emoji's two UTF-16 units. The profile writes
    // above refuse such text instead of storing that result.
    EXPECT_EQ(vb::ToCp1252(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("?"));
}

TEST_F(ProfileTest, LfFilesAreRewrittenWithCrlfAndTheLastLineEnded) {
    Put("[A]\nx=1\n; note\n[B]\ny=2"); // no line end after the last line
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", path));
    // The lines of section A get new line ends too, although the write concerns B, and "y=2" is
    // ended before "z=3" is added below it.
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nx=1\r\n; note\r\n[B]\r\ny=2\r\nz=3\r\n"));
}

TEST_F(ProfileTest, AWriteThatChangesNothingLeavesTheFileAlone) {
    ASSERT_TRUE(WritePrivateProfileString("frmMVTrn", "Top", "1200", path));
    // The sample's LF ends are the evidence: a rewrite with the same value would have turned them
    // into CRLF.
    EXPECT_EQ(Bytes(), QByteArray(kQmWin)); // still LF: nothing was rewritten
}

TEST_F(ProfileTest, FailedWritesAreReportedAndChangeNothing) {
    // Tests may run as root, who writes anywhere: make the failures real in other ways.
    const QString folderTarget = dir.filePath("IsAFolder.ini");
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", folderTarget));
    EXPECT_FALSE(LastError().isEmpty());
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());

    // Missing parent folders are not created; the write fails instead.
    const QString noFolder = dir.filePath("missing/sub/x.ini");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", noFolder));
    EXPECT_FALSE(QFile::exists(noFolder));
    EXPECT_FALSE(DeletePrivateProfileSection("S", folderTarget));

    // A file its owner marked read-only is never replaced, whoever runs the program.
    const QByteArray before = Bytes();
    // Without the owner's write permission all three kinds of change must fail. An unchanged file
    // alone would not show that the callers were told, so the return values are checked too.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(WritePrivateProfileString("frmMVTrn", "Top", "1", path));
    EXPECT_TRUE(LastError().contains("read-only"));
    EXPECT_FALSE(DeletePrivateProfileSection("frmMVTrn", path));
    EXPECT_FALSE(WritePrivateProfileSection("frmMVTrn", "a=1", path));
    EXPECT_EQ(Bytes(), before);

    // No temporary file is left behind (lock files stay, for the next writer to lock).
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& name) { return name.endsWith(".lock"); });
    EXPECT_EQ(files, QStringList({"QMWIN.INI"}));

    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(WritePrivateProfileString("frmMVTrn", "Top", "1", path));
    // A write that succeeds clears the error left by the failures before it.
    EXPECT_TRUE(LastError().isEmpty());
}

TEST_F(ProfileTest, TextsThatWouldBreakTheLayoutAreRefused) {
    // Each text would be read back as something else: a line break starts a new line, "=" ends the
    // key early, a leading "[" looks like a header and "]" closes the section name too soon.
    const QByteArray before = Bytes();
    EXPECT_FALSE(WritePrivateProfileString("frmMVTrn", "Top", "1\r\n[Evil]\r\nx=1", path));
    EXPECT_FALSE(WritePrivateProfileString("frmMVTrn", "a=b", "1", path));
    EXPECT_FALSE(WritePrivateProfileString("frmMVTrn", "[k", "1", path));
    EXPECT_FALSE(WritePrivateProfileString("Bad]Name", "k", "1", path));
    EXPECT_FALSE(WritePrivateProfileString("Line\nBreak", "k", "1", path));
    EXPECT_FALSE(WritePrivateProfileSection("frmMVTrn", "a=1\r\n[x]", path));
    EXPECT_FALSE(LastError().isEmpty());
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ProfileTest, ARewriteKeepsTheFilePermissions) {
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WritePrivateProfileString("frmMVTrn", "Top", "7", path));
    // The mask drops the bits 0x0F00, in which Qt reports the current user's own rights beside
    // those of owner, group and others.
    EXPECT_EQ(QFile::permissions(path) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ProfileTest, DuplicateSectionsReadTheFirstAndAreAllRemoved) {
    // Names match without regard to case, so [A] and [a] are the same section. A read stops at the
    // first, k=1, while a delete has to remove both or the second would come to light.
    Put("[A]\nk=1\n[a]\nk=2\nj=3\n[B]\nk=4\n");
    EXPECT_EQ(Read("A", "k"), "1");
    ASSERT_TRUE(DeletePrivateProfileSection("A", path));
    EXPECT_EQ(Bytes(), QByteArray("[B]\r\nk=4\r\n"));
}

} // namespace

TEST(ProfileModes, ANewFileWithAPasswordIsForItsOwnerOnly) {
    QTemporaryDir dir;
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    // A secret shows either in the key, as in DBPassword, or inside the value, as in the PWD part
    // of a connection string. For the other rows the mode is checked only for the owner's right to
    // read.
    const struct {
        const char* key;
        const char* value;
        bool secret;
    } cases[] = {
        {"DBPassword", "s3cret", true},
        {"Connect", "Server=h;UID=u;PWD=s3cret", true},
        {"Password", "x", true},
        {"Connect", "Data Source=books.db", false},
        {"DBType", "SQLITE", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The mode is chosen when a file is created, so each case needs a file of its own.
        const QString path = dir.filePath(QString("s%1.ini").arg(++n));
        ASSERT_TRUE(WritePrivateProfileString("SQL", QString(c.key), QString(c.value), path));
        const auto mode = QFile::permissions(path);
        EXPECT_TRUE(mode & QFileDevice::ReadOwner);
        if (c.secret) {
            EXPECT_EQ(mode & others, QFileDevice::Permissions());
        }
    }
    // An existing file keeps the mode its owner gave it.
    const QString shared = dir.filePath("shared.ini");
    ASSERT_TRUE(WritePrivateProfileString("SQL", QString("DBType"), QString("SQLITE"), shared));
    const auto given = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(shared, given));
    ASSERT_TRUE(WritePrivateProfileString("SQL", QString("DBPassword"), QString("s3cret"), shared));
    // Group read stays although a password has just been written. The mask limits the comparison
    // to the bits given and those of group and others.
    EXPECT_EQ(QFile::permissions(shared) & (given | others), given);
}

// Two copies of the program that save their settings into one file at the same moment: each
// key write reads the file, changes its line and writes the file whole, so without the file's
// lock one copy's rename drops the other's key.
constexpr int kIniCopies = 4;
// Used by parent and children alike: the parent expects 4 * 25 = 100 keys, so both must go by this
// constant.
constexpr int kIniKeysEach = 25;

TEST_F(ProfileTest, CopiesWritingKeysAtOnceKeepEveryKey) {
    // The string names the test that the child processes run, so it has to change along with that
    // test's name.
    const QStringList failures = testsupport::RunChildCopies("ProfileCopy.WritesItsKeys", path, kIniCopies);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    const QStringList keys = ProfileKeyNames("Copies", path);
    EXPECT_EQ(keys.size(), kIniCopies * kIniKeysEach);
    // Copy 2 writes its key number 7 as K2_7=7. Looking up each name and value shows which key was
    // lost, where the count above only tells that one was.
    for (int copy = 0; copy < kIniCopies; ++copy)
        for (int i = 0; i < kIniKeysEach; ++i)
            EXPECT_EQ(ReadProfileValue("Copies", QString("K%1_%2").arg(copy).arg(i), path), QString::number(i));
    EXPECT_EQ(ReadProfileValue("frmMVTrn", "Top", path), "1200") << "the keys already there stay";
}

// One copy of the case above (run only as a child copy).
TEST(ProfileCopy, WritesItsKeys) {
    // The argument is empty in an ordinary run of the suite, and the test then skips itself. In a
    // child it holds the file's path and the copy's number, joined by "|".
    const QString argument = testsupport::ChildCopyArgument();
    if (argument.isEmpty()) GTEST_SKIP() << "runs as a copy of the program only";
    const QString path = argument.section('|', 0, 0);
    const QString copy = argument.section('|', 1);
    for (int i = 0; i < kIniKeysEach; ++i)
        ASSERT_TRUE(WritePrivateProfileString("Copies", QString("K%1_%2").arg(copy).arg(i), QString::number(i), path))
            << LastError().toStdString();
}

// Another member linked a settings file of the shared folder to the user's private key: nothing
// is read through the link (its keys read as missing), and a write neither writes through it nor
// copies the key's content into the folder: it is refused, naming the link, and the key keeps its
// content and mode. An ordinary file of the same folder is read and written as ever.
TEST(ProfileLinks, ASettingsFileLinkedToAPrivateFileIsNeitherReadNorWrittenThrough) {
    const testsupport::PlantedLink planted;
    const QString link = planted.Plant("MV0001.ini");
    // std::nullopt is the answer for a missing key, so a caller sees no difference between a link
    // and a file without the key.
    EXPECT_EQ(ini::ReadProfileValue("S", "K", link), std::nullopt);
    EXPECT_FALSE(ini::WritePrivateProfileString("S", QString("New"), QString("value"), link));
    EXPECT_TRUE(ini::LastError().contains("is a symbolic link")) << ini::LastError().toStdString();
    EXPECT_TRUE(planted.Untouched(link));
    // Looks through what the refused write may have left in the folder, hidden files included.
    // Links are passed over because opening one would read the private file itself.
    for (const QString& name : QDir(planted.shared).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(planted.shared + "/" + name);
        if (QFileInfo(f).isSymLink()) continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("secret")) << name.toStdString();
    }

    // Shows that the refusal comes from the link and not from the folder.
    const QString own = planted.shared + "/MV0002.ini";
    ASSERT_TRUE(ini::WritePrivateProfileString("S", QString("K"), QString("mine"), own));
    EXPECT_EQ(ini::ReadProfileValue("S", "K", own), QString("mine"));
}
