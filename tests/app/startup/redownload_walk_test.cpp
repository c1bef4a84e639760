// The re-download walk's Post step and the seeds it walks (its other steps and checks in
// redownload_walk_run.h).
#include "redownload_walk_run.h"

namespace redownload {

QString RedownloadWalk::Post(QRandomGenerator& random, QString& failure) {
    frmMVTrn* w = Main();
    const bool all = random.bounded(3) == 0;
    QStringList ticked;
    std::array<QStringList, kN> tickTold; // the status after each tick, by transaction
    std::set<int> before;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (IsRowPosted(r)) before.insert(r);
        if (ReviewGrid().RowHiddenAt(r) || ReviewGrid().CellTypeAt(ColPost, r) != vb::CellTypeCheckBox)
            continue;
        const bool tick = Open(r) && (all || random.bounded(2) == 0);
        if (IsPostChecked(r) != tick) {
            ticking_ = r;
            hands::ClickCellCheckBox(w->grdMVTrn, r - 1, ColPost - 1);
            ticking_ = 0;
            // A tick on a row whose booking the suite's user changed since tells it as a box does.
            if (const int t = RowTrn(r).first; tick && t >= 0)
                tickTold[size_t(t)] << hands::LabelShows(w->sbrPanel1);
        }
        if (IsPostChecked(r))
            ticked << GetTrnCell(ColRawName, r).left(12) + " " + SignedMoney(RowCents(r));
    }
    if (ticked.isEmpty()) return QString();
    // Each transaction's rows still to post before the Post, and whether all are ticked.
    std::array<qint64, kN> openBefore{};
    std::array<bool, kN> allTicked{};
    allTicked.fill(true);
    std::set<int> tickedRows;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r) {
        if (!Open(r)) continue;
        const int t = RowTrn(r).first;
        if (t < 0) continue;
        openBefore[size_t(t)] += RowCents(r);
        if (IsPostChecked(r))
            tickedRows.insert(r);
        else
            allTicked[size_t(t)] = false;
    }
    std::array<bool, kN> aloneBefore{};
    for (int t = 0; t < kN; ++t)
        aloneBefore[size_t(t)] = AloneShown(t);
    std::array<qint64, kN> heldBefore{};
    std::array<bool, kN> disputedBefore{}, askableBefore{}, likeOneBefore{};
    std::array<std::optional<Booked>, kN> newerBefore{};
    for (int t = 0; t < kN; ++t) {
        heldBefore[size_t(t)] = Held(t);
        disputedBefore[size_t(t)] = Disputed(t);
        askableBefore[size_t(t)] = MayBeAskedAbout(t);
        newerBefore[size_t(t)] = NewerBooked(t);
        for (const Booked& b : booked_)
            if (b.trn == t && LikeOneBeyond(t, b.id)) likeOneBefore[size_t(t)] = true;
    }
    const std::map<int, qint32> since = MaxTransNo();
    const int boxesBefore = int(prompter_.prompts.size());
    hands::ClickMenu(w, "File|mnuFilePost");
    hands::Show(w);
    const QStringList boxes = prompter_.prompts.mid(boxesBefore);
    const QString what = "post " + ticked.join(", ");
    // The rows the Post marked posted, and the bookings it made: one for each.
    std::vector<std::pair<int, bool>> posted; // transaction, line
    std::vector<qint64> rowCents;
    QStringList rowIds;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (IsRowPosted(r) && !before.count(r)) {
            posted.push_back(RowTrn(r));
            rowCents.push_back(RowCents(r));
            rowIds << ReviewRowOwnId(r);
            if (posted.back().first < 0) {
                failure = QString("row %1 (%2 %3 of %4) was posted, and the walk cannot tell its "
                                  "statement transaction")
                              .arg(r)
                              .arg(GetTrnCell(ColRawName, r), Money(RowCents(r)),
                                   TrnCellDate(ColDate, r).toString("MM/dd/yyyy"));
                return what;
            }
        }
    std::vector<bool> taken(posted.size());
    const bool recorded = RecordThere();
    for (const InBooks& b : BooksAfter(since)) {
        size_t i = 0;
        while (i < posted.size() && (taken[i] || rowCents[i] != b.cents))
            ++i;
        if (i == posted.size()) {
            failure = QString("the books hold booking %1 of %2 that no row posted shows")
                          .arg(b.no)
                          .arg(Money(b.cents));
            return what;
        }
        taken[i] = true;
        const int t = posted[i].first;
        Booked made;
        made.no = b.no;
        made.trn = t;
        made.cents = b.cents;
        made.date = b.date;
        made.trnCents = shown_[size_t(t)].value_or(0);
        made.line = posted[i].second;
        booked_.push_back(made);
        booked_.back().id = rowIds.value(int(i));
        booked_.back().recorded = recorded;
        booked_.back().year = b.year;
        booked_.back().statement = loadedDate_;
        booked_.back().alone = aloneBefore[size_t(t)];
        if (accounts_) {
            // Double entry: the register up by the row's signed cents, its account down.
            const int other = CounterAccount(t);
            if (b.account != other && failure.isEmpty())
                failure =
                    QString("booking %1 of %2 (%3) is on account %4; its row's payee gives account %5")
                        .arg(b.no)
                        .arg(SignedMoney(b.cents), kBroker[t].name)
                        .arg(b.account)
                        .arg(other);
            Move(kAccounts[acct_].journal, b.cents);
            Move(other, -b.cents);
        }
    }
    if (std::count(taken.begin(), taken.end(), false) > 0) {
        failure = "rows marked posted that the books do not hold";
        return what;
    }
    if (accounts_ && failure.isEmpty()) failure = CheckBalances();
    if (!failure.isEmpty()) return what;
    if (failure = OwnNamedAnothers(boxes); !failure.isEmpty()) return what;
    // The status bar after the load tells a row left unticked as well as a box does (another
    // year's booking of a transaction the statement gives without its FITID).
    QStringList told = boxes;
    if (reopens_) told << loadStatus_;
    if (reopens_) {
        // Booked beside a booking it looks another like transaction's (LikeOneBeyond): the books
        // hold both, as they would two like ones; from then on what it holds is the user's to judge.
        for (const auto& [t, line] : posted)
            if (likeOneBefore[size_t(t)] && !disputedBefore[size_t(t)]) decided_.insert(t);
        // Told, the user decides what its bookings are.
        for (int t = 0; t < kN; ++t)
            if (disputedBefore[size_t(t)] && NamedInBox(t, told + tickTold[size_t(t)])) decided_.insert(t);
        failure = CheckWholes(posted, rowCents, heldBefore, newerBefore);
    }
    if (!failure.isEmpty()) return what;
    for (int t = 0; t < kN; ++t) {
        if (decided_.count(t)) continue;
        if (disputedBefore[size_t(t)] && NamedInBox(t, told + tickTold[size_t(t)])) {
            // Told, the user decides what its bookings are.
            decided_.insert(t);
            continue;
        }
        // The like transfers are judged by what their day holds (CheckWholes).
        if (reopens_ && (t == kLikeA || t == kLikeB)) continue;
        bool any = false, whole = false;
        for (const auto& [pt, line] : posted)
            if (pt == t) {
                any = true;
                whole = whole || !line;
            }
        const qint64 amount = shown_[size_t(t)].value_or(0), held = Held(t);
        // Its rows ticked make up the rest of it: the Post books them all.
        // (Not so a statement older than its booked one, nor one giving 0.00 for what is held.)
        const bool older = newerBefore[size_t(t)] || (shown_[size_t(t)] == 0 && heldBefore[size_t(t)] != 0);
        if (!disputedBefore[size_t(t)] && !askableBefore[size_t(t)] && allTicked[size_t(t)] && !older &&
            openBefore[size_t(t)] != 0 &&
            heldBefore[size_t(t)] + openBefore[size_t(t)] == amount) {
            for (int r : tickedRows)
                if (RowTrn(r).first == t && !IsRowPosted(r)) {
                    failure = QString("row %1 (%2 %3) was refused, though with the other rows ticked it "
                                      "finishes its statement transaction of %4 (%5 held)")
                                  .arg(r)
                                  .arg(kBroker[t].name, SignedMoney(RowCents(r)), Money(amount),
                                       SignedMoney(heldBefore[size_t(t)]));
                    return what;
                }
        }
        if (!any) continue;
        if (disputedBefore[size_t(t)]) {
            failure =
                QString("%1 was posted for %2 with no box naming what the books hold of it (%3, booked "
                        "for %4 or changed since)")
                    .arg(kBroker[t].name, Money(amount), Money(heldBefore[size_t(t)]))
                    .arg(kBroker[t].fitid);
            return what;
        }
        if (whole && heldBefore[size_t(t)] != 0) {
            failure =
                QString("an unsplit row of %1 of %2 was posted while the books held %3 of it (now %4)")
                    .arg(kBroker[t].name, Money(amount), Money(heldBefore[size_t(t)]), Money(held));
            return what;
        }
        if (held != amount && held + OpenLines(t) != amount && !(reopens_ && Within(held, amount))) {
            failure =
                QString("%1 of %2 holds %3 in signed cents (%4 before), and its lines still to post "
                        "(%5) cannot bring it back")
                    .arg(kBroker[t].name, Money(amount))
                    .arg(held)
                    .arg(heldBefore[size_t(t)])
                    .arg(OpenLines(t));
            return what;
        }
    }
    return what;
}

