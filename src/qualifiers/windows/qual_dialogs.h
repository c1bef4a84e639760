#pragma once
// What the two qualifier dialogs share: the qualifier box filled from a history list, the
// history recorded after OK, and the box's keys (typed letters upper-cased unless entries keep
// their case; Escape first puts back the text the box had when it got the focus).
#include "qualifiers/acct_qualifier.h"
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>
#include <span>

namespace mv {

// Rebuilds the list for the current entity when it was built for another, else keeps it.
void PrepareQualifierList(QualifierList& list);
// True, after telling the user "<title> dialog box is already displayed", when a window of
// that name is already up (one left open by an earlier run of its driver).
bool QualDialogAlreadyShown(const QString& objectName, const QString& title);
// What fills a rebuilt list: the qualifiers in use in the Accounts table (tests replace it).
void SetQualifierListLoader(std::function<void(QualifierList&)> loader);
// Fills the box with the list's non-empty slots, sorted.
void FillQualifierBox(QComboBox* box, const QualifierList& list);
// After OK: slot 0 the stored pattern, then the box's other items as far as the list reaches.
void RecordQualifierHistory(QComboBox* box, QualifierList& list);
// Whether the Account List... button can run: the account index is loaded and holds accounts.
bool AccountIndexHasAccounts();

// The key handling of an editable qualifier box (installed on the box and its line edit).
class QualBoxKeys : public QObject {
public:
    QualBoxKeys(QComboBox* box, std::function<void(int key, int shift)> moveFocus);
    QString TextAtFocus;
    bool ListDropped = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_box;
    std::function<void(int, int)> m_moveFocus;
};

// Selects the Account List... choice: "Select Account" over the filtered accounts; the chosen
// account's qualifier, or nothing when none was chosen. Replaceable for tests.
using AccountPicker = std::function<bool(QString& qualifier)>;
void SetQualAccountPicker(AccountPicker picker);
bool PickQualifierFromAccount(QString& qualifier);

// The frame of the two qualifier dialogs: the buttons cmdAcctQual_<i> (0 OK, 1 Cancel, 2 Help,
// 3 Clear, 4 Account List..., then the dialog's own), the answer, and the keys: Escape cancels,
// F1 (Help) and F3 (OK) act on release, Home and End jump to the first and last field where the
// option says so, a letter typed outside the qualifier boxes is the dialog's shortcut (C Clear,
// H Help, K OK, and the dialog's own letters), and the close box answers Cancel.
class QualDialog : public QDialog {
    Q_OBJECT
public:
    // The answer: "OK" or "Cancel" (the tag of cmdAcctQual(0)).
    QString Answer;
    // Buttons 0 to 4 as both dialogs have them; a dialog's own buttons by its override.
    virtual void ClickButton(int index);

protected:
    QualDialog(QWidget* parent, const QString& objectName, const QString& title);
    // The buttons, in order, each clicking ClickButton with its number; OK is the default.
    void MakeButtons(std::span<QPushButton*> buttons, const char* const captions[], const char* const tips[]);
    // The typed qualifier's box and the Exclude check, which Clear and Account List... fill.
    void SetQualifierControls(QComboBox* box, QCheckBox* exclude);
    // OK hides the dialog, answers, runs store and closes accepted; Cancel answers and rejects.
    void Finish(bool ok, const std::function<void()>& store = {});
    // A letter typed outside the boxes (KeyPress events of the filtered controls).
    bool FilterLetterKey(QEvent* event);
    // The dialog's own letters first, then C, H and K.
    virtual bool LetterKey(int key);
    virtual void JumpToField(bool first) = 0;
    // What OK and Account List... store from the dialog.
    virtual void StoreChoice() = 0;
    // What Clear empties besides the qualifier box and the Exclude check.
    virtual void ClearMore() {}

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    FnKeyLatch m_fKey;

private:
    QPushButton* m_ok = nullptr;
    QComboBox* m_box = nullptr;
    QCheckBox* m_exclude = nullptr;
};

} // namespace mv
