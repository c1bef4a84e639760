// Two users of one set of books, each with a copy of the program on the demo folder: one loads
// a statement while the other posts it (before the load, or while the rows are under review),
// and no statement transaction is ever booked twice. One user here runs the program in this
// process, driven through its windows; the other is this test program run again as a child
// (the disabled case below) that takes its steps one line at a time from its standard input.
// On MariaDB the two share a server; on SQLite they share the file.
#include "two_users.h"
#include "data/core/sql_connection.h"

using namespace twousers;

// The other user's program: steps read from the standard input, one a line ("post <file>":
// load, make ready, post; "load <file>"; "prepare"; "tick <n>": the n-th shown unmatched row's
// Post? box; "quit"); each answered with one line "two-users: ok ..." or "two-users: failed ...".
TEST(DISABLED_TwoUsersOther, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_TWO_USERS_DIR");
    ASSERT_FALSE(dir.isEmpty());
    ProgramUser user(dir);
    // This user posts what the window shows: rows of this statement kept by the other user's
    // copy are written over, and a row whose booking was voided since is posted again when its
    // tick asks.
    user.prompter.answer = [](const QString& prompt) {
        if (prompt.contains("voided in the books since") && prompt.contains("Tick it to be posted again?"))
            return int(vb::vbYes);
        return prompt.contains("Write over them with the transactions shown?") ? int(vb::vbYes) : 0;
    };
    std::function<QString(const QString&)> run = [&](const QString& step) -> QString {
        const QString word = step.section(' ', 0, 0), arg = step.section(' ', 1);
        if (word == "hold") {
            // "hold <text>|<step>": the step, which stops at its first box holding the text and
            // says so ("two-users: box ..."), going on (answering the box as always) once "go"
            // is read: another copy steps meanwhile.
            const QString text = arg.section('|', 0, 0);
            const auto answer = user.prompter.answer;
            bool held = false;
            user.prompter.answer = [&, answer](const QString& p) {
                if (!held && p.contains(text)) {
                    held = true;
                    std::cout << "two-users: box " << QString(p).replace("\r\n", " / ").toStdString() << std::endl;
                    std::string go;
                    std::getline(std::cin, go);
                }
                return answer ? answer(p) : 0;
            };
            const QString done = run(arg.section('|', 1));
            user.prompter.answer = answer;
            // A post of a row not ready (not checked) posts nothing and asks nothing.
            return held || done.endsWith("; count 0") ? done : "failed " + step + ": no box held " + text + "; " + done;
        }
        QString boxes;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int boxesBefore = int(user.prompter.prompts.size());
        int count = -1;
        QString memos, tail;
        [&] {
            // A QIF or the aggregator's CSV opens as its own firm.
            if (word == "load" || word == "post" || word.startsWith("open"))
                user.firm = arg.endsWith(".qif") ? "QIF" : arg.endsWith(".csv") ? "BAA" : "OFX";
            if (word == "load" || word == "post") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                ASSERT_NO_FATAL_FAILURE(user.Prepare());
                if (word == "post") ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "open") {
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
            } else if (word == "open-yes") {
                // Yes to this user's own kept rows, this once.
                const auto keepMine = user.prompter.answer;
                user.prompter.answer = [keepMine](const QString& p) {
                    if (p.contains("Load them instead") && p.contains("with your changes")) return int(vb::vbYes);
                    return keepMine ? keepMine(p) : 0;
                };
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                user.prompter.answer = keepMine;
            } else if (word == "open-no") {
                // No to this user's own kept rows, this once.
                const auto keepMine = user.prompter.answer;
                user.prompter.answer = [keepMine](const QString& p) {
                    if (p.contains("Load them instead")) return int(vb::vbNo);
                    return keepMine ? keepMine(p) : 0;
                };
                ASSERT_NO_FATAL_FAILURE(user.Load(arg));
                user.prompter.answer = keepMine;
            } else if (word == "type-nth") {
                // "type-nth <name>|<n>|<memo>": the n-th row of the grid whose name starts so.
                const int row = ProgramUser::RowNth(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt());
                ASSERT_GT(row, 0) << arg.toStdString();
                hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, row - 1, ColMemo - 1, arg.section('|', 2));
                hands::Settle();
            } else if (word == "type-open-nth") {
                // "type-open-nth <name>|<n>|<memo>|<then>": the memo typed into the n-th row of
                // the grid whose name starts so and left in its editor; then one command takes
                // it: "save" (File > Save Unposted), "post-shortcut", "post-toolbar" or
                // "post-menu" (the row alone ticked first, then Post: "count 1" when it was
                // ready; not ready, the typing ends with Enter), "close-shortcut", "close-menu"
                // or "close-window" (the program started again),
                // or "click" (another row's Date cell).
                frmMVTrn* w = ProgramUser::Main();
                ASSERT_NE(w, nullptr);
                const int row = ProgramUser::RowNth(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt());
                ASSERT_GT(row, 0) << arg.toStdString();
                const QString then = arg.section('|', 3);
                if (then.startsWith("post-")) {
                    count = !IsRowMatched(row) && IsPostChecked(row) ? 1 : 0;
                    if (count)
                        for (int r : ProgramUser::ReviewRows())
                            if (r != row && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                                ASSERT_NO_FATAL_FAILURE(user.Tick(r));
                }
                hands::Show(w);
                hands::ReplaceInCell(w->grdMVTrn, row - 1, ColMemo - 1, arg.section('|', 2, 2), Qt::Key_unknown);
                // F2 on the cell already current may leave it closed: a typist's first key opens it.
                if (!w->grdMVTrn->IsEditing())
                    hands::TypeIntoCell(w->grdMVTrn, row - 1, ColMemo - 1, arg.section('|', 2, 2), Qt::Key_unknown);
                // A row shown matched (in the books) takes no memo: the command runs all the same.
                if (then == "save") {
                    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileSave"));
                } else if (then.startsWith("post-") && !count) {
                    hands::Press(w, Qt::Key_Return);
                } else if (then == "post-shortcut") {
                    hands::Press(w, Qt::Key_T, Qt::ControlModifier);
                } else if (then == "post-toolbar") {
                    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Post"));
                } else if (then == "post-menu") {
                    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
                } else if (then == "close-shortcut") {
                    hands::Press(w, Qt::Key_W, Qt::ControlModifier);
                } else if (then == "close-menu") {
                    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
                } else if (then == "close-window") {
                    w->close();
                } else if (then == "click") {
                    const int other = row == 1 && ReviewGrid().DataRowCnt() > 1 ? 2 : 1;
                    hands::ClickCell(w->grdMVTrn, other - 1, ColDate - 1);
                } else {
                    ADD_FAILURE() << "unknown command " << then.toStdString();
                }
                hands::Settle();
                if (then.startsWith("close-")) {
                    EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window stayed";
                    user.Restart();
                } else if (ProgramUser::Main()) {
                    hands::Show(ProgramUser::Main());
                }
            } else if (word == "type") {
                ASSERT_NO_FATAL_FAILURE(user.TypeMemo(arg.section('|', 0, 0), arg.section('|', 1)));
            } else if (word == "save") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileSave"));
            } else if (word == "close") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileClose"));
                EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window stayed";
            } else if (word == "asked") {
                count = user.prompter.Count(arg);
            } else if (word == "keep-mine") {
                // Yes to this user's own kept rows and to saving over the kept file.
                user.prompter.answer = [](const QString& p) {
                    if (p.contains("Load them instead") && p.contains("with your changes")) return int(vb::vbYes);
                    return p.contains("File already exists!") ? int(vb::vbYes) : 0;
                };
            } else if (word == "post-row" || word == "post-nth") {
                // The row alone is ticked and posted (nothing when it is not shown).
                // Answered "count 1" when the row was ready (checked) and so posted. "post-nth
                // <name>|<n>": the n-th row of the grid whose name starts so.
                const int target = word == "post-row" ? ProgramUser::RowNamed(arg)
                                                      : ProgramUser::RowNth(arg.section('|', 0, 0),
                                                                            arg.section('|', 1, 1).toInt());
                count = target > 0 && !IsRowMatched(target) && IsPostChecked(target) ? 1 : 0;
                if (count) {
                    for (int r : ProgramUser::ReviewRows())
                        if (r != target && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                            ASSERT_NO_FATAL_FAILURE(user.Tick(r));
                    ASSERT_NO_FATAL_FAILURE(user.Post());
                }
            } else if (word == "close-restart") {
                ASSERT_NO_FATAL_FAILURE(user.Menu("File|mnuFileClose"));
                EXPECT_EQ(ProgramUser::Main(), nullptr) << "the window stayed";
                user.Restart();
            } else if (word == "memos") {
                memos = ProgramUser::Main() ? ProgramUser::Memos() : QString();
            } else if (word == "prepare") {
                ASSERT_NO_FATAL_FAILURE(user.Prepare());
            } else if (word == "lock-wait") {
                // "lock-wait <seconds>": how long this copy's server waits for a row another
                // holds before its unit tries again, so a busy machine's slow commit is waited for.
                mv::SQLConn().SetLockWaitTimeout(arg.toInt());
            } else if (word == "payee-name") {
                // "payee-name <payee>|<new name>" (no new name: the payee deleted); the boxes
                // of the step are told in its answer.
                const int before = int(user.prompter.prompts.size());
                ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(ProgramUser::Main(), user.prompter,
                                                                     arg.section('|', 0, 0), arg.section('|', 1)));
                boxes = user.prompter.prompts.mid(before).join(" || ");
                boxes.replace("\r\n", " / ");
            } else if (word == "split-sale") {
                ASSERT_NO_FATAL_FAILURE(user.SplitSale(arg));
            } else if (word == "split-sale-click") {
                // "split-sale-click <how>[|yes]": Yes to the tick's question, if it asks one.
                const QString failed =
                    user.SplitSaleThenClickPost(arg.section('|', 0, 0), arg.section('|', 1, 1) == "yes");
                EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
            } else if (word == "payee-click") {
                // "payee-click <net>|<payee>|<end>": EditThenClickPost.
                const QString failed = user.EditThenClickPost(arg.section('|', 0, 0).toDouble(),
                                                              arg.section('|', 1, 1), arg.section('|', 2, 2));
                EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
            } else if (word == "post-typed") {
                // "post-typed <payee or account>|<name>|<route>": PostTyped ("count 1" when the
                // name was typed into a row that was posted; "net" the row's net amount).
                double net = 0;
                const QString failed = user.PostTyped(arg.section('|', 0, 0), arg.section('|', 1, 1),
                                                      arg.section('|', 2, 2), count, net);
                EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
                tail = "net " + QString::number(net);
            } else if (word == "split-transfer") {
                ASSERT_NO_FATAL_FAILURE(user.SplitTransfer());
            } else if (word == "memo") {
                // "memo <text>|<memo>": the memo typed into the shown unmatched row whose name, or
                // else memo, starts with the text.
                const QString text = arg.section('|', 0, 0);
                int row = 0;
                for (int r : ProgramUser::ReviewRows())
                    if (!row && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) &&
                        (GetTrnCell(ColRawName, r).startsWith(text) || GetTrnCell(ColMemo, r).startsWith(text)))
                        row = r;
                ASSERT_GT(row, 0) << text.toStdString();
                hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, row - 1, ColMemo - 1, arg.section('|', 1));
                hands::Settle();
            } else if (word == "post-loaded") {
                ASSERT_NO_FATAL_FAILURE(user.Post());
            } else if (word == "tick") {
                // "all": every shown row not matched gets its check; "none": every check goes.
                const bool all = arg == "all";
                for (int r : ProgramUser::ReviewRows())
                    if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != all)
                        ASSERT_NO_FATAL_FAILURE(user.Tick(r));
            } else if (word == "tick-only") {
                // "tick-only <name>|<name>...": the shown rows not matched whose names start so
                // end checked, every other one unchecked, each by a click on its box.
                const QStringList names = arg.split('|');
                for (int r : ProgramUser::ReviewRows()) {
                    if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r)) continue;
                    const bool named = std::any_of(names.begin(), names.end(), [r](const QString& n) {
                        return GetTrnCell(ColRawName, r).startsWith(n);
                    });
                    if (IsPostChecked(r) != named) ASSERT_NO_FATAL_FAILURE(user.Tick(r));
                    EXPECT_EQ(IsPostChecked(r), named) << GetTrnCell(ColRawName, r).toStdString();
                }
            } else if (word == "split-row") {
                // "split-row <name>|<first>|<second>": the shown unmatched row whose name starts
                // so, split over two lines of those amounts.
                ASSERT_NO_FATAL_FAILURE(user.SplitRow(arg.section('|', 0, 0), arg.section('|', 1, 1),
                                                      arg.section('|', 2, 2)));
            } else if (word == "payee-amount") {
                // "payee-amount <net>|<payee>": the shown unmatched row of the net amount (deposits
                // up) given the payee ("count 0" when none is shown).
                const int row = ProgramUser::RowOfAmount(arg.section('|', 0, 0).toDouble());
                count = row > 0 ? 1 : 0;
                frmMVTrn* w = ProgramUser::Main();
                if (row > 0 && w)
                    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, arg.section('|', 1)));
            } else if (word == "post-amount") {
                // "post-amount <net>": the shown unmatched row of the net amount alone ticked and
                // posted ("count 1" when it was ready).
                const int target = ProgramUser::RowOfAmount(arg.toDouble());
                count = target > 0 ? 1 : 0;
                if (count) {
                    for (int r : ProgramUser::ReviewRows())
                        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != (r == target))
                            ASSERT_NO_FATAL_FAILURE(user.Tick(r));
                    ASSERT_NO_FATAL_FAILURE(user.Post());
                }
            } else {
                ADD_FAILURE() << "unknown step " << step.toStdString();
            }
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
        // What the window shows after the step, and its boxes, for the walk's report.
        QStringList shown;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            shown << QString("%1%2%3[%4]")
                         .arg(TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r))
                         .arg(IsRowMatched(r) ? "m" : "")
                         .arg(ReviewGrid().RowHiddenAt(r) ? "h" : "")
                         .arg(IsPostChecked(r) ? QString("x") : GetTrnCell(ColPost, r));
        std::cout << "rows: " << shown.join(" ").toStdString() << "\n";
        if (ProgramUser::Main())
            std::cout << "status: " << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString() << "\n";
        // The boxes of the step, for the walk's report when it fails.
        for (int i = boxesBefore; i < int(user.prompter.prompts.size()); ++i)
            std::cout << "box: " << QString(user.prompter.prompts[i]).replace("\r\n", " | ").toStdString() << "\n";
        // The memos go last: they may hold any text.
        // "told": the boxes saying a row's statement transaction is in the books already; "part":
        // those saying the books hold a part of it, or may.
        QString answer = QString(failed ? "failed " : "ok ") + step + "; told " +
                         QString::number(user.prompter.Count(kAlreadyBooked)) + "; part " +
                         QString::number(user.prompter.Named(QRegularExpression(kHeldInPart)).size()) +
                         "; boxes: " + boxes;
        if (count >= 0) answer += "; count " + QString::number(count);
        if (!tail.isEmpty()) answer += "; " + tail;
        if (word == "memos") answer += "; memos " + memos;
        return answer;
    };
    testsupport::AnswerSteps("two-users: ", run);
}