TEST_P(RedownloadWalk, EachStatementTransactionHoldsWhatItsStatementSaysThroughEveryDownload) {
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED")) {
        // The seed given walks once on each engine, grown when MARAVEL_WALK_GROWS is set, reopening
        // older statements (and so grown) when MARAVEL_WALK_REOPENS is.
        const bool reopens = qEnvironmentVariableIsSet("MARAVEL_WALK_REOPENS");
        const bool grows = reopens || qEnvironmentVariableIsSet("MARAVEL_WALK_GROWS");
        const WalkSeed* first = nullptr;
        for (const WalkSeed& w : kWalkSeeds)
            if (!first && w.on.engine == GetParam().on.engine && w.grows == grows && !w.reopens) first = &w;
        if (!first || first->seed != GetParam().seed || GetParam().grows != grows || GetParam().reopens)
            GTEST_SKIP() << "the seed given walks on each engine once";
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")),
             qEnvironmentVariableIsSet("MARAVEL_WALK_STEPS")
                 ? qEnvironmentVariableIntValue("MARAVEL_WALK_STEPS")
                 : 50,
             grows, reopens);
        return;
    }
    Walk(GetParam().seed, GetParam().steps, GetParam().grows, GetParam().reopens);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RedownloadWalk, ::testing::ValuesIn(kWalkSeeds),
                         [](const ::testing::TestParamInfo<WalkSeed>& info) {
                             return std::string(info.param.on.name) + "_seed" +
                                    std::to_string(info.param.seed) + (info.param.grows ? "_grows" : "") +
                                    (info.param.accounts ? "_accounts" : "") +
                                    (info.param.reopens ? "_reopens" : "") +
                                    // A seed walked longer than its short walk is another entry.
                                    (info.param.steps > 50 ? "_steps" + std::to_string(info.param.steps) : "");
                         });

} // namespace redownload
