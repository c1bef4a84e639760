// The file dialog shown on the folder of an open SQLite database: the engine's record locks on the
// file belong to the process, and a close of any other descriptor of the file gives them all up.
// Another program could then start the database's log again under this one (its later commits
// lost). The dialog must never open a file of the folder to tell its type or icon.
#include "platform/desktop/chooser.h"
#include "support/hands.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether this process holds a record lock on the file, as the kernel lists them.
bool HoldsALockOn(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray inode = ":" + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 5 && f[4] == pid && f[5].endsWith(inode)) return true;
    }
    return false;
}

TEST(FileDialogLocks, TheOpenDialogNeverOpensAFileOfItsFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A database file beside the statements (the demo keeps its books there), and a file of a kind
    // only its content tells.
    const QString books = dir.filePath(QStringLiteral("maravel-demo.db"));
    for (const QString& name : {books, dir.filePath(QStringLiteral("fx031826.ofx")), dir.filePath(QStringLiteral("notes.xyz"))}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    }
    const int fd = ::open(QFile::encodeName(books).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 1073741824;
    lock.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
    ASSERT_TRUE(HoldsALockOn(books));

    desk::QtChooser chooser;
    desk::FileDialogRequest request;
    request.title = "Open Transaction File";
    request.filter = "OFX Files (*.ofx)|*.ofx|All Files (*.*)|*.*";
    request.filterIndex = 2; // All Files: every entry shown
    request.initialDir = dir.path();
    bool checked = false;
    hands::WhenShown("", [&](QWidget* dialog) {
        if (auto* detail = dialog->findChild<QToolButton*>("detailModeButton")) hands::ClickWidget(detail);
        auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        // Every entry's type told, as the detail view and the file name's completion ask for them.
        const auto told = [&] {
            for (const QString& name : {books, dir.filePath(QStringLiteral("fx031826.ofx")), dir.filePath(QStringLiteral("notes.xyz"))}) {
                const QModelIndex i = files->index(name, 2);
                if (!i.isValid() || files->data(i).toString().isEmpty()) return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(told, 10000)) << "the folder's entries never came in";
        EXPECT_TRUE(HoldsALockOn(books)) << "the dialog opened and closed the database file: its locks are gone";
        checked = true;
        hands::Press(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(chooser.ChooseOpenFile(request).has_value());
    EXPECT_TRUE(checked);
    ::close(fd);
}

} // namespace
