#pragma once
// What the Find and Replace dialogs share: the search fields with their labels, the two match
// options, the buttons whose answer the Cancel button's tag carries, and the keys of all of them.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>
#include <vector>

namespace mv {

class SearchDialog : public QDialog {
protected:
    // caption: the window's title and the key its position is kept under. fnKeyVoidedBy: the
    // modifiers with which a press of F1 or F3 marks nothing.
    SearchDialog(QWidget* parent, const QString& name, const QString& caption,
                 Qt::KeyboardModifiers fnKeyVoidedBy);
    ~SearchDialog() override;

    // A button: its caption and the answer it hands back (nullptr: the Help button).
    struct Action {
        const char* caption;
        const char* answer;
    };

    // An editable combo box for a text and its history, the buddy of its label; the first
    // field added holds the text to find.
    QComboBox* AddField(QLabel* label, const QString& name);
    // Where Up and Down (without Alt) move the focus from a field.
    void SetFieldMoves(const QComboBox* field, QWidget* up, QWidget* down);
    // "Match &whole word only" and "Match &case" as elements 1 and 2 (element 0 unused).
    void AddMatchOptions(std::array<QCheckBox*, 3>& checks, const QString& name);
    // The buttons in index order: 0 Find Next (the default button), 1 Cancel, whose tag
    // carries the answer, 2 Help, then any others.
    template <size_t N>
    void AddButtons(std::array<QPushButton*, N>& buttons, const Action (&actions)[N], const QString& name) {
        for (size_t i = 0; i < N; ++i)
            buttons[i] = AddButton(actions[i], name, int(i));
    }
    // Once the controls stand: the enable rule for the buttons that need a text to find, the
    // focus feedback, an empty answer, the window's position, the focus in the first field.
    void Finish(const std::vector<QPushButton*>& needText);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Field {
        QLabel* label = nullptr;
        QComboBox* combo = nullptr;
        QWidget* up = nullptr;
        QWidget* down = nullptr;
        QString focusText; // the text when it got the focus, for Escape
    };
    QPushButton* AddButton(const Action& action, const QString& array, int index);
    Field* FieldOf(const QObject* watched);
    bool FieldKey(Field& field, const QKeyEvent* key);
    void Answer(const QString& tag);
    void Help();
    void EnableActions();
    bool ButtonKey(QKeyEvent* event);

    QString m_section;
    Qt::KeyboardModifiers m_fnKeyVoidedBy;
    std::vector<Field> m_fields;
    std::vector<QCheckBox*> m_checks;
    std::vector<QPushButton*> m_buttons;
    std::vector<QPushButton*> m_needText;
    FnKeyLatch m_fnKey;
};

} // namespace mv
