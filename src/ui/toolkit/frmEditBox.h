#pragma once
// The edit box: prompt and field pairs with OK, Cancel and Help. The caller places and
// captions it, creates pairs 1.. with AddPair, sets the "Tag" properties (txtEditField[0]:
// the number of pairs; lblPrompt[i]: "Number" or "Date" for a key filter), shows it modally,
// reads cmdEditBox[1]'s tag ("OK" or "Cancel") and the fields, and may show it again.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <vector>

namespace mv {

class frmEditBox : public QDialog {
public:
    explicit frmEditBox(QWidget* parent = nullptr);
    ~frmEditBox() override;

    std::vector<QLabel*> lblPrompt;       // pair i's prompt
    std::vector<QLineEdit*> txtEditField; // pair i's field
    std::array<QPushButton*, 4> cmdEditBox{}; // 1 OK, 2 Cancel, 3 Help (element 0 unused)

    // Creates pair i (i > 0) after the last one, hidden until the caller shows it.
    void AddPair(int index);
    // The number of pairs the caller declared (txtEditField[0]'s tag).
    int PairCount() const;
    // The changed flag: any edit of any field since the window was activated or OK.
    bool Changed() const { return m_changed; }
    // Masked entry: the real text kept in the field's tag, "*" shown per character.
    void MaskedKeyPress(int& keyAscii, QLineEdit* field);
    // The modal show with the changed flag cleared, as activating the window clears it.
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void WirePair(int index);
    void OK();
    void Cancel();
    void Help();
    void FieldPicker(int index);
    int FieldIndex(QObject* watched) const;
    bool ButtonKey(QKeyEvent* event);
    bool m_changed = false;
    QString m_focusText;
    FnKeyLatch m_fnKey;
};

} // namespace mv
