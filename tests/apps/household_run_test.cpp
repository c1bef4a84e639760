// scripts/run.sh started by two system users of a household on one checkout in their group's
// folder: the account that built it rebuilds it; the other starts the program from that build as
// it stands, even when the group may write the build folder. The checkout here holds the real
// run.sh and the demo's files, with stand-ins for the install, the build and the programs.
// Needs root to make the users (support/household_users.h).
#include "support/household_users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

bool WriteScript(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
}

bool CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& e : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + e.fileName();
        if (e.isDir() ? !CopyTree(e.filePath(), target) : !QFile::copy(e.filePath(), target)) return false;
    }
    return true;
}

class HouseholdRun : public testsupport::HouseholdUsers {};

TEST_F(HouseholdRun, OnlyTheBuildsOwnerRebuildsItTheOtherMemberStartsFromItAsItStands) {
    const QString checkout = Folder("checkout", 02770, household);
    const QString demos = Folder("demos", 02770, household);
    ASSERT_TRUE(QDir().mkpath(checkout + "/scripts"));
    ASSERT_TRUE(QFile::copy(MARAVEL_SOURCE_DIR "/scripts/run.sh", checkout + "/scripts/run.sh"));
    ASSERT_TRUE(CopyTree(MARAVEL_SOURCE_DIR "/demo", checkout + "/demo"));
    // The install and the build leave a mark of who ran them.
    for (const char* step : {"install-deps", "build"})
        ASSERT_TRUE(WriteScript(checkout + "/scripts/" + step + ".sh",
                                QByteArray("touch \"$(dirname \"$0\")/../") + step + "-by-$(id -un)\""));
    ASSERT_TRUE(testsupport::RunCommand("chmod", {"-R", "g+rwX", checkout}));
    ASSERT_TRUE(testsupport::RunCommand("chgrp", {"-R", household, checkout}));

    // Alice's build, in a folder her group may write (the household's usual umask).
    ASSERT_TRUE(ByHand("a", "umask 007 && mkdir -p " + checkout + "/build/apps/maravelsql " + checkout +
                                "/build/apps/mvpricessql && cd " + checkout +
                                "/build/apps && : >maravelsql/brokers.ini && : >maravelsql/Userprofile.ini && "
                                "printf '#!/bin/sh\\n' >maravelsql/maravel-demo-setup && "
                                "printf '#!/bin/sh\\necho started as $(id -un)\\n' >maravelsql/maravelsql && "
                                "cp maravelsql/maravelsql mvpricessql/mvpricessql && chmod -R g+rwX,u+x . && "
                                "chmod g+x maravelsql/maravelsql maravelsql/maravel-demo-setup mvpricessql/mvpricessql"));
    ASSERT_EQ(StatOf(checkout + "/build").uid, Uid("a"));
    ASSERT_NE(StatOf(checkout + "/build").mode & S_IWGRP, 0u) << "the group may write the build folder";

    struct Case {
        const char* who;
        bool rebuilds;
    };
    for (const Case& c : {Case{"b", false}, Case{"a", true}}) {
        SCOPED_TRACE(Member(c.who).toStdString());
        QString out;
        EXPECT_TRUE(ByHand(c.who,
                           "umask 007 && cd " + checkout + " && MARAVEL_DEMO_DIR=" + demos + "/" + c.who +
                               " bash scripts/run.sh",
                           &out))
            << out.toStdString();
        EXPECT_TRUE(out.contains("started as " + Member(c.who))) << out.toStdString();
        for (const char* step : {"install-deps", "build"})
            EXPECT_EQ(QFile::exists(checkout + "/" + step + "-by-" + Member(c.who)), c.rebuilds)
                << step << ": " << out.toStdString();
        if (!c.rebuilds)
            EXPECT_TRUE(out.contains("using the build in build as " + Member("a") + " left it")) << out.toStdString();
    }
}

// The demo's MariaDB server is made and started by the member who ran --mariadb first; another
// member's --mariadb connects to it, never starting a second server over the owner's data.
TEST_F(HouseholdRun, TheOtherMemberConnectsToTheServerItsOwnerStarted) {
    const QString checkout = Folder("checkout", 02770, household);
    const QString demos = Folder("demos", 02770, household);
    ASSERT_TRUE(QDir().mkpath(checkout + "/scripts"));
    ASSERT_TRUE(QFile::copy(MARAVEL_SOURCE_DIR "/scripts/run.sh", checkout + "/scripts/run.sh"));
    ASSERT_TRUE(CopyTree(MARAVEL_SOURCE_DIR "/demo", checkout + "/demo"));
    for (const char* step : {"install-deps", "build"})
        ASSERT_TRUE(WriteScript(checkout + "/scripts/" + step + ".sh", ":"));
    // The server's stand-in: its state folder as the real one leaves it (the owner's), a mark of
    // who started it, and the environment line the setup reads.
    ASSERT_TRUE(WriteScript(checkout + "/scripts/mariadb.sh",
                            "mkdir -p \"$MARAVEL_MARIADB_STATE\" && : >\"$MARAVEL_MARIADB_STATE/install.log\" && "
                            "touch \"$(dirname \"$0\")/../mariadb-by-$(id -un)\" && "
                            "echo 'MARAVEL_TEST_MARIADB=Server=127.0.0.1;Port=33406;UID=maravel;PWD=x'"));
    ASSERT_TRUE(testsupport::RunCommand("chmod", {"-R", "g+rwX", checkout}));
    ASSERT_TRUE(testsupport::RunCommand("chgrp", {"-R", household, checkout}));
    ASSERT_TRUE(ByHand("a", "umask 007 && mkdir -p " + checkout + "/build/apps/maravelsql " + checkout +
                                "/build/apps/mvpricessql && cd " + checkout +
                                "/build/apps && : >maravelsql/brokers.ini && : >maravelsql/Userprofile.ini && "
                                "printf '#!/bin/sh\\ntouch \"$3/setup-by-$(id -un)\"\\n' >maravelsql/maravel-demo-setup && "
                                "printf '#!/bin/sh\\necho started as $(id -un)\\n' >maravelsql/maravelsql && "
                                "cp maravelsql/maravelsql mvpricessql/mvpricessql && chmod -R g+rwX,u+x . && "
                                "chmod g+x maravelsql/maravelsql maravelsql/maravel-demo-setup mvpricessql/mvpricessql"));

    struct Case {
        const char* who;
        bool startsTheServer;
    };
    for (const Case& c : {Case{"a", true}, Case{"b", false}}) {
        SCOPED_TRACE(Member(c.who).toStdString());
        QString out;
        EXPECT_TRUE(ByHand(c.who,
                           "umask 007 && cd " + checkout + " && MARAVEL_DEMO_DIR=" + demos +
                               "/shared bash scripts/run.sh --mariadb",
                           &out))
            << out.toStdString();
        EXPECT_TRUE(out.contains("started as " + Member(c.who))) << out.toStdString();
        EXPECT_EQ(QFile::exists(checkout + "/mariadb-by-" + Member(c.who)), c.startsTheServer) << out.toStdString();
        EXPECT_EQ(QFile::exists(demos + "/shared/setup-by-" + Member(c.who)), c.startsTheServer)
            << out.toStdString();
        if (!c.startsTheServer)
            EXPECT_TRUE(out.contains("the demo's MariaDB server belongs to " + Member("a"))) << out.toStdString();
    }
}

} // namespace
